#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The integrations API's status answer for one provider: its connected accounts, or, from older
// servers, only whether the provider is connected. Pure: no input or output.
namespace quillstead::IntegrationsStatusParsing {

// One connected account of a provider, as the integration status lists it.
struct AccountStatus
{
    QString accountKey;            // empty only for the single account of the older answer
    std::optional<QString> label;  // the account's address, or the team name (Slack, Linear)
    bool primary = false;          // the provider's default account
    QString status;                // "active" for a usable account
    std::optional<QString> teamId; // Slack only
    bool reauthRequired = false;
    std::optional<QString> connectId; // the connection attempt that last signed the account in
    bool legacyNamespace = false;
    QStringList scopes;

    bool operator==(const AccountStatus &) const = default;
};

struct ProviderStatus
{
    bool connected = false;
    QList<AccountStatus> accounts; // the active ones, in answer order
    std::optional<QString> primaryAccount;
    bool accountsListed = false; // the answer carried an account list

    // The first account marked primary, else the first account.
    std::optional<AccountStatus> primary() const;
    bool operator==(const ProviderStatus &) const = default;
};

// Every key is optional and a value of the wrong type counts as missing. A listed answer keeps
// only the accounts whose status is exactly "active"; an unlisted one that says connected becomes
// one primary account with an empty key (its label, team and scopes from "meta").
ProviderStatus parse(const QString &provider, const QJsonObject &json);
// Nothing when "account_key" is missing or empty.
std::optional<AccountStatus> parseAccount(const QString &provider, const QJsonObject &json);

// One poll of a connection attempt.
struct PollEvaluation
{
    enum class Kind {
        connected,       // the attempt produced `account`
        keepWaiting,     // accounts are listed, none yet the usable result of this attempt
        legacyConnected, // an answer without a list says connected
        legacyWaiting,   // an answer without a list says not connected
    };
    Kind kind = Kind::keepWaiting;
    std::optional<AccountStatus> account;

    bool operator==(const PollEvaluation &) const = default;
};

// Listed: the first account carrying `connectId`, unless it needs re-authorisation.
PollEvaluation evaluatePoll(const ProviderStatus &status, const QString &connectId);

} // namespace quillstead::IntegrationsStatusParsing
