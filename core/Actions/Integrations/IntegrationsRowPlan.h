#pragma once

#include "core/Actions/Integrations/IntegrationsStatusParsing.h"

#include <QList>
#include <QString>

#include <optional>

// What a provider group shows of its accounts, and what a connect-integration card shows of the
// provider it proposes. Pure.
namespace quillstead::IntegrationsRowPlan {

enum class AccountState { active, needsReauth };

inline const QString connectedText = QStringLiteral("Connected");
inline const QString reauthText = QStringLiteral("Access expired \u2014 reconnect this account");

struct AccountRow
{
    IntegrationsStatusParsing::AccountStatus account;
    AccountState state = AccountState::active;
    bool isPrimary = false;
    QString statusText;
    bool showMakePrimary = false;
    bool showReconnect = false;
    // The key a disconnect of this one account passes; none: removing it disconnects the provider.
    std::optional<QString> removeAccountKey;

    const QString &accountKey() const { return account.accountKey; }
    bool operator==(const AccountRow &) const = default;
};

// One row per account in their order. Primary: the account's own flag, or its key equal to
// `primaryKey` (so two rows can carry the mark). A key to remove only with more than one account.
QList<AccountRow> rows(const QList<IntegrationsStatusParsing::AccountStatus> &accounts,
                       const std::optional<QString> &primaryKey);

} // namespace quillstead::IntegrationsRowPlan

namespace quillstead::IntegrationsFocus {

struct CardState
{
    enum class Kind { checking, notConnected, dismissed, connected };
    Kind kind = Kind::checking;
    std::optional<QString> label; // connected only

    bool operator==(const CardState &) const = default;
};

// Rejected: dismissed; no answer yet: checking; no accounts: not connected; else connected with
// the first label trimmed (none when it trims to nothing).
CardState cardState(bool isRejected, const std::optional<QList<std::optional<QString>>> &connectedLabels);

} // namespace quillstead::IntegrationsFocus
