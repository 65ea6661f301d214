#include "core/Actions/Integrations/IntegrationsSheetRules.h"

namespace quillstead {
namespace IntegrationsSheetRules {

const QString timeoutText = QStringLiteral("Connection timed out \u2014 did you finish in the browser?");
const QString disconnectFailedText = QStringLiteral("Couldn't disconnect.");
const QString primaryFailedText = QStringLiteral("Couldn't set the default account.");
const QString waitingText = QStringLiteral("Finish in your browser\u2026");

} // namespace IntegrationsSheetRules
} // namespace quillstead

namespace quillstead {

using IntegrationsStatusParsing::AccountStatus;

IntegrationRowState IntegrationRowState::loaded(QList<AccountStatus> accounts, std::optional<QString> primaryKey)
{
    IntegrationRowState state;
    state.kind = Kind::loaded;
    state.accounts = std::move(accounts);
    state.primaryKey = std::move(primaryKey);
    return state;
}

IntegrationRowState IntegrationRowState::error(QString message)
{
    IntegrationRowState state;
    state.kind = Kind::error;
    state.message = std::move(message);
    return state;
}

IntegrationRowState IntegrationRowState::disconnected()
{
    IntegrationRowState state;
    state.kind = Kind::disconnected;
    return state;
}

namespace IntegrationsSheetRules {

using Kind = IntegrationRowState::Kind;

IntegrationRowState stateOf(const QList<AccountStatus> &accounts, const std::optional<QString> &primaryKey)
{
    if (accounts.isEmpty())
        return IntegrationRowState::disconnected();
    return IntegrationRowState::loaded(accounts, primaryKey);
}

bool needsConnect(const std::optional<IntegrationRowState> &state)
{
    if (!state)
        return false;
    return state->kind == Kind::disconnected || (state->kind == Kind::loaded && state->accounts.isEmpty());
}

bool isBuiltIn(const QString &providerId)
{
    return providerId == u"slack" || providerId == u"google" || providerId == u"microsoft" || providerId == u"linear";
}

GroupPlan builtInGroup(const IntegrationRowState &state, bool connecting)
{
    GroupPlan plan;
    switch (state.kind) {
    case Kind::loaded:
        plan.header = HeaderAction::none;
        plan.accounts = true;
        plan.waitingLine = connecting;
        plan.addAccount = !connecting;
        return plan;
    case Kind::unknown:
        plan.header = HeaderAction::spinner;
        break;
    case Kind::error:
    case Kind::disconnected:
        plan.header = connecting ? HeaderAction::cancel : HeaderAction::connect;
        break;
    }
    plan.waitingLine = connecting;
    plan.errorText = state.kind == Kind::error;
    return plan;
}

GroupPlan catalogueGroup(const IntegrationRowState &state, bool connecting, bool multiAccount)
{
    GroupPlan plan;
    switch (state.kind) {
    case Kind::loaded:
        plan.header = HeaderAction::none;
        break;
    case Kind::unknown:
        plan.header = HeaderAction::spinner;
        break;
    case Kind::error:
    case Kind::disconnected:
        plan.header = connecting ? HeaderAction::spinner : HeaderAction::connect;
        break;
    }
    plan.accounts = state.hasAccounts();
    plan.waitingLine = connecting;
    plan.errorText = state.kind == Kind::error;
    plan.addAccount = state.hasAccounts() && multiAccount && !connecting;
    return plan;
}

QList<CatalogueRow> catalogueRows(const IntegrationRowState &state)
{
    QList<CatalogueRow> rows;
    if (state.kind != Kind::loaded)
        return rows;
    const bool several = state.accounts.size() >= 2;
    for (const AccountStatus &account : state.accounts) {
        const bool named = state.primaryKey && *state.primaryKey == account.accountKey;
        rows.append({account, several && named, several && !named});
    }
    return rows;
}

QString accountName(const AccountStatus &account)
{
    return account.label.value_or(account.accountKey);
}

std::optional<DirectoryTarget> directoryTarget(const QString &providerId, const std::optional<AccountStatus> &account)
{
    if (providerId != u"slack" && providerId != u"google" && providerId != u"microsoft")
        return std::nullopt;
    DirectoryTarget target;
    if (account && !account->accountKey.isEmpty()) {
        target.selector = account->accountKey;
        if (!account->primary && !account->legacyNamespace)
            target.storageKey = account->accountKey;
    }
    return target;
}

std::optional<AccountStatus> attemptAccount(const QList<AccountStatus> &accounts, const QString &connectId)
{
    for (const AccountStatus &account : accounts) {
        if (account.connectId && *account.connectId == connectId)
            return account;
    }
    return std::nullopt;
}

} // namespace IntegrationsSheetRules

} // namespace quillstead
