#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

namespace quillstead {

namespace detail {
struct CancellationState;
}

// Keeps a cancellation callback registered; unregisters when destroyed or reset.
class CancellationRegistration
{
public:
    CancellationRegistration() = default;
    CancellationRegistration(std::weak_ptr<detail::CancellationState> state, int id);
    CancellationRegistration(CancellationRegistration &&other) noexcept;
    CancellationRegistration &operator=(CancellationRegistration &&other) noexcept;
    CancellationRegistration(const CancellationRegistration &) = delete;
    CancellationRegistration &operator=(const CancellationRegistration &) = delete;
    ~CancellationRegistration();

    void reset();

private:
    std::weak_ptr<detail::CancellationState> m_state;
    int m_id = 0;
};

// The observing side of a cancellation. QCoro cannot cancel a coroutine, so awaited operations
// check the token after every co_await and register a callback that aborts their reply or timer.
// A default-constructed token is never cancelled.
class CancellationToken
{
public:
    CancellationToken() = default;

    bool isCancelled() const;
    bool canBeCancelled() const { return static_cast<bool>(m_state); }
    // Runs fn once on cancellation, on the cancelling thread; at once when already cancelled.
    [[nodiscard]] CancellationRegistration onCancelled(std::function<void()> fn) const;

private:
    friend class CancellationSource;
    explicit CancellationToken(std::shared_ptr<detail::CancellationState> state);
    std::shared_ptr<detail::CancellationState> m_state;
};

// The owning side: whoever may cancel holds the source and hands tokens out.
class CancellationSource
{
public:
    CancellationSource();
    CancellationToken token() const;
    // Idempotent; callbacks run once, outside the state's lock.
    void cancel();
    bool isCancelled() const;

private:
    std::shared_ptr<detail::CancellationState> m_state;
};

// Thrown by awaited operations that stop because their token was cancelled.
struct OperationCancelled : std::exception
{
    const char *what() const noexcept override { return "operation cancelled"; }
};

namespace detail {
struct CancellationState
{
    std::mutex mutex;
    // Written under the mutex; read without it, since streams check it for every event.
    std::atomic<bool> cancelled{false};
    int nextId = 1;
    std::map<int, std::function<void()>> callbacks;
};
} // namespace detail

} // namespace quillstead
