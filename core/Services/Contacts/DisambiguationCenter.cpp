/*
 * Holds the latest request and its waiters: a post first ends the old waits with no contact, then
 * replaces the request and signals.
 */
#include "core/Services/Contacts/DisambiguationCenter.h"

#include "core/Services/Config/SharedInstance.h"

#include <utility>

namespace quillstead {

DisambiguationCenter::DisambiguationCenter(QObject *parent)
    : QObject(parent)
{
}

DisambiguationCenter &DisambiguationCenter::shared()
{
    return SharedInstance<DisambiguationCenter>::get();
}

void DisambiguationCenter::post(Request request)
{
    // Emptied before the calls, so a waiter added by a continuation joins the next round instead
    // of being ended here.
    const auto waiting = std::exchange(m_continuations, {});
    for (const auto &continuation : waiting)
        continuation(std::nullopt);
    m_pending = std::move(request);
    Q_EMIT pendingChanged();
}

void DisambiguationCenter::addContinuation(std::function<void(std::optional<ResolvedContact>)> continuation)
{
    m_continuations.append(std::move(continuation));
}

} // namespace quillstead
