#pragma once

#include "app/Services/Onboarding/CapacitySnapshot.h"
#include "app/Services/Onboarding/OnboardingCoordinator.h"

#include <chrono>

namespace quillstead {

class AppCoordinator;
class Defaults;

// The moves of the onboarding flow that reach the application coordinator.
namespace OnboardingFlow {

inline constexpr std::chrono::milliseconds readinessProbeInterval{4000};
inline constexpr int readinessProbeAttempts = 75;

// Once per coordinator: probes the instance's status (without waking it) every 4 s, at most 75 times.
// Running with a host stores the host and answers ready; failed answers not ready; anything else
// (another status, no host, an error) leaves it undecided for the next probe.
void startInstanceReadinessProbes(OnboardingCoordinator &onboarding, AppCoordinator &app);

// Queued: the flow shows the waitlist step with the snapshot, which the application keeps too.
void routeToWaitlist(const CapacitySnapshot &snapshot, OnboardingCoordinator &onboarding, AppCoordinator &app);

// The user chose dictation while no cloud instance is ready: the account is marked dictation only, so
// connections and provisioning drop out, and the flow moves on.
void continueOnDictationOnlyPath(OnboardingCoordinator &onboarding, Defaults &defaults);

} // namespace OnboardingFlow

} // namespace quillstead
