/*
 * Hands out a one-at-a-time slot for model builds, keeps the model state beside the pipeline in
 * use, and runs a load in the background against a deadline. BackgroundPipeLoader::start()
 * launches two detached coroutines, one sleeping and one awaiting the load, and both report to the
 * ActivePipeStore as events. A load that finishes first cancels the sleep; a deadline that passes
 * first posts its event and leaves the load running.
 */
#include "app/Services/Voice/PipelineLoading.h"

#include "core/Services/Async/Async.h"
#include "core/Services/Async/Clock.h"
#include "platform/Speech/SpeechRuntime.h"

namespace quillstead {

NeuralEngineCompileQueue &NeuralEngineCompileQueue::shared()
{
    static NeuralEngineCompileQueue queue;
    return queue;
}

QCoro::Task<void> NeuralEngineCompileQueue::acquire()
{
    if (!m_compiling) {
        m_compiling = true;
        co_return;
    }
    // With A holding and B and C queued, A's release wakes B. A newcomer D arriving then still
    // finds m_compiling true and queues behind C.
    const Completion<bool> turn;
    m_waiters.push_back(turn);
    co_await turn.wait();
}

void NeuralEngineCompileQueue::release()
{
    if (!m_waiters.empty()) {
        const Completion<bool> next = m_waiters.front();
        m_waiters.pop_front();
        next.complete(true); // the slot passes on: m_compiling stays true
        return;
    }
    m_compiling = false;
}

ActivePipeStore::ActivePipeStore(TranscriptionComputePath fastPath, bool neuralEngineAvailable,
                                 bool neuralEngineEnabled)
{
    m_state.fastPath = fastPath;
    m_state.neuralEngine = !neuralEngineAvailable ? TranscriptionPathState::unsupported
        : !neuralEngineEnabled                    ? TranscriptionPathState::skipped
                                                  : TranscriptionPathState::loading;
}

bool ActivePipeStore::apply(const TranscriptionLoadEvent &event, std::shared_ptr<SpeechPipeline> adopting)
{
    // The state machine decides about adoption: when it refuses the event, the offered pipeline is
    // dropped.
    const bool adopt = m_state.apply(event);
    if (adopting && adopt)
        m_active = std::move(adopting);
    // Called after m_active is set, so a callback that reads active() sees the adopted pipeline.
    if (onStateChange)
        onStateChange(m_state);
    return adopt;
}

BackgroundPipeLoader::BackgroundPipeLoader(ActivePipeStore &store, Clock &clock, double softDeadlineSeconds, Load load)
    : m_store(store)
    , m_clock(clock)
    , m_softDeadline(softDeadlineSeconds)
    , m_load(std::move(load))
{
}

BackgroundPipeLoader::~BackgroundPipeLoader()
{
    cancel();
}

void BackgroundPipeLoader::start()
{
    if (m_started)
        return;
    m_started = true;
    m_loadCancel = std::make_unique<CancellationSource>();
    m_deadlineCancel = std::make_unique<CancellationSource>();
    const auto after = std::chrono::milliseconds(qint64(m_softDeadline * 1000));
    // weak_from_this() yields something only when a shared_ptr owns the loader; otherwise both
    // coroutines end without an event.
    detach(runDeadline(weak_from_this(), m_clock, after, m_deadlineCancel->token()), "BackgroundPipeLoader.deadline");
    detach(runLoad(weak_from_this(), m_load, m_loadCancel->token()), "BackgroundPipeLoader.load");
}

void BackgroundPipeLoader::cancel()
{
    if (m_loadCancel)
        m_loadCancel->cancel();
    if (m_deadlineCancel)
        m_deadlineCancel->cancel();
    m_loadCancel.reset();
    m_deadlineCancel.reset();
    m_started = false;
}

QCoro::Task<void> BackgroundPipeLoader::runDeadline(std::weak_ptr<BackgroundPipeLoader> self, Clock &clock,
                                                    std::chrono::milliseconds after, CancellationToken token)
{
    const bool elapsed = co_await clock.sleep(after, token);
    const auto loader = self.lock();
    if (!elapsed || token.isCancelled() || !loader)
        co_return;
    loader->m_store.apply({TranscriptionLoadEvent::Kind::neuralEngineTimedOut, {}});
}

QCoro::Task<void> BackgroundPipeLoader::runLoad(std::weak_ptr<BackgroundPipeLoader> self, Load load,
                                                CancellationToken token)
{
    if (self.expired())
        co_return;
    std::shared_ptr<SpeechPipeline> pipe;
    QString failure;
    try {
        // The load gets no token, so cancel() does not interrupt it; its result is discarded below
        // instead.
        pipe = co_await load();
    } catch (const std::exception &error) {
        failure = TranscriptionFailureText::shortText(error);
    }
    const auto loader = self.lock();
    if (token.isCancelled() || !loader)
        co_return;
    // Cancelled before the outcome is applied, so a timeout cannot follow it.
    if (loader->m_deadlineCancel)
        loader->m_deadlineCancel->cancel();
    // A null pipeline without an exception counts as a failure, with empty text.
    if (pipe)
        loader->m_store.apply({TranscriptionLoadEvent::Kind::neuralEngineReady, {}}, std::move(pipe));
    else
        loader->m_store.apply({TranscriptionLoadEvent::Kind::neuralEngineFailed, failure});
}

} // namespace quillstead
