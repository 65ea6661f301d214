#pragma once

#include <QByteArray>

#include <csignal>
#include <sys/types.h>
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
    ~StoppedXServer() { resume(); }
    StoppedXServer(const StoppedXServer &) = delete;
    StoppedXServer &operator=(const StoppedXServer &) = delete;

    bool isStopped() const { return m_stopped; }
    void resume()
    {
        if (std::exchange(m_stopped, false))
            ::kill(m_pid, SIGCONT);
    }

private:
    pid_t m_pid;
    bool m_stopped = false;
};

} // namespace quillstead::test
