#pragma once

#include "core/Services/Async/Completion.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <utility>
#include <vector>

namespace quillstead {

// One run at a time: a call during a run makes exactly one more run follow it, however many calls
// came, so the latest change never waits for another trigger. With run() such a call returns at once;
// with runJoined() it returns when the run it joined, the extra pass included, has ended. Main thread.
class CoalescingRun
{
public:
    bool isRunning() const { return m_running; }

    // `once` must not throw; if it does, the run ends and the error reaches this caller.
    QCoro::Task<void> run(std::function<QCoro::Task<void>()> once)
    {
        if (m_running) {
            m_again = true;
            co_return;
        }
        co_await loop(std::move(once));
    }

    QCoro::Task<void> runJoined(std::function<QCoro::Task<void>()> once)
    {
        if (m_running) {
            m_again = true;
            const Completion<bool> ended;
            m_joined.push_back(ended);
            co_await ended.wait();
            co_return;
        }
        co_await loop(std::move(once));
    }

private:
    QCoro::Task<void> loop(std::function<QCoro::Task<void>()> once)
    {
        m_running = true;
        try {
            do {
                m_again = false;
                co_await once();
            } while (m_again);
        } catch (...) {
            finish();
            throw;
        }
        finish();
    }

    void finish()
    {
        m_running = false;
        for (const Completion<bool> &joined : std::exchange(m_joined, {}))
            joined.complete(true);
    }

    bool m_running = false;
    bool m_again = false;
    std::vector<Completion<bool>> m_joined;
};

} // namespace quillstead
