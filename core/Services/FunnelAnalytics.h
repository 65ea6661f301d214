#pragma once

#include <QString>
#include <QVariantMap>
#include <optional>

namespace quillstead {

// One onboarding funnel event as sent to the analytics back end.
struct FunnelEvent
{
    QString name;
    QVariantMap properties;

    bool operator==(const FunnelEvent &) const = default;
};

// Onboarding steps as the funnel reports them, in flow order.
enum class FunnelOnboardingStep { signIn, aboutYou, permissions, gesture, connections, provisioning };

// "sign_in", "about_you", "permissions", "gesture", "connections", "provisioning".
QString rawValue(FunnelOnboardingStep step);

namespace FunnelOnboardingSteps {
std::optional<FunnelOnboardingStep> fromRawValue(const QString &raw);
inline constexpr FunnelOnboardingStep allCases[] = {
    FunnelOnboardingStep::signIn,      FunnelOnboardingStep::aboutYou,    FunnelOnboardingStep::permissions,
    FunnelOnboardingStep::gesture,     FunnelOnboardingStep::connections, FunnelOnboardingStep::provisioning,
};
} // namespace FunnelOnboardingSteps

namespace FunnelEvents {

namespace Name {
inline const QString onboardingStepViewed = QStringLiteral("onboarding_step_viewed");
inline const QString onboardingCompleted = QStringLiteral("onboarding_completed");
} // namespace Name

// {"step": <raw value>}
FunnelEvent onboardingStepViewed(FunnelOnboardingStep step);
// {"verbatim_only": <Boolean>}
FunnelEvent onboardingCompleted(bool verbatimOnly);

} // namespace FunnelEvents
} // namespace quillstead
