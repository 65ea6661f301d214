/*
 * Follows one gather run with detached coroutines and keeps the user's reviews on top of every
 * copy the backend returns. Starting or attaching first replaces the cancellation source, so an
 * older poll stops at its next check, and then leads into the same poll loop, which publishes each
 * fetched run. Reviews take the opposite way: they change the run on screen at once, are sent
 * afterwards, and are rolled back if refused. The list of reviews ties the two together:
 * publishing replays it, a refusal takes one entry out, and the final analytics count what is
 * left.
 */
#include "app/Main/GettingToKnowYou/ContextGatherViewModel.h"

#include "core/Services/Async/Async.h"
#include "core/Services/Async/Clock.h"
#include "core/Services/Config/Defaults.h"
#include "core/Services/Memory/LearnedMemoryClient.h"

#include <algorithm>
#include <utility>

namespace quillstead {

namespace {

// Awaits the edit and drops its result, so that the function fits the void task the call table
// expects. A failure still throws through to the caller.
QCoro::Task<void> editFactIgnoringAnswer(QString factId, QString text)
{
    co_await LearnedMemoryClient::editFact(std::move(factId), std::move(text));
}

std::optional<QString> factIdOf(const GatherRun &run, const QString &key)
{
    // A key that is not in the run and a fact that has no id both give none.
    const auto found
        = std::find_if(run.facts.cbegin(), run.facts.cend(), [&](const GatherFact &fact) { return fact.key == key; });
    return found == run.facts.cend() ? std::nullopt : found->factId;
}

// The request a review makes; none when it has no fact id to address.
std::optional<QCoro::Task<void>> requestFor(const ContextGatherViewModel::Calls &calls, const GatherReview &review,
                                            const GatherRun &run)
{
    // Forgetting everything is addressed by the run and names no fact, so it must be handled
    // before the fact lookup, which would otherwise end in no request.
    if (review.kind == GatherReview::Case::forgetAll)
        return calls.forget(run.runId);
    const std::optional<QString> factId = factIdOf(run, review.key);
    if (!factId)
        return std::nullopt;
    switch (review.kind) {
    case GatherReview::Case::confirm:
        return calls.confirm(*factId);
    case GatherReview::Case::edit:
        // The text the screen shows: the reducer stored it trimmed.
        return calls.editFact(*factId, review.text.trimmed());
    case GatherReview::Case::remove:
        return calls.deleteFact(*factId);
    case GatherReview::Case::forgetAll:
        break;
    }
    return std::nullopt;
}

} // namespace

ContextGatherViewModel::Calls ContextGatherViewModel::Calls::live()
{
    Calls calls;
    calls.start = &ContextGatherClient::start;
    calls.fetch = &ContextGatherClient::fetch;
    calls.confirm = &ContextGatherClient::confirm;
    calls.editFact = &editFactIgnoringAnswer;
    calls.deleteFact = &LearnedMemoryClient::deleteFact;
    calls.forget = &ContextGatherClient::forget;
    return calls;
}

ContextGatherViewModel::ContextGatherViewModel(QObject *parent)
    : ContextGatherViewModel(Dependencies(), parent)
{
}

ContextGatherViewModel::ContextGatherViewModel(Dependencies dependencies, QObject *parent)
    : QObject(parent)
    , m_deps(std::move(dependencies))
{
    // Whatever the caller left unset is filled in here, so the rest of the class uses these
    // without checking. A test can set just the one it replaces.
    if (!m_deps.clock)
        m_deps.clock = &Clock::shared();
    if (!m_deps.defaults)
        m_deps.defaults = &Defaults::shared();
    if (!m_deps.capture)
        m_deps.capture = ContextGatherAnalytics::liveCapture();
}

ContextGatherViewModel::~ContextGatherViewModel()
{
    // Wakes a poll from its wait; finding the model gone, it fetches nothing more.
    if (m_pollTask)
        m_pollTask->cancel();
}

void ContextGatherViewModel::cancelPoll()
{
    if (!m_pollTask)
        return;
    m_pollTask->cancel();
    m_pollTask.reset();
}

CancellationToken ContextGatherViewModel::replacePollTask()
{
    // The old source is cancelled before emplace() destroys it, because the running coroutine
    // still holds its token and learns only from that to stop.
    if (m_pollTask)
        m_pollTask->cancel();
    m_pollTask.emplace();
    return m_pollTask->token();
}

std::optional<qint64> ContextGatherViewModel::elapsedSeconds() const
{
    if (!m_startedAt)
        return std::nullopt;
    return m_startedAt->secsTo(m_deps.clock->now());
}

void ContextGatherViewModel::start(GatherTrigger trigger, std::optional<bool> enabled)
{
    // Taken before the request goes out, so the elapsed time includes the wait for the backend's
    // first answer.
    m_startedAt = m_deps.clock->now();
    const CancellationToken token = replacePollTask();
    // The coroutine is static and gets copies and a QPointer, since it can still be suspended when
    // the model is gone.
    detach(runStart(QPointer<ContextGatherViewModel>(this), m_deps.calls, m_deps.clock, token, trigger, enabled),
           "ContextGatherViewModel.start");
}

void ContextGatherViewModel::attach(const QString &runId)
{
    // A poll that ended by itself leaves its source in place, so attaching again to a finished run
    // fetches nothing. After cancelPoll() the source is gone and the run is followed anew.
    if (m_pollTask && m_run && m_run->runId == runId)
        return;
    const CancellationToken token = replacePollTask();
    detach(pollLoop(QPointer<ContextGatherViewModel>(this), m_deps.calls, m_deps.clock, token, runId, true),
           "ContextGatherViewModel.attach");
}

void ContextGatherViewModel::publish(GatherRun fetched)
{
    // A fetched copy can be older than a review still on its way. If the user confirms a fact and
    // the next poll still returns it unconfirmed, replaying the reviews in order keeps the screen
    // from jumping back.
    for (const GatherReview &review : std::as_const(m_reviews))
        fetched = ContextGatherReducer::apply(review, fetched).run;
    m_run = std::move(fetched);
    Q_EMIT changed();
    ContextGatherAnalytics::completedOnce(*m_run, *m_deps.defaults, m_deps.capture);
}

void ContextGatherViewModel::setFailedToLoad(bool failed)
{
    // Only a real change is signalled, so a row of failed polls doesn't redraw the view every 1.5
    // s.
    if (m_failedToLoad == failed)
        return;
    m_failedToLoad = failed;
    Q_EMIT changed();
}

QCoro::Task<void> ContextGatherViewModel::runStart(QPointer<ContextGatherViewModel> self, Calls calls, Clock *clock,
                                                   CancellationToken token, GatherTrigger trigger,
                                                   std::optional<bool> enabled)
{
    std::optional<GatherStartEnvelope> started;
    try {
        GatherStartEnvelope answer = co_await calls.start(trigger, enabled);
        started = std::move(answer);
    } catch (...) {
        // The kind does not matter here: the screen offers its could-not-start notice.
    }
    // The model may be destroyed, or another run started, during any co_await; this check has to
    // come before `self` is used again.
    if (!self || token.isCancelled())
        co_return;
    if (!started) {
        self->setFailedToLoad(true);
        co_return;
    }
    if (!started->run)
        co_return;
    const QString runId = started->run->runId;
    self->publish(*started->run);
    // The start's answer has just been published, so the loop waits one interval before its first
    // fetch.
    co_await pollLoop(self, std::move(calls), clock, token, runId, false);
}

QCoro::Task<void> ContextGatherViewModel::pollLoop(QPointer<ContextGatherViewModel> self, Calls calls, Clock *clock,
                                                   CancellationToken token, QString runId, bool fetchFirst)
{
    // Only the first round can skip the wait. From then on each fetch, failed or not, is followed
    // by a full interval.
    bool wait = !fetchFirst;
    while (self && !token.isCancelled()) {
        if (wait) {
            // The loop ends here once the run on screen is no longer live. With no run yet it goes
            // on, so a first fetch that failed is tried again.
            if (self->m_run && !GatherRules::isLive(*self->m_run))
                co_return;
            co_await clock->sleep(pollInterval, token);
        }
        wait = true;
        if (!self || token.isCancelled())
            co_return;
        std::optional<GatherEnvelope> fetched;
        try {
            GatherEnvelope answer = co_await calls.fetch(runId);
            fetched = std::move(answer);
        } catch (...) {
            // Dropped: a run on screen stays; without one the screen says it failed to load.
        }
        if (!self || token.isCancelled())
            co_return;
        if (fetched) {
            if (fetched->run)
                self->publish(*fetched->run);
            // Any answer clears the failure, even one that carries no run.
            self->setFailedToLoad(false);
        } else if (!self->m_run) {
            self->setFailedToLoad(true);
        }
    }
}

void ContextGatherViewModel::review(const GatherReview &review)
{
    if (!m_run)
        return;
    // The copy from before the review serves twice: it is where the fact's id is looked up for the
    // request, and it is what a rollback compares with.
    const GatherRun before = *m_run;
    ContextGatherReducer::Applied applied = ContextGatherReducer::apply(review, before);
    if (!applied.changed)
        return;
    m_run = applied.run;
    m_reviews.append(review);
    m_reviewError.reset();
    Q_EMIT changed();
    detach(sendReview(QPointer<ContextGatherViewModel>(this), m_deps.calls, review, before, std::move(applied.run)),
           "ContextGatherViewModel.review");
}

QCoro::Task<void> ContextGatherViewModel::sendReview(QPointer<ContextGatherViewModel> self, Calls calls,
                                                     GatherReview review, GatherRun before, GatherRun after)
{
    // The failure is only noted in the handler and dealt with after it. A review without a fact id
    // makes no request and does not count as refused, so it stays applied.
    bool refused = false;
    try {
        // An id the client refuses throws here, before any request: refused like a failed one.
        std::optional<QCoro::Task<void>> request = requestFor(calls, review, before);
        if (request)
            co_await std::move(*request);
    } catch (...) {
        refused = true;
    }
    if (refused && self)
        self->reviewRefused(review, before, after);
}

void ContextGatherViewModel::reviewRefused(const GatherReview &review, const GatherRun &before, const GatherRun &after)
{
    // Searched from the newest back, and only one entry is removed: an equal review made earlier
    // may have been accepted and must stay.
    for (qsizetype i = m_reviews.size() - 1; i >= 0; --i) {
        if (m_reviews[i] == review) {
            m_reviews.removeAt(i);
            break;
        }
    }
    // The run may have been fetched again or reviewed further since. The rollback therefore works
    // on the current run, with both copies to show what this review changed, and does not simply
    // put the old copy back.
    if (m_run)
        m_run = ContextGatherReducer::rollback(*m_run, before, after);
    m_reviewError = reviewFailureMessage;
    m_reviewErrorKey = review.key;
    Q_EMIT changed();
}

void ContextGatherViewModel::finishReview()
{
    // The flag is set only after the run proves to be done, so a call that comes too early does
    // not use up the single report.
    if (m_reviewedReported || !m_run)
        return;
    if (gatherRunStatus(m_run->statusRaw) != GatherRunStatus::done)
        return;
    m_reviewedReported = true;
    // Refused reviews have already left the list, so they are not counted; one still being sent
    // is.
    const GatherReviewTally tally = ContextGatherReducer::tally(m_reviews);
    m_deps.capture(QStringLiteral("context_gather_reviewed"),
                   AnalyticsProperties{{QStringLiteral("trigger"), ContextGatherAnalytics::reportedTrigger(*m_run)},
                                       {QStringLiteral("fact_count"), qint64(m_run->facts.size())},
                                       {QStringLiteral("facts_confirmed"), tally.confirmed},
                                       {QStringLiteral("facts_edited"), tally.edited},
                                       {QStringLiteral("facts_removed"), tally.removed},
                                       {QStringLiteral("forgot_all"), tally.forgotAll}});
}

} // namespace quillstead
