#pragma once

// Reads the window the user dictates into (its title, its visible text, whom it writes to) while
// the words are spoken, for the clean-up request. A read starts with the dictation and runs on
// workers; at the end the caller waits a short, fixed time for it and goes on without it when late.

#include "core/Services/Dictation/DictationCleanupWire.h"

#include <QCoro/QCoroTask>

#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

namespace quillstead {

class Clock;

// The result of one started read, awaited by any number of callers, each with a limit of its own.
// A read that outlives every waiter still delivers here; a later waiter then gets it at once.
class ScreenContextHandle : public std::enable_shared_from_this<ScreenContextHandle>
{
public:
    // Limits run on `clock`, which outlives every wait.
    static std::shared_ptr<ScreenContextHandle> create(Clock &clock);

    // The payload once the read finished; nothing when it yielded nothing or is still running after
    // `waitingAtMost`. GUI thread (any thread with an event loop).
    QCoro::Task<std::optional<DictationScreenPayload>> value(std::chrono::milliseconds waitingAtMost);
    // The read's result; only the first call counts. Any thread.
    void complete(std::optional<DictationScreenPayload> payload);
    bool isFinished() const;

private:
    explicit ScreenContextHandle(Clock &clock);
    struct Waiter;
    static QCoro::Task<void> timeOutAfter(std::weak_ptr<ScreenContextHandle> handle, int key,
                                          std::chrono::milliseconds limit, Clock &clock,
                                          std::shared_ptr<Waiter> waiter);
    void timeOut(int key);

    Clock &m_clock;
    mutable std::mutex m_lock;
    bool m_finished = false;
    std::optional<DictationScreenPayload> m_payload;
    std::map<int, std::shared_ptr<Waiter>> m_waiters;
    int m_nextWaiter = 0;
};

class ScreenContextReader
{
public:
    virtual ~ScreenContextReader() = default;

    // Starts reading the front application's window and returns at once (GUI thread). Nothing when
    // `enabled` is off, nothing is in front, or the front application is ours or a password store.
    virtual std::shared_ptr<ScreenContextHandle> start(bool enabled) = 0;

    // How long a dictation's end waits for the read.
    static constexpr std::chrono::milliseconds endOfDictationWait{150};
};

// Reads nothing: every start answers nothing.
class NullScreenContextReader final : public ScreenContextReader
{
public:
    std::shared_ptr<ScreenContextHandle> start(bool) override { return nullptr; }
};

} // namespace quillstead
