#pragma once

#include "tools/devbackend/ScriptedAnswers.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <optional>

#include <string>
#include <vector>

namespace quillstead::devbackend {

class DevBackend;

// The integrations API's connection calls beside the status of the built-in providers:
// GET "/integrations/catalog" (no token; the built-ins, "attio", "notion", one provider with a bad
// colour and a duplicate id), GET "/integrations/{id}/status" of a catalogue provider (its accounts
// so far), DELETE "/integrations/{id}/disconnect[?account=]" and POST "/integrations/{id}/primary"
// {"account_key"} (204; they change the catalogue provider's accounts), and GET
// "/integrations/{id}/authorize", the page the development opener follows: it records the query and
// lists an account carrying its "connect_id" (a new key with "add_account=1") from the provider's
// next status read on. Scripted answers come first, keyed "METHOD /integrations/<id>/<call>" or
// "GET /integrations/catalog"; the token rule is that of the other integrations routes.
void registerConnectionRoutes(DevBackend &backend);
void scriptConnectionAnswers(DevBackend &backend, const std::string &route, std::vector<ScriptedAnswer> answers);
// The status body of a provider whose accounts these routes hold: a catalogue provider once
// touched, a built-in one once authorised, disconnected or given a primary account here (its first
// accounts are then the built-in list) or from the start for a new user; nothing otherwise. Counts as one status read of the
// provider (see scriptConnectAfter).
std::optional<QJsonObject> connectionStatusOf(DevBackend &backend, const QString &provider);
// Replaces a provider's accounts (built-in ones included) and its primary key.
void setConnectionAccounts(DevBackend &backend, const QString &provider, const QJsonArray &accounts,
                           const std::optional<QString> &primary = std::nullopt);
// Makes a provider disconnected and its next sign-ins slow: after its authorize page the new
// account is listed from the `statusReads`-th status read on (1: the first read), or never when
// none is given.
void scriptConnectAfter(DevBackend &backend, const QString &provider, std::optional<int> statusReads);
// A new user's account: no built-in provider lists an account until one is authorised here, as the
// onboarding's connections do.
void startWithNothingConnected(DevBackend &backend);
// The request targets these routes saw, percent-encoding kept.
std::vector<std::string> connectionTargets(DevBackend &backend);

} // namespace quillstead::devbackend
