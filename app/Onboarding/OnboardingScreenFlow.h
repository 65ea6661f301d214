#pragma once

#include "app/Services/Onboarding/CapacitySnapshot.h"
#include "app/Services/Onboarding/OnboardingCoordinator.h"

#include <QString>
#include <exception>
#include <optional>

namespace quillstead {

class AppCoordinator;
class ConnectionStore;
class Defaults;

// What the sign-in, waitlist and provisioning screens do to the flow: the onboarding coordinator's
// standing and moves, and the few operations of the application coordinator they call. The screens
// hold this seam rather than the two coordinators, so a test drives them with a recording flow.
class OnboardingScreenFlow
{
public:
    using Step = OnboardingCoordinator::Step;

    virtual ~OnboardingScreenFlow() = default;

    // --- the onboarding coordinator
    virtual bool verbatimOnly() const = 0;
    virtual void setVerbatimOnly(bool on) = 0;
    virtual std::optional<CapacitySnapshot> capacity() const = 0;
    virtual void setCapacity(const std::optional<CapacitySnapshot> &snapshot) = 0;
    virtual std::optional<Step> upcomingStep() const = 0;
    virtual void jump(Step step) = 0;
    virtual void finish() = 0;
    // Stores the snapshot on both coordinators and moves to the waitlist step.
    virtual void routeToWaitlist(const CapacitySnapshot &snapshot) = 0;
    // The dictation-only path: the defaults key, verbatimOnly, then the next step or the end.
    virtual void continueOnDictationOnlyPath() = 0;

    // --- the application coordinator
    virtual void noteCapacity(const std::optional<CapacitySnapshot> &snapshot) = 0;
    virtual bool didCompleteOnboarding() const = 0;
    virtual void completeOnboarding() = 0;
    // True when the account had finished onboarding here and the application took over.
    virtual bool resumeAfterSignIn() = 0;
    virtual std::optional<Step> onboardingResumeStep() const = 0;
    virtual std::optional<QString> currentEmail() const = 0;
    // The user defaults and the connection store the application coordinator writes.
    virtual Defaults &defaults() const = 0;
    virtual ConnectionStore &connections() const = 0;

    // The upcoming step, or the end of the flow when there is none.
    virtual void advance();
    // The step count every onboarding screen shows: 4 for a dictation-only account, else 5.
    int stepCount() const { return verbatimOnly() ? 4 : 5; }
};

// The seam over the window's onboarding coordinator and the application coordinator.
class CoordinatedScreenFlow final : public OnboardingScreenFlow
{
public:
    CoordinatedScreenFlow(OnboardingCoordinator &onboarding, AppCoordinator &app);

    bool verbatimOnly() const override;
    void setVerbatimOnly(bool on) override;
    std::optional<CapacitySnapshot> capacity() const override;
    void setCapacity(const std::optional<CapacitySnapshot> &snapshot) override;
    std::optional<Step> upcomingStep() const override;
    void jump(Step step) override;
    void finish() override;
    void advance() override;
    void routeToWaitlist(const CapacitySnapshot &snapshot) override;
    void continueOnDictationOnlyPath() override;
    void noteCapacity(const std::optional<CapacitySnapshot> &snapshot) override;
    bool didCompleteOnboarding() const override;
    void completeOnboarding() override;
    bool resumeAfterSignIn() override;
    std::optional<Step> onboardingResumeStep() const override;
    std::optional<QString> currentEmail() const override;
    Defaults &defaults() const override;
    ConnectionStore &connections() const override;

private:
    OnboardingCoordinator &m_onboarding;
    AppCoordinator &m_app;
};

// The text a screen shows for a failed call: a sign-in error's own description, and for a backend
// client's failure (the instance's carry no texts of their own) why it failed and what to do.
QString onboardingErrorText(const std::exception_ptr &error);

} // namespace quillstead
