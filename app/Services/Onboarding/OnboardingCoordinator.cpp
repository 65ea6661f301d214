#include "app/Services/Onboarding/OnboardingCoordinator.h"

namespace quillstead {

std::optional<OnboardingCoordinator::Step> OnboardingCoordinator::resumableStep(const std::optional<QString> &named)
{
    if (!named)
        return std::nullopt;
    const auto step = fromRawValue<Step>(*named);
    if (!step)
        return std::nullopt;
    switch (*step) {
    case Step::signIn:
    case Step::waitlist:
        return std::nullopt;
    case Step::provisioning:
        return Step::connections;
    default:
        return step;
    }
}

} // namespace quillstead
