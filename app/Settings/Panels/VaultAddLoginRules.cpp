/*
 * Turns the raw texts of the add-login form into a login ready to store, or into nothing as soon
 * as one of them fails its check.
 */
#include "app/Settings/Panels/VaultAddLoginRules.h"

#include "core/Actions/Plugins/ApprovalCardTexts.h"
#include "core/Actions/Plugins/VaultRequestPlan.h"

namespace quillstead {

std::optional<VaultAddLoginRules::Login> VaultAddLoginRules::prepared(const QString &site, const QString &username,
                                                                      const QString &password,
                                                                      const QString &totpSecret)
{
    const std::optional<QString> normalizedSite = VaultRequestPlan::normalizeSite(site);
    if (!normalizedSite)
        return std::nullopt;
    // Only the user name is trimmed. Spaces can be part of a password, so one made of spaces alone
    // is accepted.
    const QString trimmedUsername = username.trimmed();
    if (trimmedUsername.isEmpty() || password.isEmpty())
        return std::nullopt;
    const QString key = VaultCardRules::normalizedTotp(totpSecret);
    // The key is optional, so validation applies only when something is left after normalizing; an
    // empty key becomes nullopt below, not an empty string.
    if (!key.isEmpty() && !VaultRequestPlan::isValidTotpSecret(key))
        return std::nullopt;
    return Login{*normalizedSite, trimmedUsername, password,
                 key.isEmpty() ? std::nullopt : std::optional<QString>(key)};
}

} // namespace quillstead
