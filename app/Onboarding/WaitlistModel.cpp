/*
 * Runs the waitlist screen while it is shown, through three coroutines started together and
 * stopped by one cancellation source. One polls the instance state and passes the result to the
 * flow; the other two only move a stored time forward and signal a redraw. The capacity snapshot
 * lives in the flow, so the getters read it from there and combine it with the stored times. Each
 * coroutine holds a guarded pointer and checks it again after a wait, as the model may be gone by
 * then.
 */
#include "app/Onboarding/WaitlistModel.h"

#include "app/Onboarding/OnboardingScreenFlow.h"
#include "app/Services/Onboarding/CoordinatorKeys.h"
#include "core/Services/Async/Async.h"
#include "core/Services/Async/Clock.h"
#include "core/Services/Config/Defaults.h"
#include "core/Services/Diagnostics/Logger.h"
#include "core/Services/Instance/ConnectionStore.h"
#include "core/Services/Instance/InstanceClient.h"

namespace quillstead {

// The pill's time is copied from the rail's, so m_railNow must stay declared before m_pillNow:
// members are initialised in declaration order.
WaitlistModel::WaitlistModel(OnboardingScreenFlow &flow, const InstanceClient &instance, QObject *parent)
    : QObject(parent)
    , m_flow(flow)
    , m_instance(instance)
    , m_railNow(Clock::shared().now())
    , m_pillNow(m_railNow)
{
}

WaitlistModel::~WaitlistModel()
{
    disappear();
}

std::optional<CapacitySnapshot> WaitlistModel::capacity() const
{
    return m_flow.capacity();
}

bool WaitlistModel::admitted() const
{
    return WaitlistRules::isAdmitted(m_flow.capacity());
}

QString WaitlistModel::railLabel() const
{
    // Uses the time of the last redraw, not the clock, so the text holds still between ticks.
    return WaitlistRules::updatedLabel(m_lastChecked, m_checking, m_railNow);
}

std::optional<QString> WaitlistModel::claimWindowText() const
{
    const std::optional<CapacitySnapshot> snapshot = m_flow.capacity();
    return CapacitySnapshot::claimWindowHeadline(snapshot ? snapshot->admitExpiresAt : std::nullopt, m_pillNow);
}

int WaitlistModel::stepCount() const
{
    return m_flow.stepCount();
}

void WaitlistModel::appear()
{
    // A second call while shown does nothing; otherwise two sets of loops would run side by side.
    if (m_shown)
        return;
    // Each showing gets its own source, so loops left from an earlier showing stay cancelled.
    m_shown.emplace();
    m_railNow = m_pillNow = Clock::shared().now();
    const QPointer<WaitlistModel> self(this);
    detach(pollLoop(self, m_shown->token()), "WaitlistModel.poll");
    detach(redrawEvery(self, WaitlistRules::railInterval, &WaitlistModel::m_railNow, m_shown->token()),
           "WaitlistModel.rail");
    detach(redrawEvery(self, WaitlistRules::pillInterval, &WaitlistModel::m_pillNow, m_shown->token()),
           "WaitlistModel.pill");
}

void WaitlistModel::disappear()
{
    // Cancel before dropping the source: the coroutines keep their own tokens and learn from them
    // that they must end.
    if (m_shown)
        m_shown->cancel();
    m_shown.reset();
}

void WaitlistModel::useDictationWhileWaiting()
{
    m_flow.noteCapacity(m_flow.capacity());
    // An account that has already finished onboarding skips the dictation-only path: the choice is
    // stored first, then onboarding completes.
    if (m_flow.didCompleteOnboarding()) {
        qCInfo(Log::app, "waitlist: dictation while waiting for an onboarded account → main window");
        m_flow.defaults().set(CoordinatorKeys::skipAssistantSetup, true);
        m_flow.completeOnboarding();
        return;
    }
    m_flow.continueOnDictationOnlyPath();
}

void WaitlistModel::claimSpot()
{
    // Undoes the skip that useDictationWhileWaiting may have stored, before the flow moves on.
    m_flow.defaults().remove(CoordinatorKeys::skipAssistantSetup);
    m_flow.setVerbatimOnly(false);
    m_flow.advance();
}

QCoro::Task<void> WaitlistModel::pollLoop(QPointer<WaitlistModel> self, CancellationToken token)
{
    while (self && !token.isCancelled()) {
        co_await pollOnce(self, token);
        if (!self || token.isCancelled())
            co_return;
        co_await Clock::shared().sleep(WaitlistRules::pollInterval, token);
    }
}

QCoro::Task<void> WaitlistModel::pollOnce(QPointer<WaitlistModel> self, CancellationToken token)
{
    // Relies on pollLoop having just checked self; nothing suspends between that check and this
    // line.
    self->m_checking = true;
    Q_EMIT self->changed();
    const InstanceClient &instance = self->m_instance;
    std::optional<InstanceClient::InstanceState> state;
    try {
        state = co_await instance.current(false, token);
    } catch (...) {
        // A failed check is silent: the snapshot and the rail's last check stay.
    }
    // A result that arrives after the screen was hidden or destroyed is dropped before the flow is
    // changed.
    if (!self || token.isCancelled())
        co_return;
    if (!state) {
        self->m_checking = false;
        Q_EMIT self->changed();
        co_return;
    }
    self->m_lastChecked = Clock::shared().now();
    OnboardingScreenFlow &flow = self->m_flow;
    // A snapshot means the account still belongs on this screen; without one, the code below
    // clears the capacity and leaves the step.
    if (const std::optional<CapacitySnapshot> snapshot = CapacitySnapshot::fromState(*state)) {
        flow.setCapacity(snapshot);
        flow.noteCapacity(snapshot);
        self->m_checking = false;
        Q_EMIT self->changed();
        co_return;
    }
    qCInfo(Log::app, "waitlist: account no longer queued (%s) → moving on", qUtf8Printable(state->statusRaw));
    flow.setCapacity(std::nullopt);
    flow.noteCapacity(std::nullopt);
    // The host is stored before advancing, and only for a running instance that reports one.
    if (state->status == InstanceClient::InstanceStatus::running && state->connectionHost)
        flow.connections().setConnectionHost(state->connectionHost);
    self->m_checking = false;
    // Moving on may replace the screen and destroy this model: nothing of it is touched afterwards.
    flow.advance();
}

QCoro::Task<void> WaitlistModel::redrawEvery(QPointer<WaitlistModel> self, std::chrono::seconds interval,
                                             QDateTime WaitlistModel::*stamp, CancellationToken token)
{
    // Sleeps first because appear has just set both times; a sleep that returns false ends the
    // loop.
    for (;;) {
        // Named, not a temporary inside the condition: GCC 12 frees the awaiting frame too early there.
        QCoro::Task<bool> sleeping = Clock::shared().sleep(interval, token);
        const bool slept = co_await std::move(sleeping);
        if (!slept || !self || token.isCancelled())
            co_return;
        (*self).*stamp = Clock::shared().now();
        Q_EMIT self->changed();
    }
}

} // namespace quillstead
