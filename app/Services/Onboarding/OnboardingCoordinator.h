#pragma once

#include "app/Services/Onboarding/CapacitySnapshot.h"
#include "core/Services/Async/Cancellation.h"
#include "core/Services/Coding/WireEnum.h"
#include "core/Services/Diagnostics/FunnelAnalytics.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

namespace quillstead {

class Clock;

// How the application coordinator asks the onboarding window to open.
enum class OnboardingEntry { full, provisioning, permissions, waitlist };

// The first-run window's state machine, one per onboarding window: the current step, the flags that
// shape the flow, the skip rules, the next step, and the probes that learn whether the cloud instance
// is already running (so provisioning can be passed over).
//
// While nobody is signed in it refuses every move off sign-in (a jump, a step, finishing) and logs the
// refusal, so a late answer (a save, a poll, an auto-advance) cannot carry a signed-out window on.
class OnboardingCoordinator : public QObject
{
    Q_OBJECT

public:
    // In flow order; a step's stored name is its case name.
    enum class Step { signIn, aboutYou, waitlist, permissions, gesture, connections, provisioning };

    static const QList<Step> &allSteps();

    // Where a returning user resumes, given the stored step name (exact, case-sensitive): sign-in and
    // the waitlist never resume, provisioning resumes at connections.
    static std::optional<Step> resumableStep(const std::optional<QString> &named);

    // The position a screen shows in the window chrome: waitlist shares 2 with about-you, provisioning
    // shares 5 with connections.
    static int displayNumber(Step step);
    // The funnel step reported for a step; none for the waitlist.
    static std::optional<FunnelOnboardingStep> funnelStep(Step step);

    // The probe of the instance: true running, false failed, none not decided yet.
    using InstanceProbe = std::function<QCoro::Task<std::optional<bool>>()>;

    explicit OnboardingCoordinator(std::function<bool()> isSignedIn, QObject *parent = nullptr);
    OnboardingCoordinator(std::function<bool()> isSignedIn, Clock &clock, QObject *parent = nullptr);
    // Cancels the probes; a cancelled probe publishes nothing.
    ~OnboardingCoordinator() override;

    Step step() const { return m_step; }
    bool verbatimOnly() const { return m_verbatimOnly; }
    bool permissionsOnly() const { return m_permissionsOnly; }
    const std::optional<CapacitySnapshot> &capacity() const { return m_capacity; }
    std::optional<bool> instanceReady() const { return m_instanceReady; }
    bool finished() const { return m_finished; }

    // Both refuse a move off sign-in while signed out; the same step publishes nothing.
    void setStep(Step step);
    void jump(Step step) { setStep(step); }
    void setVerbatimOnly(bool verbatimOnly);
    void setPermissionsOnly(bool permissionsOnly);
    void setCapacity(const std::optional<CapacitySnapshot> &capacity);
    // Only ever false → true, and refused while signed out.
    void setFinished(bool finished);

    bool isWaitlisted() const;
    std::optional<FunnelOnboardingStep> funnelStep() const { return funnelStep(m_step); }
    // The step number shown in the chrome and the count: 5, or 4 for a dictation-only account.
    int stepNumber() const { return displayNumber(m_step); }
    int totalSteps() const { return m_verbatimOnly ? 4 : 5; }

    bool shouldSkip(Step step) const;
    // The first later step not skipped; none after provisioning or when every later step is skipped.
    std::optional<Step> upcomingStep() const;
    // Moves to upcomingStep(), or finishes when there is none.
    void advance();

    // At most once per coordinator (a second call does nothing, even after the first run ended): up to
    // maxAttempts probes, waiting `interval` on the clock after each undecided one; the first decided
    // answer is published as instanceReady and ends the loop.
    void startReadinessProbes(InstanceProbe instance, std::chrono::milliseconds interval, int maxAttempts);
    bool probesStarted() const { return m_probesStarted; }
    // Until the probes end (or the coordinator is gone).
    bool probing() const { return m_probing; }

Q_SIGNALS:
    void stepChanged();
    void verbatimOnlyChanged();
    void permissionsOnlyChanged();
    void capacityChanged();
    void instanceReadyChanged();
    void finishedChanged();

private:
    static QCoro::Task<void> runProbes(QPointer<OnboardingCoordinator> self, InstanceProbe instance,
                                       std::chrono::milliseconds interval, int maxAttempts, Clock *clock,
                                       CancellationToken token);
    bool refusesWhileSignedOut(const char *move, std::optional<Step> target) const;
    void setInstanceReady(bool ready);

    std::function<bool()> m_isSignedIn;
    Clock &m_clock;
    Step m_step = Step::signIn;
    bool m_verbatimOnly = false;
    bool m_permissionsOnly = false;
    std::optional<CapacitySnapshot> m_capacity;
    std::optional<bool> m_instanceReady;
    bool m_finished = false;
    bool m_probesStarted = false;
    bool m_probing = false;
    CancellationSource m_lifetime;
};

template <>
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

template <>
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
