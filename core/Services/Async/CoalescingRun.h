#pragma once

#include <QCoro/QCoroTask>

#include <functional>

namespace quillstead {

// One run at a time: a call during a run returns at once and makes exactly one more run follow it,
// however many calls came, so the latest change never waits for another trigger. Main thread.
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
        m_running = true;
        try {
            do {
                m_again = false;
                co_await once();
            } while (m_again);
        } catch (...) {
            m_running = false;
            throw;
        }
        m_running = false;
    }

private:
    bool m_running = false;
    bool m_again = false;
};

} // namespace quillstead
