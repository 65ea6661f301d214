#pragma once

#include "app/Services/Voice/TranscriptionModel.h"
#include "core/Services/Async/Cancellation.h"
#include "core/Services/Async/Completion.h"

#include <QCoro/QCoroTask>

#include <deque>
#include <functional>
#include <memory>
#include <optional>

namespace quillstead {

class Clock;
class SpeechPipeline;

// A first-in, first-out hand-off lock for heavy model builds: one holder at a time, and a release
// hands the slot straight to the oldest waiter so no newcomer overtakes it. Main thread. Waiting is
// not cancellable.
class NeuralEngineCompileQueue
{
public:
    static NeuralEngineCompileQueue &shared();

    QCoro::Task<void> acquire();
    void release();
    bool isCompiling() const { return m_compiling; }

    // Holds the slot for the body; releases it also when the body throws.
    template <typename T>
    QCoro::Task<T> run(std::function<QCoro::Task<T>()> body)
    {
        co_await acquire();
        try {
            if constexpr (std::is_void_v<T>) {
                co_await body();
                release();
            } else {
                T value = co_await body();
                release();
                co_return value;
            }
        } catch (...) {
            release();
            throw;
        }
    }

private:
    bool m_compiling = false;
    std::deque<Completion<bool>> m_waiters;
};

// The state of the current model choice and the pipeline in use. Main thread.
class ActivePipeStore
{
public:
    ActivePipeStore(TranscriptionComputePath fastPath, bool neuralEngineAvailable, bool neuralEngineEnabled);

    const TranscriptionModelState &state() const { return m_state; }
    const std::shared_ptr<SpeechPipeline> &active() const { return m_active; }
    // Applies the event; an adopted pipeline becomes the active one; the callback runs every time.
    bool apply(const TranscriptionLoadEvent &event, std::shared_ptr<SpeechPipeline> adopting = nullptr);

    std::function<void(const TranscriptionModelState &)> onStateChange;

private:
    TranscriptionModelState m_state;
    std::shared_ptr<SpeechPipeline> m_active;
};

// The background Neural Engine load with a soft deadline that marks it timed out without stopping it.
class BackgroundPipeLoader : public std::enable_shared_from_this<BackgroundPipeLoader>
{
public:
    using Load = std::function<QCoro::Task<std::shared_ptr<SpeechPipeline>>()>;

    BackgroundPipeLoader(ActivePipeStore &store, Clock &clock, double softDeadlineSeconds, Load load);
    ~BackgroundPipeLoader();

    // Once; a second start does nothing until cancel().
    void start();
    void cancel();
    bool started() const { return m_started; }

private:
    static QCoro::Task<void> runDeadline(std::weak_ptr<BackgroundPipeLoader> self, Clock &clock,
                                         std::chrono::milliseconds after, CancellationToken token);
    static QCoro::Task<void> runLoad(std::weak_ptr<BackgroundPipeLoader> self, Load load, CancellationToken token);

    ActivePipeStore &m_store;
    Clock &m_clock;
    double m_softDeadline;
    Load m_load;
    bool m_started = false;
    std::unique_ptr<CancellationSource> m_loadCancel;
    std::unique_ptr<CancellationSource> m_deadlineCancel;
};

} // namespace quillstead
