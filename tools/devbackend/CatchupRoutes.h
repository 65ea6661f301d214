#pragma once

#include "tools/devbackend/ScriptedAnswers.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <string>
#include <vector>

namespace quillstead::devbackend {

class DevBackend;

// The catch-up calls of the chat API, every body recorded:
// - POST "/chat/catchup/imessage": one result per candidate that a script names by handle (its
//   "draft", "drafts", "group", "tone", "alt", "context_relevant"; another entry for a request with
//   "context" of up to 12 lines when one is scripted); candidates without a script get none.
// - POST "/chat/catchup/rewrite": "draft" is the instruction applied to the draft; "drafts" when
//   two or more came, each rewritten.
// - POST "/chat/catchup/suppressions": a rule labelled after the sender's address, kept.
// - GET "/chat/catchup/suppressions": the kept rules, oldest first.
// - DELETE "/chat/catchup/suppressions/<id>": removes the kept rule (404 when there is none); the
//   id is decoded from the raw path, so "a%2Fb" is the id "a/b".
// Every call needs a bearer token (401 otherwise); scripted answers (422, 500, a body without
// "results") are played first: a list's under the collection's path, a deletion's under that path
// followed by "/".
void registerCatchupRoutes(DevBackend &backend);

// `path` exactly as called, e.g. "/chat/catchup/imessage".
void scriptCatchupAnswers(DevBackend &backend, const std::string &path, std::vector<ScriptedAnswer> answers);
// The result object (without "index") for a thread; `forWideContext` for a request that sent more
// than 4 context lines of it.
void scriptCatchupDraft(DevBackend &backend, const QString &handle, const QJsonObject &result,
                        bool forWideContext = false);
// A rule object kept as it is (it may lack keys the client needs).
void seedCatchupSuppression(DevBackend &backend, const QJsonObject &rule);
// The ids of every deletion asked for, decoded, in order (unknown ones included).
QStringList deletedCatchupSuppressions(DevBackend &backend);
// The bodies received, oldest first, per path.
QList<QJsonObject> catchupBodies(DevBackend &backend, const std::string &path);

// Drafts of the catch-up session as the server's job writes them: mail (Gmail and Outlook), Slack
// in a channel thread, Linear, a cold sender, a flagged one, one with options and one whose context
// pages. Seeded as plain (unsealed) records of "catchup-default".
void seedCatchupDrafts(DevBackend &backend);

} // namespace quillstead::devbackend
