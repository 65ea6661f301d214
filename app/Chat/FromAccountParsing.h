#pragma once

#include "core/Actions/Integrations/IntegrationsStatusParsing.h"

#include <QList>
#include <QString>

#include <optional>

// Which connected mail account a message goes from, or which may own a mail thread, from what the
// assistant stated (an account key or an address) and the connected accounts.
namespace quillstead::FromAccountParsing {

struct OwnerCandidate
{
    std::optional<QString> key;
    std::optional<QString> email;

    bool operator==(const OwnerCandidate &) const = default;
};

// The trimmed key, else the trimmed address; the key wins.
std::optional<QString> selector(const std::optional<QString> &key, const std::optional<QString> &email);

// The key of the first account whose label equals the address, ignoring letter case (the label is
// not trimmed); nothing when that account's key is empty, even if a later one matches.
std::optional<QString> resolveKey(const QString &email,
                                  const QList<IntegrationsStatusParsing::AccountStatus> &accounts);

// The accounts to ask, in order, for the owner of a mail thread: the stated one first when
// `includeStated`, then the other active accounts, primaries first, each account once.
QList<OwnerCandidate> threadOwnerCandidates(const std::optional<QString> &statedKey,
                                            const std::optional<QString> &statedEmail,
                                            const QList<IntegrationsStatusParsing::AccountStatus> &accounts,
                                            bool includeStated);

} // namespace quillstead::FromAccountParsing
