/*
 * Carries a one-time cancel signal from a source to its tokens through one shared state that holds
 * a flag, a mutex and numbered callbacks. Registering and cancelling both take the mutex, so a
 * callback is either stored before the flag is set and run by cancel(), or finds the flag set and
 * runs at once. Registrations hold the state weakly and so do not keep it alive.
 */
#include "core/Services/Async/Cancellation.h"

#include <utility>
#include <vector>

namespace quillstead {

CancellationRegistration::CancellationRegistration(std::weak_ptr<detail::CancellationState> state, int id)
    : m_state(std::move(state))
    , m_id(id)
{
}

CancellationRegistration::CancellationRegistration(CancellationRegistration &&other) noexcept
    : m_state(std::move(other.m_state))
    , m_id(std::exchange(other.m_id, 0))
{
}

CancellationRegistration &CancellationRegistration::operator=(CancellationRegistration &&other) noexcept
{
    if (this != &other) {
        // Drops the callback held so far, which would otherwise stay registered with no owner to
        // remove it.
        reset();
        m_state = std::move(other.m_state);
        m_id = std::exchange(other.m_id, 0);
    }
    return *this;
}

CancellationRegistration::~CancellationRegistration()
{
    reset();
}

void CancellationRegistration::reset()
{
    // Ids start at 1, so 0 marks an empty or moved-from registration. Once cancel() has taken the
    // callbacks, the erase finds nothing.
    if (auto state = m_state.lock(); state && m_id) {
        std::lock_guard lock(state->mutex);
        state->callbacks.erase(m_id);
    }
    m_state.reset();
    m_id = 0;
}

CancellationToken::CancellationToken(std::shared_ptr<detail::CancellationState> state)
    : m_state(std::move(state))
{
}

bool CancellationToken::isCancelled() const
{
    return m_state && m_state->cancelled.load(std::memory_order_acquire);
}

CancellationRegistration CancellationToken::onCancelled(std::function<void()> fn) const
{
    if (!m_state)
        return {};
    {
        std::lock_guard lock(m_state->mutex);
        if (!m_state->cancelled.load(std::memory_order_relaxed)) {
            const int id = m_state->nextId++;
            m_state->callbacks.emplace(id, std::move(fn));
            return CancellationRegistration(m_state, id);
        }
    }
    // Called after the lock is released, so fn may use the same token or source without a
    // deadlock.
    fn();
    return {};
}

CancellationSource::CancellationSource()
    : m_state(std::make_shared<detail::CancellationState>())
{
}

CancellationToken CancellationSource::token() const
{
    return CancellationToken(m_state);
}

void CancellationSource::cancel()
{
    std::map<int, std::function<void()>> callbacks;
    {
        std::lock_guard lock(m_state->mutex);
        if (m_state->cancelled.load(std::memory_order_relaxed))
            return;
        m_state->cancelled.store(true, std::memory_order_release);
        // Taken out under the lock and run after it: a callback may then reset its own
        // registration, which locks the same mutex.
        callbacks.swap(m_state->callbacks);
    }
    for (auto &[id, fn] : callbacks)
        fn();
}

bool CancellationSource::isCancelled() const
{
    return m_state->cancelled.load(std::memory_order_acquire);
}

} // namespace quillstead
