#pragma once

#include "core/Services/Coding/WireEnum.h"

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

template <>
struct WireEnumTraits<FunnelOnboardingStep>
{
    static constexpr std::string_view typeName = "FunnelOnboardingStep";
    static constexpr std::array cases{
        std::pair{FunnelOnboardingStep::signIn, std::string_view("sign_in")},
        std::pair{FunnelOnboardingStep::aboutYou, std::string_view("about_you")},
        std::pair{FunnelOnboardingStep::permissions, std::string_view("permissions")},
        std::pair{FunnelOnboardingStep::gesture, std::string_view("gesture")},
        std::pair{FunnelOnboardingStep::connections, std::string_view("connections")},
        std::pair{FunnelOnboardingStep::provisioning, std::string_view("provisioning")},
    };
};

namespace FunnelEvents {

namespace Name {
// Defined in the source file: an inline QString is initialised at start by every file that includes this.
extern const QString onboardingStepViewed;
extern const QString onboardingCompleted;
} // namespace Name

// {"step": <raw value>}
FunnelEvent onboardingStepViewed(FunnelOnboardingStep step);
// {"verbatim_only": <Boolean>}
FunnelEvent onboardingCompleted(bool verbatimOnly);

} // namespace FunnelEvents
} // namespace quillstead
