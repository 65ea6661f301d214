/*
 * Provides the two links a card can work with. The live one hands each call to a client and
 * returns that client's task as it is, so results and errors reach the awaiting caller unchanged.
 * The null one needs no session: its status and frame wait for cancellation, and its other calls
 * finish at once.
 */
#include "app/Main/Thread/Cards/HandoffLink.h"

#include "core/Actions/Integrations/VaultClient.h"
#include "core/Services/Async/Completion.h"

#include <stdexcept>

namespace quillstead {

namespace {

QCoro::Task<void> untilCancelled(CancellationToken token)
{
    Completion<bool> cancelled;
    // The lambda's copy and the local share one completion. The registration is a named local so
    // that it lives through the wait.
    const CancellationRegistration registration = token.onCancelled([cancelled] { cancelled.complete(true); });
    co_await cancelled.wait();
    // The wait has no other outcome, so a token that is never cancelled leaves the caller
    // suspended.
    throw OperationCancelled();
}

} // namespace

QCoro::Task<BrowserHandoffStatus> LiveHandoffLink::status(QString id, CancellationToken token)
{
    return m_client.status(std::move(id), std::move(token));
}

QCoro::Task<BrowserHandoffFrame> LiveHandoffLink::frame(QString id, qint64 since, qint64 waitMs,
                                                        CancellationToken token)
{
    return m_client.frame(std::move(id), since, waitMs, std::move(token));
}

QCoro::Task<HandoffInputAck> LiveHandoffLink::send(QString id, QList<HandoffInputEvent> events)
{
    return m_client.send(std::move(id), std::move(events));
}

QCoro::Task<std::optional<BrowserHandoffCheck>> LiveHandoffLink::check(QString id)
{
    return m_client.check(std::move(id));
}

QCoro::Task<void> LiveHandoffLink::saveLogin(QString site, QString username, QString password)
{
    return VaultClient::shared().put(std::move(site), std::move(username), std::move(password), std::nullopt);
}

QCoro::Task<BrowserHandoffStatus> NullHandoffLink::status(QString, CancellationToken token)
{
    co_await untilCancelled(std::move(token));
    // Not reached, as untilCancelled() ends only by throwing.
    co_return BrowserHandoffStatus{};
}

QCoro::Task<BrowserHandoffFrame> NullHandoffLink::frame(QString, qint64, qint64, CancellationToken token)
{
    co_await untilCancelled(std::move(token));
    co_return BrowserHandoffFrame{};
}

QCoro::Task<HandoffInputAck> NullHandoffLink::send(QString, QList<HandoffInputEvent>)
{
    co_return HandoffInputAck{};
}

QCoro::Task<std::optional<BrowserHandoffCheck>> NullHandoffLink::check(QString)
{
    co_return std::nullopt;
}

QCoro::Task<void> NullHandoffLink::saveLogin(QString, QString, QString)
{
    throw std::runtime_error("no vault");
    // Never runs, but makes this function a coroutine, so the error surfaces where the task is
    // awaited and not at the call.
    co_return;
}

} // namespace quillstead
