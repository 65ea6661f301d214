#pragma once

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>
#include <QFuture>
#include <QPromise>

#include <memory>
#include <mutex>

namespace quillstead {

// A result delivered exactly once, from any thread, to whoever awaits wait(). The first
// complete() wins and later ones return false, which is what races between an operation,
// its timer and its cancellation need. The awaiting coroutine resumes on its own thread.
template <typename T>
class Completion
{
public:
    Completion()
        : m_state(std::make_shared<State>())
    {
        m_state->promise.start();
    }

    bool complete(T value) const
    {
        std::lock_guard lock(m_state->mutex);
        if (m_state->done)
            return false;
        m_state->done = true;
        m_state->promise.addResult(std::move(value));
        m_state->promise.finish();
        return true;
    }

    bool isCompleted() const
    {
        std::lock_guard lock(m_state->mutex);
        return m_state->done;
    }

    QCoro::Task<T> wait() const
    {
        auto state = m_state; // keeps the promise alive while awaited
        const QFuture<T> future = state->promise.future();
        co_return co_await future;
    }

private:
    struct State
    {
        std::mutex mutex;
        bool done = false;
        QPromise<T> promise;
    };
    std::shared_ptr<State> m_state;
};

} // namespace quillstead
