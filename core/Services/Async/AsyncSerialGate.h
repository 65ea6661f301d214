#pragma once

#include "core/Services/Async/AsyncTimeout.h"

#include <optional>

namespace quillstead {

// Runs operations one after another in submission order, but never lets one wait longer than
// maxWaitForPredecessor for the one before it: after the bound it starts beside a predecessor
// that overran, and the next operation waits for the late starter. Bookkeeping runs on the
// thread that owns the gate (the main thread); releasing the gate cancels nothing.
class AsyncSerialGate
{
public:
    explicit AsyncSerialGate(std::chrono::milliseconds maxWaitForPredecessor)
        : m_maxWaitForPredecessor(maxWaitForPredecessor)
    {
    }

    std::chrono::milliseconds maxWaitForPredecessor() const { return m_maxWaitForPredecessor; }

    // The operation's value or error, which reaches this caller only. Cancelling `caller` ends the
    // wait for the predecessor at once; the operation then starts with the cancelled token, and
    // run() still returns only when it has finished.
    template <typename T>
    QCoro::Task<T> run(CancellableOperation<T> operation, CancellationToken caller = {})
    {
        // Taking the predecessor and installing our own completion happen before the first
        // suspension, so no two calls can take the same predecessor.
        const std::optional<Completion<bool>> predecessor = m_tail;
        const Completion<bool> finished;
        m_tail = finished;
        const std::chrono::milliseconds bound = m_maxWaitForPredecessor;

        if (predecessor) {
            // A named operation, not a temporary inside the awaited expression: GCC 12 destroys
            // such a temporary's captures twice when the await sits in a try block.
            const CancellableOperation<bool> waitForPredecessor
                = [predecessor = *predecessor](CancellationToken) { return predecessor.wait(); };
            try {
                co_await withTimeout<bool>(bound, waitForPredecessor, caller);
            } catch (...) {
                // The bound ran out or the caller was cancelled: start anyway.
            }
        }
        try {
            if constexpr (std::is_void_v<T>) {
                co_await operation(caller);
                finished.complete(true);
            } else {
                T value = co_await operation(caller);
                finished.complete(true);
                co_return value;
            }
        } catch (...) {
            finished.complete(true);
            throw;
        }
    }

private:
    std::optional<Completion<bool>> m_tail;
    std::chrono::milliseconds m_maxWaitForPredecessor;
};

} // namespace quillstead
