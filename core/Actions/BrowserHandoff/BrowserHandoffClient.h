#pragma once

// The REST client of a live browser hand-off session on the user's cloud instance: status, frames,
// input batches, the human-check probe and the end. Nothing is retried here; callers poll and ask
// BrowserHandoffError::isTerminal() whether the session is over.

#include "core/Actions/BrowserHandoff/HandoffInputEvent.h"
#include "core/Services/Async/OwnerLifetime.h"
#include "core/Services/Http/ClientFailure.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace quillstead {

class BrowserHandoffError : public ClientFailure
{
public:
    enum class Kind { http, transport, ended, notSignedIn, noAssistant, badResponse };

    explicit BrowserHandoffError(const BackendFailure &failure);
    static BrowserHandoffError of(Kind kind, int status = 0, QString message = {});

    Kind kind() const { return m_kind; }
    // transport: the platform's description.
    const QString &message() const { return m_message; }
    // Only `ended` is: the session is over or unknown.
    bool isTerminal() const { return m_kind == Kind::ended; }

    bool operator==(const BrowserHandoffError &other) const
    {
        return m_kind == other.m_kind && status() == other.status() && m_message == other.m_message;
    }

private:
    BrowserHandoffError(Kind kind, FailureKind family, int status, QString message,
                        QNetworkReply::NetworkError networkError);
    Kind m_kind;
    QString m_message;
};

struct BrowserHandoffStatus
{
    struct Viewport
    {
        qint64 width = 0;
        qint64 height = 0;
        bool operator==(const Viewport &) const = default;
    };

    QString handoffId;
    bool active = false;
    std::optional<QString> url;
    std::optional<QString> reason;
    std::optional<qint64> seq;
    std::optional<Viewport> viewport;
    // Kept as sent.
    std::optional<QString> startedAt;
    std::optional<QString> expiresAt;

    // None when a required key is missing or a value has the wrong type.
    static std::optional<BrowserHandoffStatus> decode(const QByteArray &json);
    bool operator==(const BrowserHandoffStatus &) const = default;
};

struct BrowserHandoffFrame
{
    // None: no newer frame came within the wait.
    std::optional<QByteArray> jpegData;
    qint64 seq = 0;
    std::optional<QString> url;
    std::optional<qint64> width;
    std::optional<qint64> height;

    // The four x-handoff-* headers; a missing or unreadable seq is `since`.
    static BrowserHandoffFrame fromHeaders(const QList<QNetworkReply::RawHeaderPair> &headers, qint64 since);
    bool operator==(const BrowserHandoffFrame &) const = default;
};

struct HandoffInputAck
{
    qint64 seq = 0;
    // Why the page refused the input, e.g. "password_field".
    std::optional<QString> blocked;

    // A reply that does not decode gives seq 0 and no reason.
    static HandoffInputAck fromReply(const QByteArray &json);
    bool operator==(const HandoffInputAck &) const = default;
};

struct BrowserHandoffCheck
{
    bool pending = false;
    std::optional<QString> kind;

    static std::optional<BrowserHandoffCheck> decode(const QByteArray &json);
    bool operator==(const BrowserHandoffCheck &) const = default;
};

namespace HandoffHeaders {

// An optional sign then digits only, within 64 bits; none for anything else.
std::optional<qint64> strictInteger(const QByteArray &text);

} // namespace HandoffHeaders

class BrowserHandoffClient
{
public:
    // The cloud instance's host (with a port when it has one), without scheme; none when unknown.
    using HostProvider = std::function<std::optional<QString>()>;

    static constexpr qsizetype maxEventsPerBatch = 50;
    static constexpr qint64 maxFrameBytes = 16 * 1024 * 1024;

    // Default host: the connection store's cached instance host. The token is the registered sign-in
    // service's valid access token.
    explicit BrowserHandoffClient(HostProvider hostProvider = {});

    // Throw BrowserHandoffError (`isCancelled()` once `cancel` is cancelled: the request is aborted).
    QCoro::Task<BrowserHandoffStatus> status(QString id, CancellationToken cancel = {});
    // `wait` in milliseconds: how long the instance may hold the request for a frame newer than `since`.
    QCoro::Task<BrowserHandoffFrame> frame(QString id, qint64 since, qint64 wait, CancellationToken cancel = {});
    // Only the first 50 events are sent; an empty list sends nothing.
    QCoro::Task<HandoffInputAck> send(QString id, QList<HandoffInputEvent> events);
    // Never throws: none whenever no readable answer came.
    QCoro::Task<std::optional<BrowserHandoffCheck>> check(QString id);
    // An already ended or unknown session counts as ended.
    QCoro::Task<void> end(QString id);

    // "https://<host>", or "http://<host>" for a loopback host (127.0.0.0/8, localhost, ::1); none
    // for an empty host or one that forms no URL.
    static std::optional<QString> baseFor(const QString &host);

private:
    struct Answer
    {
        int status = 0;
        QByteArray body;
        QList<QNetworkReply::RawHeaderPair> headers;
    };
    QCoro::Task<Answer> perform(QString id, QString path, QByteArray method, std::optional<QByteArray> body,
                                std::optional<qint64> maxBodyBytes = std::nullopt, CancellationToken cancel = {});

    HostProvider m_hostProvider;
    OwnerLifetime m_lifetime;
};

} // namespace quillstead
