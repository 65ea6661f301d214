/*
 * Drives the wait for an instance to come up, as three detached coroutines that write into one
 * model and report through changed(). run() makes the first check, may ask for provisioning, and
 * then either leaves the screen, shows an error or hands over to poll(); tickElapsed() counts the
 * seconds alongside. What each answer means is decided by ProvisioningRules, and this code carries
 * the decision out. Each coroutine holds a QPointer and a cancellation token and must test both
 * after a wait before it touches the model, since the screen may have been hidden or destroyed
 * meanwhile.
 */
#include "app/Onboarding/ProvisioningModel.h"

#include "app/Onboarding/OnboardingScreenFlow.h"
#include "app/Services/Diagnostics/SupportLinks.h"
#include "core/Services/Async/Async.h"
#include "core/Services/Async/Clock.h"
#include "core/Services/Diagnostics/Logger.h"
#include "core/Services/Instance/ConnectionStore.h"

namespace quillstead {

namespace {

// Cancels before dropping the source, so that a coroutine holding its token learns that it must
// stop. The emptied optional also makes a second call harmless, and for m_poll it is what turns
// isPolling() false.
void cancel(std::optional<CancellationSource> &source)
{
    if (source)
        source->cancel();
    source.reset();
}

// Whole seconds, rounded down: 1999 ms gives 1. A clock set back behind `start` gives 0 instead of
// a negative age.
qint64 secondsSince(const QDateTime &start)
{
    return std::max<qint64>(0, start.msecsTo(Clock::shared().now()) / 1000);
}

} // namespace

ProvisioningModel::ProvisioningModel(OnboardingScreenFlow &flow, const InstanceClient &instance, QObject *parent)
    : QObject(parent)
    , m_flow(flow)
    , m_instance(instance)
    , m_startedAt(Clock::shared().now())
{
}

// The QPointers held by the coroutines turn null only in the QObject base destructor, which runs
// after this body. Until then the cancelled tokens are what keeps a resumed coroutine away from
// the model.
ProvisioningModel::~ProvisioningModel()
{
    disappear();
}

void ProvisioningModel::appear()
{
    startElapsed();
    startRun();
}

// Leaves the error, status text and active pill as they were; a later appear() shows them until
// the new run replaces them.
void ProvisioningModel::disappear()
{
    cancel(m_shown);
    cancel(m_poll);
    cancel(m_ticking);
}

// The ticking clock is not restarted: run() moves m_startedAt, and the next tick counts from
// there.
void ProvisioningModel::retry()
{
    startRun();
}

std::optional<QUrl> ProvisioningModel::supportMailURL(const std::optional<QString> &supportEmail) const
{
    return SupportLinks::setupHelpMailtoURL(supportEmail, ProvisioningCopy::windowTitle, m_error.value_or(QString()));
}

void ProvisioningModel::startRun()
{
    // The source is kept across retries, so one disappear() cancels every check started while the
    // screen was shown.
    if (!m_shown)
        m_shown.emplace();
    detach(run(QPointer<ProvisioningModel>(this), m_shown->token()), "ProvisioningModel.run");
}

void ProvisioningModel::startPolling()
{
    // Ends an earlier poll first, so that two loops do not both write the status. The attempt
    // count is local to poll(), so the new loop starts with its full allowance.
    cancel(m_poll);
    m_poll.emplace();
    detach(poll(QPointer<ProvisioningModel>(this), m_poll->token()), "ProvisioningModel.poll");
}

void ProvisioningModel::startElapsed()
{
    cancel(m_ticking);
    m_elapsed = 0;
    m_startedAt = Clock::shared().now();
    m_ticking.emplace();
    detach(tickElapsed(QPointer<ProvisioningModel>(this), m_ticking->token()), "ProvisioningModel.clock");
    Q_EMIT changed();
}

// An absent argument means "keep what is shown", not "clear it": a step with a text but no index
// changes the line and leaves the active pill where it was.
void ProvisioningModel::setStatus(const std::optional<QString> &text, std::optional<int> activeIdx)
{
    if (text)
        m_statusText = *text;
    if (activeIdx)
        m_activeIdx = *activeIdx;
    Q_EMIT changed();
}

void ProvisioningModel::fail(const QString &message, bool timedOut)
{
    m_error = message;
    m_timedOut = timedOut;
    Q_EMIT changed();
}

QCoro::Task<void> ProvisioningModel::run(QPointer<ProvisioningModel> self, CancellationToken token)
{
    // A QCoro task runs at once up to its first suspension, so `self` is still valid here without
    // a test. Clearing the old error first takes it off the screen before the new check is
    // answered.
    self->m_error.reset();
    self->m_timedOut = false;
    self->m_startedAt = Clock::shared().now();
    Q_EMIT self->changed();
    const InstanceClient &instance = self->m_instance;
    ProvisioningRules::FirstCheck check;
    try {
        const InstanceClient::InstanceState state = co_await instance.current(true, token);
        if (!self || token.isCancelled())
            co_return;
        check = ProvisioningRules::firstCheck(state);
        if (check.next == ProvisioningRules::FirstCheck::Next::advance) {
            // The host is stored before advancing, so that whatever the flow opens next can
            // already find it.
            self->m_flow.connections().setConnectionHost(state.connectionHost);
            qCInfo(Log::app, "provisioning: instance running at the first check → advancing");
            self->m_flow.advance();
            co_return;
        }
    } catch (...) {
        // A request that fails because the screen was hidden ends silently; an error is set only
        // while the attempt still counts.
        if (self && !token.isCancelled())
            self->fail(onboardingErrorText(std::current_exception()));
        co_return;
    }
    self->setStatus(check.statusText, check.activeIdx);
    // A waitlisted state without a snapshot has nothing to route with, so it falls through to
    // polling.
    if (check.next == ProvisioningRules::FirstCheck::Next::waitlist && check.snapshot) {
        qCInfo(Log::app, "provisioning: account waitlisted → waitlist step");
        self->m_flow.routeToWaitlist(*check.snapshot);
        co_return;
    }
    if (check.next == ProvisioningRules::FirstCheck::Next::provision) {
        try {
            const InstanceClient::ProvisionResponse answer = co_await instance.provision(token);
            if (!self || token.isCancelled())
                co_return;
            // The provision call can itself answer with a waitlist place; otherwise the answer is
            // not examined further and polling finds out how the instance gets on.
            if (const std::optional<CapacitySnapshot> snapshot = CapacitySnapshot::fromProvision(answer)) {
                qCInfo(Log::app, "provisioning: provision answered waitlisted → waitlist step");
                self->m_flow.routeToWaitlist(*snapshot);
                co_return;
            }
        } catch (...) {
            if (self && !token.isCancelled())
                self->fail(onboardingErrorText(std::current_exception()));
            co_return;
        }
    }
    self->startPolling();
}

QCoro::Task<void> ProvisioningModel::poll(QPointer<ProvisioningModel> self, CancellationToken token)
{
    const InstanceClient &instance = self->m_instance;
    // The loop sleeps before it asks, because run() has only just checked. The count goes up at
    // the bottom, so failed requests use up attempts too and an unreachable server cannot keep the
    // loop going forever.
    for (int attempts = 0;;) {
        co_await Clock::shared().sleep(ProvisioningRules::pollInterval, token);
        if (!self || token.isCancelled())
            co_return;
        try {
            const InstanceClient::InstanceState state = co_await instance.current(true, token);
            if (!self || token.isCancelled())
                co_return;
            const ProvisioningRules::PollStep step
                = ProvisioningRules::pollStep(state, secondsSince(self->m_startedAt));
            self->setStatus(step.statusText, step.activeIdx);
            switch (step.next) {
            case ProvisioningRules::PollStep::Next::keepPolling:
                break;
            case ProvisioningRules::PollStep::Next::advance:
                // Advances even without a host, but then leaves the stored one alone instead of
                // overwriting it with nothing.
                if (state.connectionHost)
                    self->m_flow.connections().setConnectionHost(state.connectionHost);
                qCInfo(Log::app, "provisioning: instance running → advancing");
                // Reset, not cancelled: the token belongs to this very coroutine, which is about
                // to return. It comes before the flow or the error is touched, so that anyone
                // reacting to those already sees isPolling() as false.
                self->m_poll.reset();
                self->m_flow.advance();
                co_return;
            case ProvisioningRules::PollStep::Next::fail:
                self->m_poll.reset();
                // Dereferencing is valid because pollStep supplies an error with every fail step,
                // using a general text when the server gave none.
                self->fail(*step.error);
                co_return;
            case ProvisioningRules::PollStep::Next::waitlist:
                self->m_poll.reset();
                if (step.snapshot)
                    self->m_flow.routeToWaitlist(*step.snapshot);
                co_return;
            }
        } catch (...) {
            if (!self || token.isCancelled())
                co_return;
            // A failed request is not shown; it only uses up an attempt.
        }
        if (++attempts >= ProvisioningRules::maxPollAttempts) {
            qCInfo(Log::app, "provisioning: no decision after %d polls → timed out", attempts);
            self->m_poll.reset();
            self->fail(ProvisioningCopy::timedOut, true);
            co_return;
        }
    }
}

QCoro::Task<void> ProvisioningModel::tickElapsed(QPointer<ProvisioningModel> self, CancellationToken token)
{
    for (;;) {
        // Named, not a temporary inside the condition: GCC 12 frees the awaiting frame too early there.
        QCoro::Task<bool> sleeping = Clock::shared().sleep(std::chrono::seconds(1), token);
        const bool slept = co_await std::move(sleeping);
        if (!slept || !self || token.isCancelled())
            co_return;
        // Computed afresh from m_startedAt instead of adding one, so late ticks do not add up to a
        // drift and a retry's new start is picked up.
        self->m_elapsed = secondsSince(self->m_startedAt);
        Q_EMIT self->changed();
    }
}

} // namespace quillstead
