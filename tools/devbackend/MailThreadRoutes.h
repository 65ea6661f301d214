#pragma once

#include <QJsonObject>

#include <vector>

namespace quillstead::devbackend {

class DevBackend;

// The stand-in mail thread tools: "POST /v1/tools/gmail_get_thread" and "/v1/tools/outlook_get_thread"
// with a bearer token and {"thread_id", "rich": true, "account"?}. Unless scripted, a live thread of
// three messages (the newest with a rich body carrying a plain link and a warned one) under the asked
// id, with the account as "account_email".
void registerMailThreadRoutes(DevBackend &backend);

// One scripted deviation, used by the next thread request.
enum class MailThreadScript {
    unauthorizedOnce, // 401, then the request after it answers as usual
    notFound,         // 404
    serverError,      // 500 with a text body of 300 bytes
    reauthRequired,   // 200 with "source" "reauth_required" and the messages
    scopeNotGranted,  // 200 with "source" "scope_not_granted", no messages
    notConnected,     // 200 with "source" "not_connected", no messages
    liveEmpty,        // 200 live without messages
    malformed,        // 200 with a message lacking "body"
};

void scriptMailThreadAnswers(DevBackend &backend, std::vector<MailThreadScript> scripts);

// The live answer for a thread id, as the stand-in sends it.
QJsonObject mailThreadFixture(const QString &threadId, const QString &accountEmail);

} // namespace quillstead::devbackend
