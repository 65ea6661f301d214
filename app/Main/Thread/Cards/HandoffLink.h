#pragma once

// What the browser hand-off card reaches outside the chat: its remote browser session on the cloud
// instance and the vault its login save writes to. The live link runs over BrowserHandoffClient and
// the shared VaultClient; the null one (gallery, views without a chat) never answers a status or a
// frame, so its card stays "connecting" and marks nothing ended. Main thread.

#include "core/Actions/BrowserHandoff/BrowserHandoffClient.h"
#include "core/Services/Async/Cancellation.h"

#include <QCoro/QCoroTask>

#include <memory>

namespace quillstead {

class HandoffLink
{
public:
    virtual ~HandoffLink() = default;

    // Throw BrowserHandoffError; may throw OperationCancelled once `token` is cancelled.
    virtual QCoro::Task<BrowserHandoffStatus> status(QString id, CancellationToken token) = 0;
    virtual QCoro::Task<BrowserHandoffFrame> frame(QString id, qint64 since, qint64 waitMs, CancellationToken token)
        = 0;
    // Throws BrowserHandoffError.
    virtual QCoro::Task<HandoffInputAck> send(QString id, QList<HandoffInputEvent> events) = 0;
    // None whenever no readable answer came; never throws.
    virtual QCoro::Task<std::optional<BrowserHandoffCheck>> check(QString id) = 0;
    // Stores a site login in the vault. The password travels in this one request only. Throws
    // VaultClient::ClientError or another error.
    virtual QCoro::Task<void> saveLogin(QString site, QString username, QString password) = 0;
};

class LiveHandoffLink final : public HandoffLink
{
public:
    QCoro::Task<BrowserHandoffStatus> status(QString id, CancellationToken token) override;
    QCoro::Task<BrowserHandoffFrame> frame(QString id, qint64 since, qint64 waitMs, CancellationToken token) override;
    QCoro::Task<HandoffInputAck> send(QString id, QList<HandoffInputEvent> events) override;
    QCoro::Task<std::optional<BrowserHandoffCheck>> check(QString id) override;
    QCoro::Task<void> saveLogin(QString site, QString username, QString password) override;

private:
    BrowserHandoffClient m_client;
};

class NullHandoffLink final : public HandoffLink
{
public:
    // Answer only by throwing OperationCancelled once `token` is cancelled.
    QCoro::Task<BrowserHandoffStatus> status(QString id, CancellationToken token) override;
    QCoro::Task<BrowserHandoffFrame> frame(QString id, qint64 since, qint64 waitMs, CancellationToken token) override;
    // An acknowledgement with nothing refused.
    QCoro::Task<HandoffInputAck> send(QString id, QList<HandoffInputEvent> events) override;
    QCoro::Task<std::optional<BrowserHandoffCheck>> check(QString id) override;
    // Fails: there is no vault.
    QCoro::Task<void> saveLogin(QString site, QString username, QString password) override;
};

} // namespace quillstead
