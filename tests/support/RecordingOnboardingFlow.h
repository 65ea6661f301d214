#pragma once

#include "app/Onboarding/OnboardingScreenFlow.h"
#include "app/Services/Onboarding/CoordinatorKeys.h"
#include "core/Services/Coding/WireEnum.h"
#include "core/Services/Config/Defaults.h"
#include "core/Services/Instance/ConnectionStore.h"

#include <QStringList>
#include <functional>

namespace quillstead::test {

// The flow a screen drives, as plain fields: the next step is whatever the test sets, and every
// move lands in `moves` ("jump:permissions", "finish", "waitlist", "noteCapacity:waitlisted",
// "noteCapacity:none", "dictationPath", "completeOnboarding", "resumeAfterSignIn").
class RecordingOnboardingFlow final : public OnboardingScreenFlow
{
public:
    bool verbatimOnly() const override { return verbatim; }
    void setVerbatimOnly(bool on) override { verbatim = on; }
    std::optional<CapacitySnapshot> capacity() const override { return snapshot; }
    void setCapacity(const std::optional<CapacitySnapshot> &value) override { snapshot = value; }
    std::optional<Step> upcomingStep() const override { return upcoming; }
    void jump(Step to) override
    {
        step = to;
        record(QStringLiteral("jump:") + wireName(to));
    }
    void finish() override
    {
        finished = true;
        record(QStringLiteral("finish"));
    }
    void routeToWaitlist(const CapacitySnapshot &value) override
    {
        snapshot = value;
        noted = value;
        step = Step::waitlist;
        record(QStringLiteral("waitlist"));
    }
    void continueOnDictationOnlyPath() override
    {
        defaults().set(CoordinatorKeys::skipAssistantSetup, true);
        verbatim = true;
        record(QStringLiteral("dictationPath"));
        advance();
    }
    void noteCapacity(const std::optional<CapacitySnapshot> &value) override
    {
        noted = value;
        record(QStringLiteral("noteCapacity:")
               + (!value                                                        ? QStringLiteral("none")
                      : value->standing == CapacitySnapshot::Standing::admitted ? QStringLiteral("admitted")
                                                                                : QStringLiteral("waitlisted")));
    }
    bool didCompleteOnboarding() const override { return completed; }
    void completeOnboarding() override
    {
        completed = true;
        record(QStringLiteral("completeOnboarding"));
    }
    bool resumeAfterSignIn() override
    {
        record(QStringLiteral("resumeAfterSignIn"));
        return alreadyOnboarded;
    }
    std::optional<Step> onboardingResumeStep() const override { return resumeStep; }
    std::optional<QString> currentEmail() const override { return email; }
    Defaults &defaults() const override { return Defaults::shared(); }
    ConnectionStore &connections() const override { return ConnectionStore::shared(); }

    static QString wireName(Step value) { return rawValue(value); }

    // Called with every move as it is recorded, for tests that look at the world at that moment.
    std::function<void(const QString &move)> observe;

    void record(const QString &move)
    {
        moves << move;
        if (observe)
            observe(move);
    }

    Step step = Step::signIn;
    bool verbatim = false;
    bool finished = false;
    bool completed = false;
    bool alreadyOnboarded = false;
    std::optional<CapacitySnapshot> snapshot;
    std::optional<CapacitySnapshot> noted;
    std::optional<Step> upcoming;
    std::optional<Step> resumeStep;
    std::optional<QString> email;
    QStringList moves;
};

} // namespace quillstead::test
