/*
 * Builds the onboarding funnel's events as a name with a one-entry property map, and hands
 * finished events to the general analytics capture.
 */
#include "core/Services/Diagnostics/FunnelAnalytics.h"

#include "core/Services/Diagnostics/Analytics.h"

namespace quillstead {

namespace FunnelEvents {
namespace Name {

const QString onboardingStepViewed = QStringLiteral("onboarding_step_viewed");
const QString onboardingCompleted = QStringLiteral("onboarding_completed");

} // namespace Name
} // namespace FunnelEvents

namespace FunnelEvents {

FunnelEvent onboardingStepViewed(FunnelOnboardingStep step)
{
    return {Name::onboardingStepViewed, {{QStringLiteral("step"), rawValue(step)}}};
}

FunnelEvent onboardingCompleted(bool verbatimOnly)
{
    return {Name::onboardingCompleted, {{QStringLiteral("verbatim_only"), verbatimOnly}}};
}

} // namespace FunnelEvents

// Unpacks the event into the two-argument overload, so funnel events take the same route as other
// captured ones.
void Analytics::capture(const FunnelEvent &event)
{
    capture(event.name, event.properties);
}

} // namespace quillstead
