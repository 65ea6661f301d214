#pragma once

#include "tools/devbackend/ScriptedAnswers.h"

#include <QJsonArray>
#include <QString>

#include <string>
#include <vector>

namespace quillstead::devbackend {

class DevBackend;

// The integrations API (provider token minting, connection status, Gmail modify, Linear issues)
// and the main API's custom connections ("/v1/integrations/connect", "/v1/integrations/write") and
// scheduled jobs ("/v1/internal/cron-job"). Every call needs "Authorization: Bearer <token>"; a token that starts
// with "expired" is refused with 401. Scripted answers are played first, one per request in order;
// with none left a route answers as a healthy backend would. Unless the user is new
// (startWithNothingConnected), the status lists one account per provider ("<provider>-1",
// "me@<provider>.example", primary) and Google a second ("google-2", "work@google.example"); a Google
// token minted for a listed account opens that mailbox on the Gmail routes.

// The accounts a built-in provider lists before anything changed them: "<provider>-1", primary,
// and for Google also "google-2".
QJsonArray builtInAccounts(const QString &provider);

// `path` exactly as the route is called, e.g. "/integrations/google/token".
void scriptIntegrationAnswers(DevBackend &backend, const std::string &method, const std::string &path,
                              std::vector<ScriptedAnswer> answers);

} // namespace quillstead::devbackend
