/*
 * Works out which account a request refers to and which accounts might own a thread. Stated keys
 * and emails are trimmed, and blank ones count as absent. Ids are compared in lower case, with key
 * and email in one set, so two entries sharing either one count as the same account.
 */
#include "app/Chat/FromAccountParsing.h"

#include "core/Services/Coding/TrimmedText.h"

#include <QSet>

namespace quillstead::FromAccountParsing {

namespace {

using IntegrationsStatusParsing::AccountStatus;

QSet<QString> lowerIds(const std::optional<QString> &key, const std::optional<QString> &email)
{
    QSet<QString> ids;
    if (key)
        ids.insert(key->toLower());
    if (email)
        ids.insert(email->toLower());
    return ids;
}

} // namespace

std::optional<QString> selector(const std::optional<QString> &key, const std::optional<QString> &email)
{
    if (std::optional<QString> trimmedKey = trimmedNonEmpty(key))
        return trimmedKey;
    return trimmedNonEmpty(email);
}

std::optional<QString> resolveKey(const QString &email, const QList<AccountStatus> &accounts)
{
    const QString target = email.trimmed().toLower();
    // Without this check a blank email would match the first account that has no label.
    if (target.isEmpty())
        return std::nullopt;
    for (const AccountStatus &account : accounts) {
        if (account.label.value_or(QString()).toLower() != target)
            continue;
        // The first matching label decides: an empty key ends the search, even if a later account
        // has the same label.
        if (account.accountKey.isEmpty())
            return std::nullopt;
        return account.accountKey;
    }
    return std::nullopt;
}

// Take active accounts A (primary) and B. With nothing stated the result is B, or A then B if
// includeStated is set. With B stated it is A, or B then A if includeStated is set.
QList<OwnerCandidate> threadOwnerCandidates(const std::optional<QString> &statedKey,
                                            const std::optional<QString> &statedEmail,
                                            const QList<AccountStatus> &accounts, bool includeStated)
{
    const std::optional<QString> key = trimmedNonEmpty(statedKey);
    const std::optional<QString> address = trimmedNonEmpty(statedEmail);
    const bool stated = selector(key, address).has_value();
    if (!stated && accounts.size() <= 1)
        return {};

    const QSet<QString> statedIds = lowerIds(key, address);
    QList<OwnerCandidate> result;
    QSet<QString> seen;
    if (includeStated && stated) {
        result.append({key, address});
        seen.unite(statedIds);
    }

    QList<AccountStatus> ordered;
    // Two passes put primary accounts first and keep the given order within each group.
    for (const bool primary : {true, false}) {
        for (const AccountStatus &account : accounts) {
            if (account.status == QLatin1String("active") && account.primary == primary)
                ordered.append(account);
        }
    }

    // The primary account is left out only when nothing was stated and includeStated is off.
    const bool eligibleAll = includeStated || stated;
    for (const AccountStatus &account : ordered) {
        const std::optional<QString> accountKey = trimmedNonEmpty(account.accountKey);
        const std::optional<QString> label = trimmedNonEmpty(account.label);
        const QSet<QString> ids = lowerIds(accountKey, label);
        if (ids.intersects(statedIds))
            continue;
        if (!eligibleAll && account.primary)
            continue;
        if (ids.intersects(seen))
            continue;
        seen.unite(ids);
        result.append({accountKey, label});
    }
    return result;
}

} // namespace quillstead::FromAccountParsing
