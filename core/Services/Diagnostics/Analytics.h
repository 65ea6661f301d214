#pragma once

#include "core/Services/Coding/WireEnum.h"

#include <QDateTime>
#include <QHash>
#include <QMap>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace quillstead {

struct FunnelEvent;

// Event and identify properties: string keys to any JSON-representable value.
using AnalyticsProperties = QVariantMap;
// Global (super) and person properties: string keys to string values.
using AnalyticsStringMap = QMap<QString, QString>;
// The process environment, as AppConfig reads it.
using AnalyticsEnvironmentVariables = QHash<QString, QString>;

// The only road from the facade to an analytics back end.
class AnalyticsSink
{
public:
    virtual ~AnalyticsSink() = default;

    virtual void capture(const QString &event, const AnalyticsProperties &properties) = 0;
    // Attaches the following events to a known person and sets that person's properties.
    virtual void identify(const QString &distinctId, const AnalyticsProperties &properties) = 0;
    // Forgets the identified person.
    virtual void reset() = 0;
    // The back end's current session, nothing when it has none.
    virtual std::optional<QString> currentSessionId() const = 0;
    virtual void startSession() = 0;
    // Marks the current session as active now.
    virtual void touchSession() = 0;
};

// Every feature records usage analytics through Analytics::shared(). Until a sink is installed every
// call is dropped, so code can record events without knowing whether analytics is configured.
// Callable from any thread. `m_lock` and `m_sessionLock` are never held together, and the sink's
// capture, identify and reset run with no lock held.
class Analytics
{
public:
    static constexpr double sessionIdleTimeout = 1800; // seconds without an event before a new session
    static constexpr double sessionMaxLength = 86400;  // seconds a session may last

    // `now` is the clock; the shared instance reads Clock::shared().
    explicit Analytics(std::function<QDateTime()> now);

    // The process's facade unless a test installed its own through SharedInstance<Analytics>.
    static Analytics &shared();
    static Analytics *makeDefault();

    // Replaces the sink and both property maps; session state and the sent person properties stay.
    // A null sink uninstalls.
    void install(std::shared_ptr<AnalyticsSink> sink, AnalyticsStringMap globalProperties,
                 AnalyticsStringMap personProperties);

    void capture(const QString &event, AnalyticsProperties properties = {});
    void capture(const FunnelEvent &event);
    void identify(const QString &distinctId, AnalyticsProperties properties = {});
    // Sends only the entries whose values changed since the last reset, as one "$set" event.
    void setPersonProperties(const AnalyticsStringMap &properties);
    void reset();

    bool isConfigured() const;
    // True from reset() until the next identify that reaches a sink.
    bool isAnonymousSinceReset() const;

private:
    void refreshSession(AnalyticsSink &sink);
    std::pair<std::shared_ptr<AnalyticsSink>, AnalyticsStringMap> snapshot(
        const AnalyticsStringMap Analytics::*map) const;

    mutable std::mutex m_lock; // m_sink, the three maps, m_isAnonymousSinceReset
    std::shared_ptr<AnalyticsSink> m_sink;
    AnalyticsStringMap m_globalProperties;
    AnalyticsStringMap m_personProperties;
    AnalyticsStringMap m_sentPersonProperties;
    bool m_isAnonymousSinceReset = false;

    std::mutex m_sessionLock; // the two session dates; held across the sink's session calls
    std::optional<QDateTime> m_lastEventAt;
    std::optional<QDateTime> m_sessionStartedAt;

    const std::function<QDateTime()> m_now;
};

// The build environment, from the "APP_ENV" setting.
enum class AnalyticsEnvironment { dev, prod, unknown };

template <>
struct WireEnumTraits<AnalyticsEnvironment>
{
    static constexpr std::string_view typeName = "AnalyticsEnvironment";
    static constexpr std::array cases{
        std::pair{AnalyticsEnvironment::dev, std::string_view("dev")},
        std::pair{AnalyticsEnvironment::prod, std::string_view("prod")},
        std::pair{AnalyticsEnvironment::unknown, std::string_view("unknown")},
    };
};

namespace AnalyticsEnvironmentRules {
// "APP_ENV" from the bundle information, then the process environment; case-insensitive; unknown otherwise.
AnalyticsEnvironment resolve(const QVariantMap &info, const AnalyticsEnvironmentVariables &environment);
} // namespace AnalyticsEnvironmentRules

// Where the usage-analytics client sends events.
struct AnalyticsConfig
{
    // Defined in the source file: an inline QString is initialised at start by every file that includes this.
    // Names of the two settings, looked up like every analytics setting (bundle information first).
    static const QString projectKeySetting;
    static const QString hostSetting;

    QString projectToken;
    QString host;

    // Nothing when either setting is missing, blank or still an unexpanded "$(...)" reference.
    static std::optional<AnalyticsConfig> resolve(const QVariantMap &info,
                                                  const AnalyticsEnvironmentVariables &environment);
    bool operator==(const AnalyticsConfig &) const = default;
};

namespace AnalyticsPersonProperties {
extern const QString shortVersionKey;
// {"app_version": <short version>} when the bundle information has one, else empty.
AnalyticsStringMap resolve(const QVariantMap &info);
} // namespace AnalyticsPersonProperties

namespace AnalyticsSettings {
// The first usable value of a setting: the bundle information's text entry, then the environment's;
// each trimmed, skipped when blank or still holding "$(".
std::optional<QString> value(const QString &name, const QVariantMap &info,
                             const AnalyticsEnvironmentVariables &environment);
} // namespace AnalyticsSettings

} // namespace quillstead
