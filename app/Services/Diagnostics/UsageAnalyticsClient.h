#pragma once

#include "core/Services/Async/Cancellation.h"

#include <QCoro/QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QVariantMap>

#include <chrono>
#include <deque>
#include <mutex>
#include <optional>

namespace quillstead {

// A small client of the usage-analytics service's capture API: events are queued with the distinct id,
// the session id and the registered super properties, and sent in batches as
// POST <host>/batch/ {"api_key", "batch": [{"event", "distinct_id", "properties", "timestamp", "uuid"}]}.
// Identifying a person sends "$identify" with the person's properties under "$set".
//
// Any thread may record; batches are sent from the thread the client lives on (the GUI thread), at
// most one at a time. The distinct id survives restarts in a small file beside the other state.
class UsageAnalyticsClient : public QObject
{
    Q_OBJECT
public:
    struct Config
    {
        QString projectKey;
        QString host;
        // "Application Opened" at set-up and when the application becomes active again,
        // "Application Backgrounded" when it stops being active.
        bool captureApplicationLifecycleEvents = false;
        // Anonymous events carry "$process_person_profile": false, so only identified people get a profile.
        bool personProfilesForIdentifiedOnly = false;
        int flushAt = 20;        // queued events that start a send
        int batchSize = 100;     // most events per request
        int maxQueueSize = 1000; // past this the oldest queued events are dropped
        std::chrono::milliseconds flushInterval{30000};
        QString identityPath; // where the distinct id is kept; empty: in memory only
    };

    explicit UsageAnalyticsClient(Config config, QObject *parent = nullptr);
    ~UsageAnalyticsClient() override;

    void registerSuperProperties(const QVariantMap &properties);
    void capture(const QString &event, const std::optional<QVariantMap> &properties = std::nullopt);
    void identify(const QString &distinctId, const std::optional<QVariantMap> &personProperties = std::nullopt);
    // A new anonymous person and no session; the super properties are forgotten too.
    void reset();

    std::optional<QString> sessionId() const;
    void startSession();
    // Makes `id` the current session and marks it active now.
    void setSessionId(const QString &id);
    QDateTime sessionActivityAt() const;

    QString distinctId() const;
    bool isIdentified() const;
    int queuedCount() const;

    // Sends everything queued, batch by batch. A failed send keeps its events for the next flush
    // (a refused batch, 4xx other than 429, is dropped). A flush already running makes this a no-op.
    QCoro::Task<void> flush();

private:
    QJsonObject event(const QString &name, const QVariantMap &properties, const QString &distinctId) const;
    void enqueue(QJsonObject event);
    void saveIdentity() const;
    void loadIdentity();
    void onApplicationStateChanged(Qt::ApplicationState state);

    const Config m_config;
    mutable std::mutex m_mutex; // everything below
    QVariantMap m_superProperties;
    QString m_distinctId;
    bool m_identified = false;
    std::optional<QString> m_sessionId;
    QDateTime m_sessionActivityAt;
    std::deque<QJsonObject> m_queue;
    bool m_flushScheduled = false;

    bool m_flushing = false; // the client's own thread only
    bool m_wasActive = true;
    QTimer m_timer;
    CancellationSource m_lifetime; // cancelled on destruction: aborts the batch being sent
};

namespace UsageAnalyticsIds {
// A time-ordered UUID (version 7) in lower-case canonical text.
QString uuidV7(qint64 unixMs);
} // namespace UsageAnalyticsIds

} // namespace quillstead
