#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

namespace quillstead {

// Limits of the client log; character counts are user-perceived characters.
namespace ClientLogCaps {
inline constexpr int maxQueued = 500;
inline constexpr int maxBatch = 50;
inline constexpr int maxArea = 64;
inline constexpr int maxEvent = 500;
inline constexpr int maxContextKeys = 8;
inline constexpr int maxContextKey = 64;
inline constexpr int maxContextValue = 200;
} // namespace ClientLogCaps

using ClientLogContext = QMap<QString, QString>;

// One capped client log record. `ts`, `area` and `event` are fixed once made; `context` may change.
class ClientLogEvent
{
public:
    // The one way to make a new event: cuts area, text and context to the caps.
    static ClientLogEvent make(const QString &area, const QString &event,
                               const std::optional<ClientLogContext> &context, const QDateTime &now);
    // ISO 8601 in UTC with milliseconds: 2025-03-01T09:30:12.345Z.
    static QString isoTimestamp(const QDateTime &date);

    const QString &ts() const { return m_ts; }
    const QString &area() const { return m_area; }
    const QString &event() const { return m_event; }
    std::optional<ClientLogContext> context;

    QJsonObject toJson() const;
    // Nothing when a required key is missing or a member has the wrong type.
    static std::optional<ClientLogEvent> fromJson(const QJsonObject &object);

    bool operator==(const ClientLogEvent &other) const = default;

private:
    ClientLogEvent(QString ts, QString area, QString event, std::optional<ClientLogContext> context);
    QString m_ts;
    QString m_area;
    QString m_event;
};

// The bounded first-in-first-out queue of events, oldest first; its JSON is {"events": [...]}.
struct ClientLogQueue
{
    QList<ClientLogEvent> events;

    bool isEmpty() const { return events.isEmpty(); }
    // Drops the oldest beyond ClientLogCaps::maxQueued.
    void append(const ClientLogEvent &event);
    // The first maxBatch events; the queue is not changed.
    QList<ClientLogEvent> nextBatch() const;
    void removeFirst(qsizetype count);
    // Removes, for each given event in order, the first queued event equal to it.
    void remove(const QList<ClientLogEvent> &sent);

    QByteArray toJson() const;
    static std::optional<ClientLogQueue> fromJson(const QByteArray &json);

    bool operator==(const ClientLogQueue &other) const = default;
};

// What may be uploaded while nobody is signed in.
namespace ClientLogAnon {
inline const QSet<QString> allowedAreas
    = {QStringLiteral("auth"), QStringLiteral("onboarding"), QStringLiteral("keychain")};
inline constexpr int maxBatch = 20;
// The first maxBatch events whose area is exactly one of allowedAreas, in their order.
QList<ClientLogEvent> eligible(const QList<ClientLogEvent> &events);
} // namespace ClientLogAnon

// Long report texts split into numbered events: "<name> [i/n]: <piece>".
namespace ClientLogReport {
inline constexpr int maxChunks = 10;
QStringList chunks(const QString &name, const QString &content, int maxEvent, int maxChunks);
} // namespace ClientLogReport

// Upload backoff, memory only: 30 s after the first failure, doubling up to 600 s.
struct ClientLogBackoff
{
    static constexpr double baseDelay = 30.0;
    static constexpr double maxDelay = 600.0;

    qint64 consecutiveFailures = 0;
    std::optional<QDateTime> nextAttemptAt;

    bool canAttempt(const QDateTime &now) const;
    void noteFailure(const QDateTime &now);
    void noteSuccess();

    bool operator==(const ClientLogBackoff &other) const = default;
};

// The record of one launch; a marker still without a clean exit at the next launch means the
// previous one ended abnormally.
struct ClientLogSessionMarker
{
    QString sessionId;
    QString launchedAt; // ISO 8601 UTC without fraction
    bool cleanExit = false;

    QByteArray toJson() const;
    static std::optional<ClientLogSessionMarker> fromJson(const QByteArray &json);
    // The "lifecycle" event when the previous launch did not end cleanly.
    static std::optional<ClientLogEvent> abnormalExitEvent(const std::optional<ClientLogSessionMarker> &previous,
                                                           const QDateTime &now);

    bool operator==(const ClientLogSessionMarker &other) const = default;
};

} // namespace quillstead
