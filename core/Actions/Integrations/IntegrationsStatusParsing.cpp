/*
 * Reads one provider's JSON status into a ProviderStatus and judges from it whether a connection
 * attempt has finished. parse() looks for an account list first and, without one, builds a single
 * account from the top-level flags and "meta". It records which shape it met in accountsListed,
 * and evaluatePoll() depends on that flag to choose between matching a connection id and trusting
 * the plain connected flag. The small readers above them turn a missing key and a value of the
 * wrong type into the same result, and nothing is kept between calls.
 */
#include "core/Actions/Integrations/IntegrationsStatusParsing.h"

#include <QJsonArray>

namespace quillstead::IntegrationsStatusParsing {

namespace {

// An empty string is returned as a value here, not as missing. A status of "" therefore does not
// become "active" in parseAccount(), and parse() leaves that account out.
std::optional<QString> text(const QJsonObject &json, const QString &key)
{
    const QJsonValue value = json.value(key);
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

std::optional<QString> nonEmptyText(const QJsonObject &json, const QString &key)
{
    std::optional<QString> value = text(json, key);
    if (value && value->isEmpty())
        return std::nullopt;
    return value;
}

// Only a JSON true or false counts: 1 or "true" gives the fallback.
bool flag(const QJsonObject &json, const QString &key, bool fallback)
{
    const QJsonValue value = json.value(key);
    return value.isBool() ? value.toBool() : fallback;
}

// Slack is labelled by its team, Linear by its team or else the address, the others by the address.
std::optional<QString> labelOf(const QString &provider, const QJsonObject &json)
{
    // Slack returns here even without a team name, so its account then has no label, while Linear
    // goes on to the address.
    if (provider == QLatin1String("slack"))
        return nonEmptyText(json, QStringLiteral("team_name"));
    if (provider == QLatin1String("linear")) {
        if (std::optional<QString> team = nonEmptyText(json, QStringLiteral("team_name")))
            return team;
    }
    return nonEmptyText(json, QStringLiteral("email"));
}

// A list of texts whole, or one text cut at each "," (empty pieces dropped, pieces not trimmed).
QStringList scopesOf(const QJsonValue &value)
{
    if (value.isString())
        return value.toString().split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (!value.isArray())
        return {};
    QStringList scopes;
    for (const QJsonValue &element : value.toArray()) {
        // One element that is not text empties the whole result: ["read", 3] gives no scopes, not
        // "read" alone.
        if (!element.isString())
            return {};
        scopes.append(element.toString());
    }
    return scopes;
}

std::optional<QString> teamIdOf(const QString &provider, const QJsonObject &json)
{
    if (provider != QLatin1String("slack"))
        return std::nullopt;
    return text(json, QStringLiteral("team_id"));
}

// The list of account objects, when "accounts" is an array holding only objects.
std::optional<QJsonArray> accountList(const QJsonObject &json)
{
    const QJsonValue value = json.value(QStringLiteral("accounts"));
    // An empty array still counts as a list, so parse() then reports accountsListed with no
    // accounts and does not turn to the older form.
    if (!value.isArray())
        return std::nullopt;
    const QJsonArray array = value.toArray();
    for (const QJsonValue &element : array) {
        // A single element that is not an object rejects the whole list, and parse() reads the
        // answer as the older form.
        if (!element.isObject())
            return std::nullopt;
    }
    return array;
}

} // namespace

std::optional<AccountStatus> ProviderStatus::primary() const
{
    for (const AccountStatus &account : accounts) {
        if (account.primary)
            return account;
    }
    // first() needs a non-empty list, so the empty case leaves before it.
    if (accounts.isEmpty())
        return std::nullopt;
    return accounts.first();
}

std::optional<AccountStatus> parseAccount(const QString &provider, const QJsonObject &json)
{
    const std::optional<QString> key = nonEmptyText(json, QStringLiteral("account_key"));
    if (!key)
        return std::nullopt;
    AccountStatus account;
    account.accountKey = *key;
    account.label = labelOf(provider, json);
    account.teamId = teamIdOf(provider, json);
    account.primary = flag(json, QStringLiteral("primary"), false);
    account.status = text(json, QStringLiteral("status")).value_or(QStringLiteral("active"));
    account.reauthRequired = flag(json, QStringLiteral("reauth_required"), false);
    account.connectId = nonEmptyText(json, QStringLiteral("connect_id"));
    account.legacyNamespace = flag(json, QStringLiteral("legacy_namespace"), false);
    // Presence alone decides: a "scopes_granted" of null still wins over "scopes" and gives an
    // empty list.
    const QString scopesKey
        = json.contains(QStringLiteral("scopes_granted")) ? QStringLiteral("scopes_granted") : QStringLiteral("scopes");
    account.scopes = scopesOf(json.value(scopesKey));
    return account;
}

ProviderStatus parse(const QString &provider, const QJsonObject &json)
{
    ProviderStatus status;
    status.connected = flag(json, QStringLiteral("connected"), false);
    // The list is used whatever "connected" says. An account without a usable key is skipped on
    // its own and the others stay.
    if (const std::optional<QJsonArray> listed = accountList(json)) {
        for (const QJsonValue &element : *listed) {
            std::optional<AccountStatus> account = parseAccount(provider, element.toObject());
            if (account && account->status == QLatin1String("active"))
                status.accounts.append(std::move(*account));
        }
        status.primaryAccount = text(json, QStringLiteral("primary_account"));
        status.accountsListed = true;
        return status;
    }
    if (!status.connected)
        return status;
    const QJsonValue metaValue = json.value(QStringLiteral("meta"));
    // A missing or malformed "meta" reads as an empty object, so the account is still made, only
    // without label, team and scopes.
    const QJsonObject meta = metaValue.isObject() ? metaValue.toObject() : QJsonObject();
    AccountStatus account;
    account.label = labelOf(provider, meta);
    account.teamId = teamIdOf(provider, meta);
    account.primary = true;
    account.status = QStringLiteral("active");
    // This flag comes from the top level of the answer, not from "meta" like the label and the
    // team.
    account.reauthRequired = flag(json, QStringLiteral("reauth_required"), false);
    account.legacyNamespace = true;
    account.scopes = scopesOf(meta.value(QStringLiteral("scopes")));
    status.accounts.append(std::move(account));
    return status;
}

PollEvaluation evaluatePoll(const ProviderStatus &status, const QString &connectId)
{
    // The account built from an older answer has no connectId to compare, so the connected flag
    // alone decides.
    if (!status.accountsListed)
        return {status.connected ? PollEvaluation::Kind::legacyConnected : PollEvaluation::Kind::legacyWaiting,
                std::nullopt};
    for (const AccountStatus &account : status.accounts) {
        // An account without a connectId never matches. The first match settles the result, even
        // when it only says to keep waiting.
        if (account.connectId && *account.connectId == connectId) {
            if (account.reauthRequired)
                return {PollEvaluation::Kind::keepWaiting, std::nullopt};
            return {PollEvaluation::Kind::connected, account};
        }
    }
    return {PollEvaluation::Kind::keepWaiting, std::nullopt};
}

} // namespace quillstead::IntegrationsStatusParsing
