#pragma once

#include "tools/devbackend/ScriptedAnswers.h"

#include <QString>
#include <QStringList>

#include <string>
#include <vector>

namespace quillstead::devbackend {

class DevBackend;

// The Gmail API on the provider host (tests point the Google APIs host at the stand-in):
// GET "/gmail/v1/users/me/settings/sendAs", POST "/gmail/v1/users/me/messages/send" and
// GET "/gmail/v1/users/me/threads/<id>". Every call needs a bearer token; a token belongs to the
// mailbox it was mapped to (unmapped tokens to "default@google.example"), and a thread answers
// only to the mailbox that owns it: another mailbox's thread is 404, for a lookup and for a reply
// sent into it. Each mailbox's primary identity carries the signature set for it (none at first).
// Scripted answers come first, one per request, per route: "sendAs", "send", "threads".

inline const QString defaultGmailMailbox = QStringLiteral("default@google.example");

void mapGmailToken(DevBackend &backend, const QString &token, const QString &mailbox);
void addGmailThread(DevBackend &backend, const QString &mailbox, const QString &threadId);
void setGmailSignature(DevBackend &backend, const QString &mailbox, const QString &signatureHtml);
// The whole sendAs answer for a mailbox, any text.
void setGmailSendAsAnswer(DevBackend &backend, const QString &mailbox, std::string body);
void scriptGmailAnswers(DevBackend &backend, const std::string &route, std::vector<ScriptedAnswer> answers);

// The failures the provider is known to answer with.
enum class GmailFailure {
    unauthorized, // 401
    forbidden,    // 403
    notFound,     // 404
    rateLimited,  // 429
    serverError,  // 500 with a 2 kB HTML page
    notJson,      // 200 whose body is not JSON
};
ScriptedAnswer gmailFailure(GmailFailure failure);

struct SentGmail
{
    QString mailbox;
    QByteArray raw; // the message decoded from "raw"
    QString threadId;
    QString id;
};
std::vector<SentGmail> sentGmail(const DevBackend &backend);
// Every request target the routes saw, exactly as it arrived (path and query, still encoded).
QStringList gmailRequestTargets(const DevBackend &backend);

} // namespace quillstead::devbackend
