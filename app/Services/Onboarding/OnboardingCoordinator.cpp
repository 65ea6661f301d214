/*
 * Runs the first-run flow over a fixed list of steps, where flags, waitlist standing and instance
 * readiness decide which steps are passed over. advance() asks upcomingStep(), which asks
 * shouldSkip() about each later step, and the move ends in setStep() or setFinished(), where the
 * sign-in check sits. The setters emit their signal only on a real change. The readiness probes
 * run as a detached coroutine whose answer feeds the skip rule for provisioning.
 */
#include "app/Services/Onboarding/OnboardingCoordinator.h"

#include "core/Services/Async/Async.h"
#include "core/Services/Async/Clock.h"
#include "core/Services/Diagnostics/Logger.h"

#include <QPointer>

namespace quillstead {

using Step = OnboardingCoordinator::Step;

const QList<Step> &OnboardingCoordinator::allSteps()
{
    // The order is the flow itself: upcomingStep() searches forward from the current step's index
    // in this list.
    static const QList<Step> steps{Step::signIn,  Step::aboutYou,    Step::waitlist,    Step::permissions,
                                   Step::gesture, Step::connections, Step::provisioning};
    return steps;
}

std::optional<Step> OnboardingCoordinator::resumableStep(const std::optional<QString> &named)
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

int OnboardingCoordinator::displayNumber(Step step)
{
    switch (step) {
    case Step::signIn:
        return 1;
    case Step::aboutYou:
    case Step::waitlist:
        return 2;
    case Step::permissions:
        return 3;
    case Step::gesture:
        return 4;
    case Step::connections:
    case Step::provisioning:
        break;
    }
    return 5;
}

std::optional<FunnelOnboardingStep> OnboardingCoordinator::funnelStep(Step step)
{
    switch (step) {
    case Step::signIn:
        return FunnelOnboardingStep::signIn;
    case Step::aboutYou:
        return FunnelOnboardingStep::aboutYou;
    case Step::waitlist:
        return std::nullopt;
    case Step::permissions:
        return FunnelOnboardingStep::permissions;
    case Step::gesture:
        return FunnelOnboardingStep::gesture;
    case Step::connections:
        return FunnelOnboardingStep::connections;
    case Step::provisioning:
        break;
    }
    return FunnelOnboardingStep::provisioning;
}

OnboardingCoordinator::OnboardingCoordinator(std::function<bool()> isSignedIn, QObject *parent)
    : OnboardingCoordinator(std::move(isSignedIn), Clock::shared(), parent)
{
}

OnboardingCoordinator::OnboardingCoordinator(std::function<bool()> isSignedIn, Clock &clock, QObject *parent)
    : QObject(parent)
    , m_isSignedIn(std::move(isSignedIn))
    , m_clock(clock)
{
}

OnboardingCoordinator::~OnboardingCoordinator()
{
    // Nothing waits here for the detached probe coroutine; it notices the cancelled token or the
    // emptied QPointer at its next check.
    m_lifetime.cancel();
}

bool OnboardingCoordinator::refusesWhileSignedOut(const char *move, std::optional<Step> target) const
{
    // An empty sign-in function counts as signed in. Finishing passes no target, which is unequal
    // to signIn, so the sign-in function is asked for it as well.
    if (target == Step::signIn || !m_isSignedIn || m_isSignedIn())
        return false;
    qCInfo(Log::app, "OnboardingCoordinator.%s: refused while signed out (at %s, to %s)", move,
           qUtf8Printable(rawValue(m_step)), target ? qUtf8Printable(rawValue(*target)) : "finished");
    return true;
}

void OnboardingCoordinator::setStep(Step step)
{
    // Equality is tested first, so repeating the current step while signed out logs no refusal.
    if (step == m_step || refusesWhileSignedOut("step", step))
        return;
    m_step = step;
    Q_EMIT stepChanged();
}

void OnboardingCoordinator::setVerbatimOnly(bool verbatimOnly)
{
    if (verbatimOnly == m_verbatimOnly)
        return;
    m_verbatimOnly = verbatimOnly;
    Q_EMIT verbatimOnlyChanged();
}

void OnboardingCoordinator::setPermissionsOnly(bool permissionsOnly)
{
    if (permissionsOnly == m_permissionsOnly)
        return;
    m_permissionsOnly = permissionsOnly;
    Q_EMIT permissionsOnlyChanged();
}

void OnboardingCoordinator::setCapacity(const std::optional<CapacitySnapshot> &capacity)
{
    if (capacity == m_capacity)
        return;
    m_capacity = capacity;
    Q_EMIT capacityChanged();
}

void OnboardingCoordinator::setFinished(bool finished)
{
    if (!finished || m_finished || refusesWhileSignedOut("finished", std::nullopt))
        return;
    m_finished = true;
    Q_EMIT finishedChanged();
}

void OnboardingCoordinator::setInstanceReady(bool ready)
{
    // An undecided value is unequal to both true and false, so a first answer of false is stored
    // and announced too.
    if (m_instanceReady == ready)
        return;
    m_instanceReady = ready;
    Q_EMIT instanceReadyChanged();
}

bool OnboardingCoordinator::isWaitlisted() const
{
    return m_capacity && m_capacity->standing == CapacitySnapshot::Standing::waitlisted;
}

bool OnboardingCoordinator::shouldSkip(Step step) const
{
    // The order of these tests is the precedence: this flag overrules everything below, so
    // advancing from permissions finishes the flow.
    if (m_permissionsOnly)
        return step != Step::permissions;
    // Any capacity shows this step, admitted as well as waitlisted; it has to be settled before
    // the waitlisted rule below, which would answer for it differently in a later edit.
    if (step == Step::waitlist)
        return !m_capacity;
    if (m_verbatimOnly && (step == Step::connections || step == Step::provisioning))
        return true;
    // While the account is queued, provisioning is skipped whatever the probes have answered.
    if (isWaitlisted())
        return step == Step::provisioning;
    // Both an undecided and a failed instance keep provisioning in the flow; only a running one
    // removes it.
    if (step == Step::provisioning)
        return m_instanceReady == true;
    return false;
}

std::optional<Step> OnboardingCoordinator::upcomingStep() const
{
    const QList<Step> &steps = allSteps();
    // From aboutYou (index 1) without a capacity, the scan starts at 2, passes over waitlist and
    // returns permissions. From provisioning (index 6) it starts at 7, the size of the list, and
    // finds nothing.
    for (qsizetype i = steps.indexOf(m_step) + 1; i < steps.size(); ++i) {
        if (!shouldSkip(steps[i]))
            return steps[i];
    }
    return std::nullopt;
}

void OnboardingCoordinator::advance()
{
    if (const std::optional<Step> next = upcomingStep())
        setStep(*next);
    else
        setFinished(true);
}

void OnboardingCoordinator::startReadinessProbes(InstanceProbe instance, std::chrono::milliseconds interval,
                                                 int maxAttempts)
{
    if (m_probesStarted)
        return;
    m_probesStarted = true;
    m_probing = true;
    detach(runProbes(QPointer<OnboardingCoordinator>(this), std::move(instance), interval, maxAttempts, &m_clock,
                     m_lifetime.token()),
           "OnboardingCoordinator.readinessProbes");
}

// Static, so the coroutine holds no `this` that could dangle: it reaches the coordinator through
// the QPointer and tests it again after the probe. The clock is a bare pointer and must outlive
// the loop.
QCoro::Task<void> OnboardingCoordinator::runProbes(QPointer<OnboardingCoordinator> self, InstanceProbe instance,
                                                   std::chrono::milliseconds interval, int maxAttempts, Clock *clock,
                                                   CancellationToken token)
{
    for (int attempt = 0; attempt < maxAttempts; ++attempt) {
        if (token.isCancelled() || !self)
            co_return;
        const std::optional<bool> answer = co_await instance();
        if (token.isCancelled() || !self)
            co_return;
        // Tests presence, not the value: false is a decision too and ends the loop just as true
        // does.
        if (answer) {
            self->setInstanceReady(*answer);
            self->m_probing = false;
            co_return;
        }
        // The wait follows the last undecided attempt as well: with 3 attempts and a 2 s interval,
        // probing() stays true for 6 s plus the time of the probes.
        co_await clock->sleep(interval, token);
    }
    // All attempts were undecided, so instanceReady stays empty.
    if (self && !token.isCancelled())
        self->m_probing = false;
}

} // namespace quillstead
