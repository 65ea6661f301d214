#pragma once

// The process's analytics facade replaced by one whose sink records the events captured, for tests
// that assert what a feature reported. Header-only.

#include "core/Services/Config/SharedInstance.h"
#include "core/Services/Diagnostics/Analytics.h"

#include <QDateTime>
#include <QList>
#include <memory>
#include <mutex>

namespace quillstead::test {

class RecordingAnalyticsSink final : public AnalyticsSink
{
public:
    struct Event
    {
        QString name;
        AnalyticsProperties properties;
    };

    void capture(const QString &event, const AnalyticsProperties &properties) override
    {
        std::lock_guard guard(m_mutex);
        m_events.append({event, properties});
    }
    void identify(const QString &, const AnalyticsProperties &) override { }
    void reset() override { }
    std::optional<QString> currentSessionId() const override { return QStringLiteral("session"); }
    void startSession() override { }
    void touchSession() override { }

    // Every event, in order.
    QList<Event> events() const
    {
        std::lock_guard guard(m_mutex);
        return m_events;
    }
    // The events of that name, in order.
    QList<Event> named(const QString &name) const
    {
        std::lock_guard guard(m_mutex);
        QList<Event> out;
        for (const Event &event : m_events) {
            if (event.name == name)
                out.append(event);
        }
        return out;
    }

private:
    mutable std::mutex m_mutex;
    QList<Event> m_events;
};

class ScopedRecordingAnalytics
{
public:
    ScopedRecordingAnalytics() { analytics.install(sink, {}, {}); }

    std::shared_ptr<RecordingAnalyticsSink> sink = std::make_shared<RecordingAnalyticsSink>();
    Analytics analytics{[] { return QDateTime::currentDateTimeUtc(); }};

private:
    SharedInstance<Analytics>::ScopedOverride m_override{&analytics};
};

} // namespace quillstead::test
