/*
 * Lets several coroutines wait for one result, each until its own limit. value() either returns
 * the stored payload or files a waiter in the map and starts a timer coroutine for it. complete()
 * and timeOut() compete for that waiter, and whichever takes it out of the map under the lock
 * resumes it. A timed-out waiter gets nothing, but a result that comes later is still stored for
 * later calls.
 */
#include "app/Services/Dictation/ScreenContextReader.h"

#include "core/Services/Async/Async.h"
#include "core/Services/Async/Cancellation.h"
#include "core/Services/Async/Clock.h"
#include "core/Services/Async/Completion.h"

#include <utility>
#include <vector>

namespace quillstead {

struct ScreenContextHandle::Waiter
{
    Completion<std::optional<DictationScreenPayload>> done;
    CancellationSource timer;
};

std::shared_ptr<ScreenContextHandle> ScreenContextHandle::create(Clock &clock)
{
    // make_shared cannot reach the private constructor. A shared_ptr must own the object for
    // weak_from_this() in value() to work.
    return std::shared_ptr<ScreenContextHandle>(new ScreenContextHandle(clock));
}

ScreenContextHandle::ScreenContextHandle(Clock &clock)
    : m_clock(clock)
{
}

bool ScreenContextHandle::isFinished() const
{
    std::lock_guard lock(m_lock);
    return m_finished;
}

void ScreenContextHandle::complete(std::optional<DictationScreenPayload> payload)
{
    std::vector<std::shared_ptr<Waiter>> waiting;
    {
        std::lock_guard lock(m_lock);
        if (m_finished)
            return;
        m_finished = true;
        // Copied, as the same payload is handed to each waiter below.
        m_payload = payload;
        for (auto &[key, waiter] : m_waiters)
            waiting.push_back(std::move(waiter));
        m_waiters.clear();
    }
    // Resumed outside the lock: a waiter may wait again at once.
    for (const std::shared_ptr<Waiter> &waiter : waiting) {
        waiter->done.complete(payload);
        waiter->timer.cancel();
    }
}

void ScreenContextHandle::timeOut(int key)
{
    std::shared_ptr<Waiter> waiter;
    {
        std::lock_guard lock(m_lock);
        const auto found = m_waiters.find(key);
        if (found == m_waiters.end())
            return;
        waiter = std::move(found->second);
        m_waiters.erase(found);
    }
    waiter->done.complete(std::nullopt);
}

QCoro::Task<void> ScreenContextHandle::timeOutAfter(std::weak_ptr<ScreenContextHandle> handle, int key,
                                                    std::chrono::milliseconds limit, Clock &clock,
                                                    std::shared_ptr<Waiter> waiter)
{
    const CancellationToken token = waiter->timer.token();
    co_await clock.sleep(limit, token);
    if (token.isCancelled())
        co_return; // the result came first
    // A handle that is gone can no longer time the waiter out, so the timer resumes it directly;
    // otherwise value() would stay suspended.
    if (const std::shared_ptr<ScreenContextHandle> alive = handle.lock())
        alive->timeOut(key);
    else
        waiter->done.complete(std::nullopt);
}

QCoro::Task<std::optional<DictationScreenPayload>> ScreenContextHandle::value(std::chrono::milliseconds waitingAtMost)
{
    auto waiter = std::make_shared<Waiter>();
    int key = 0;
    std::optional<DictationScreenPayload> stored;
    bool finished = false;
    {
        // One lock covers the test and the registration; between two, complete() could empty the
        // map and leave this waiter to its timeout.
        std::lock_guard lock(m_lock);
        finished = m_finished;
        if (finished) {
            stored = m_payload;
        } else {
            key = m_nextWaiter++;
            m_waiters.emplace(key, waiter);
        }
    }
    if (finished)
        co_return stored;
    detach(timeOutAfter(weak_from_this(), key, waitingAtMost, m_clock, waiter), "ScreenContextHandle.timeOut");
    std::optional<DictationScreenPayload> payload = co_await waiter->done.wait();
    co_return payload;
}

} // namespace quillstead
