/*
 * Passes keyed jobs to one worker thread through an ordered list of keys and a map with the newest
 * job of each, both under one mutex. enqueue() fills them, and run() takes the front key and runs
 * its job with the mutex released. The drains wait on the same condition variable as the worker,
 * which is why changes wake all waiters.
 */
#include "core/Services/Async/WriteBehindQueue.h"

#include <algorithm>

namespace quillstead {

WriteBehindQueue::~WriteBehindQueue()
{
    {
        std::unique_lock lock(m_mutex);
        m_stopping = true; // the thread leaves once nothing waits
    }
    m_changed.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void WriteBehindQueue::enqueue(const QString &key, std::function<void()> job)
{
    {
        std::lock_guard lock(m_mutex);
        // A key that still waits keeps its place and only its job is replaced: a, b, a runs the
        // second a, then b. A key whose job is already running has left the map, so it is queued
        // again.
        if (!m_waiting.contains(key))
            m_order.push_back(key);
        m_waiting.insert(key, std::move(job));
        if (!m_thread.joinable())
            m_thread = std::thread([this] { run(); });
    }
    m_changed.notify_all();
}

void WriteBehindQueue::drain()
{
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_order.empty() && !m_running; });
}

void WriteBehindQueue::drainUnder(const QString &folder)
{
    // The slash keeps siblings apart: /a/b matches /a/b/c but not /a/bc.
    const QString prefix = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    const auto inside = [&prefix](const QString &key) { return key.startsWith(prefix); };
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [&] {
        return !(m_running && inside(m_runningKey)) && std::none_of(m_order.cbegin(), m_order.cend(), inside);
    });
}

void WriteBehindQueue::run()
{
    std::unique_lock lock(m_mutex);
    while (true) {
        m_changed.wait(lock, [this] { return !m_order.empty() || m_stopping; });
        // Waking with no key means a stop; while keys remain, a stop still lets their jobs run.
        if (m_order.empty())
            return;
        const QString key = m_order.front();
        m_order.pop_front();
        const std::function<void()> job = m_waiting.take(key);
        // Set before unlocking, so a drain cannot see the key gone from the list and miss the job
        // under way.
        m_running = true;
        m_runningKey = key;
        lock.unlock();
        try {
            job();
        } catch (...) {
        }
        lock.lock();
        m_running = false;
        m_changed.notify_all();
    }
}

} // namespace quillstead
