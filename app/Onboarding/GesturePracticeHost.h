#pragma once

#include <QObject>
#include <QString>

#include <optional>

namespace quillstead {

class AppCoordinator;
class OnboardingCoordinator;
class OnboardingProgressStore;

// What the practice step uses of the onboarding flow and the application coordinator.
class GesturePracticeHost : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~GesturePracticeHost() override = default;

    // The account dictates only: the step shows the dictation phase alone.
    virtual bool verbatimOnly() const = 0;
    // The flow's next step, or finished when none is left.
    virtual void advance() = 0;
    virtual bool isSignedIn() const = 0;
    virtual std::optional<QString> accountId() const = 0;
    virtual OnboardingProgressStore &progress() = 0;
    virtual void setPracticeArmed(bool armed) = 0;
    virtual std::optional<QString> practiceTranscript() const = 0;
    virtual void wireHotkey() = 0;
    // Starts loading the speech engines and the voice-activity model for practice turns.
    virtual void prepareForPracticeTurn() = 0;

Q_SIGNALS:
    void practiceTranscriptChanged();
};

// The host over the flow's coordinator and the application coordinator.
class AppGesturePracticeHost final : public GesturePracticeHost
{
    Q_OBJECT
public:
    AppGesturePracticeHost(OnboardingCoordinator &onboarding, AppCoordinator &app, QObject *parent = nullptr);

    bool verbatimOnly() const override;
    void advance() override;
    bool isSignedIn() const override;
    std::optional<QString> accountId() const override;
    OnboardingProgressStore &progress() override;
    void setPracticeArmed(bool armed) override;
    std::optional<QString> practiceTranscript() const override;
    void wireHotkey() override;
    void prepareForPracticeTurn() override;

private:
    OnboardingCoordinator &m_onboarding;
    AppCoordinator &m_app;
};

} // namespace quillstead
