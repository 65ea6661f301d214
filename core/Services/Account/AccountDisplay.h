#pragma once

#include <QString>

#include <optional>

namespace quillstead {

// How the signed-in account is named and abbreviated in the interface.
namespace AccountDisplay {

// The trimmed first name, else the trimmed e-mail address, else "You".
QString name(const std::optional<QString> &firstName, const std::optional<QString> &email);
// The first characters of the first two words of the first name, upper-cased; else the first
// character of the e-mail address when it is a letter or number; else empty (the avatar draws a
// silhouette).
QString initials(const std::optional<QString> &firstName, const std::optional<QString> &email);

} // namespace AccountDisplay

// What the main window shows.
enum class RootRoute { launch, main, onboarding };

namespace RootRouteRules {

// The launch splash wins; the main application needs a completed onboarding and a coordinator
// outside its onboarding phase.
RootRoute resolve(bool isLaunching, bool didCompleteOnboarding, bool isOnboardingPhase);

} // namespace RootRouteRules

} // namespace quillstead
