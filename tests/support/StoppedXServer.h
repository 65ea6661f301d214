#pragma once

#include <QByteArray>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <mutex>
#include <sys/types.h>
#include <thread>
#include <utility>

namespace quillstead::test {

// Stops the private virtual X server (scripts/keys-xvfb names its process) until resume() or the
// end of the scope: a display that answers nothing for a while, as a stalled server does.
class StoppedXServer
{
public:
    static pid_t serverPid() { return pid_t(qEnvironmentVariableIntValue("QUILLSTEAD_XVFB_PID")); }

    StoppedXServer()
        : m_pid(serverPid())
    {
        m_stopped = m_pid > 0 && ::kill(m_pid, SIGSTOP) == 0;
    }
    ~StoppedXServer()
    {
        resume();
        stopLetGo();
    }
    StoppedXServer(const StoppedXServer &) = delete;
    StoppedXServer &operator=(const StoppedXServer &) = delete;

    bool isStopped() const { return m_stopped; }
    void resume()
    {
        stopLetGo();
        std::lock_guard lock(m_mutex);
        if (std::exchange(m_stopped, false))
            ::kill(m_pid, SIGCONT);
    }

    // A call that waits on the stopped display waits until it runs again, so such a call is seen
    // without a clock: if the test thread is still held after `after` (far longer than any loaded
    // machine needs for calls that do not wait), the display is let run and waitedOn() says so.
    void letGoAfter(std::chrono::seconds after)
    {
        m_letGo = std::thread([this, after] {
            std::unique_lock lock(m_mutex);
            if (m_wake.wait_for(lock, after, [this] { return m_cancelLetGo; }))
                return;
            m_waitedOn = true;
            if (std::exchange(m_stopped, false))
                ::kill(m_pid, SIGCONT);
        });
    }
    // True when the display had to be let run for the test thread to go on.
    bool waitedOn()
    {
        stopLetGo();
        return m_waitedOn;
    }

private:
    void stopLetGo()
    {
        if (!m_letGo.joinable())
            return;
        {
            std::lock_guard lock(m_mutex);
            m_cancelLetGo = true;
        }
        m_wake.notify_all();
        m_letGo.join();
    }

    pid_t m_pid;
    bool m_stopped = false;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::thread m_letGo;
    bool m_cancelLetGo = false;
    bool m_waitedOn = false;
};

} // namespace quillstead::test
