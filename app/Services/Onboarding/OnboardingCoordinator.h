#pragma once

#include "core/Services/Coding/WireEnum.h"

#include <QString>
#include <optional>

namespace quillstead {

// How the application coordinator asks the onboarding window to open.
enum class OnboardingEntry { full, provisioning, permissions, waitlist };

// The first-run window's state machine. Only its steps and the resume mapping exist so far; the
// flow itself arrives with the onboarding screens.
namespace OnboardingCoordinator {

// In flow order; a step's stored name is its case name.
enum class Step { signIn, aboutYou, waitlist, permissions, gesture, connections, provisioning };

// Where a returning user resumes, given the stored step name (exact, case-sensitive): sign-in and
// the waitlist never resume, provisioning resumes at connections.
std::optional<Step> resumableStep(const std::optional<QString> &named);

} // namespace OnboardingCoordinator

template<>
struct WireEnumTraits<OnboardingCoordinator::Step>
{
    using Step = OnboardingCoordinator::Step;
    static constexpr std::string_view typeName = "OnboardingCoordinator.Step";
    static constexpr std::array cases{std::pair{Step::signIn, std::string_view("signIn")},
                                      std::pair{Step::aboutYou, std::string_view("aboutYou")},
                                      std::pair{Step::waitlist, std::string_view("waitlist")},
                                      std::pair{Step::permissions, std::string_view("permissions")},
                                      std::pair{Step::gesture, std::string_view("gesture")},
                                      std::pair{Step::connections, std::string_view("connections")},
                                      std::pair{Step::provisioning, std::string_view("provisioning")}};
    static constexpr bool jsonCodable = false;
};

template<>
struct WireEnumTraits<OnboardingEntry>
{
    static constexpr std::string_view typeName = "OnboardingEntry";
    static constexpr std::array cases{std::pair{OnboardingEntry::full, std::string_view("full")},
                                      std::pair{OnboardingEntry::provisioning, std::string_view("provisioning")},
                                      std::pair{OnboardingEntry::permissions, std::string_view("permissions")},
                                      std::pair{OnboardingEntry::waitlist, std::string_view("waitlist")}};
    static constexpr bool jsonCodable = false;
};

} // namespace quillstead
