/*
 * Both rules are pure and need an earlier account id, so a first sign-in resets nothing, and
 * neither does signing in again under the same id.
 */
#include "core/Services/Diagnostics/AnalyticsIdentityPolicy.h"

namespace quillstead::AnalyticsIdentityPolicy {

bool shouldResetAtSignInScreen(const std::optional<QString> &boundAccountId, bool isSignedIn)
{
    return boundAccountId.has_value() && !isSignedIn;
}

bool shouldResetOnIdentify(const std::optional<QString> &previousAccountId, const QString &newSub,
                           bool isAnonymousSinceReset)
{
    return previousAccountId.has_value() && *previousAccountId != newSub && !isAnonymousSinceReset;
}

} // namespace quillstead::AnalyticsIdentityPolicy
