/*
 * Maps onboarding steps to their wire strings and back, builds the events that carry them, and
 * passes a finished event to the general analytics capture.
 */
#include "core/Services/FunnelAnalytics.h"

#include "core/Services/Analytics.h"

namespace quillstead {

QString rawValue(FunnelOnboardingStep step)
{
    switch (step) {
    case FunnelOnboardingStep::signIn:
        return QStringLiteral("sign_in");
    case FunnelOnboardingStep::aboutYou:
        return QStringLiteral("about_you");
    case FunnelOnboardingStep::permissions:
        return QStringLiteral("permissions");
    case FunnelOnboardingStep::gesture:
        return QStringLiteral("gesture");
    case FunnelOnboardingStep::connections:
        return QStringLiteral("connections");
    // Shares the final return, which also gives the function a result after the switch. With no
    // default label, compilers can warn about an unhandled new step.
    case FunnelOnboardingStep::provisioning:
        break;
    }
    return QStringLiteral("provisioning");
}

namespace FunnelOnboardingSteps {

std::optional<FunnelOnboardingStep> fromRawValue(const QString &raw)
{
    // Searches with rawValue itself, so the two directions cannot disagree. A new step must also
    // be added to allCases to be found, and the match is case-sensitive.
    for (const FunnelOnboardingStep step : allCases) {
        if (rawValue(step) == raw)
            return step;
    }
    return std::nullopt;
}

} // namespace FunnelOnboardingSteps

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

void Analytics::capture(const FunnelEvent &event)
{
    capture(event.name, event.properties);
}

} // namespace quillstead
