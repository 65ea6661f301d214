#pragma once

#include <QString>
#include <optional>

namespace quillstead {

// When the analytics identity must be reset so that two people's events never share one person.
namespace AnalyticsIdentityPolicy {

// The sign-in screen is shown while an account is still bound but nobody is signed in.
bool shouldResetAtSignInScreen(const std::optional<QString> &boundAccountId, bool isSignedIn);

// A different account signs in on top of an identified one (no reset in between).
bool shouldResetOnIdentify(const std::optional<QString> &previousAccountId, const QString &newSub,
                           bool isAnonymousSinceReset);

} // namespace AnalyticsIdentityPolicy
} // namespace quillstead
