#include "core/Actions/Integrations/IntegrationsRowPlan.h"

namespace quillstead {

QList<IntegrationsRowPlan::AccountRow> IntegrationsRowPlan::rows(
    const QList<IntegrationsStatusParsing::AccountStatus> &accounts, const std::optional<QString> &primaryKey)
{
    QList<AccountRow> planned;
    planned.reserve(accounts.size());
    for (const IntegrationsStatusParsing::AccountStatus &account : accounts) {
        AccountRow row;
        row.account = account;
        row.isPrimary = account.primary || (primaryKey && account.accountKey == *primaryKey);
        row.state = account.reauthRequired ? AccountState::needsReauth : AccountState::active;
        row.showReconnect = account.reauthRequired;
        row.statusText = account.reauthRequired ? reauthText : connectedText;
        row.showMakePrimary = !account.reauthRequired && !row.isPrimary;
        if (accounts.size() > 1 && !account.accountKey.isEmpty())
            row.removeAccountKey = account.accountKey;
        planned.append(std::move(row));
    }
    return planned;
}

IntegrationsFocus::CardState IntegrationsFocus::cardState(
    bool isRejected, const std::optional<QList<std::optional<QString>>> &connectedLabels)
{
    if (isRejected)
        return {CardState::Kind::dismissed, std::nullopt};
    if (!connectedLabels)
        return {CardState::Kind::checking, std::nullopt};
    if (connectedLabels->isEmpty())
        return {CardState::Kind::notConnected, std::nullopt};
    std::optional<QString> label = connectedLabels->first();
    if (label) {
        *label = label->trimmed();
        if (label->isEmpty())
            label.reset();
    }
    return {CardState::Kind::connected, label};
}

} // namespace quillstead
