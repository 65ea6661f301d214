#include "core/Services/Diagnostics/Analytics.h"

#include "core/Services/Async/Clock.h"
#include "core/Services/Config/SharedInstance.h"

namespace quillstead {

const QString AnalyticsConfig::projectKeySetting = QStringLiteral("ANALYTICS_PROJECT_KEY");
const QString AnalyticsConfig::hostSetting = QStringLiteral("ANALYTICS_HOST");

namespace AnalyticsPersonProperties {

const QString shortVersionKey = QStringLiteral("CFBundleShortVersionString");

} // namespace AnalyticsPersonProperties

namespace {

// The map's values replace the properties of the same keys.
void mergeInto(AnalyticsProperties &properties, const AnalyticsStringMap &map)
{
    for (auto it = map.constBegin(); it != map.constEnd(); ++it)
        properties.insert(it.key(), it.value());
}

double secondsBetween(const QDateTime &from, const QDateTime &to)
{
    return from.msecsTo(to) / 1000.0;
}

} // namespace

Analytics::Analytics(std::function<QDateTime()> now)
    : m_now(std::move(now))
{
}

Analytics &Analytics::shared()
{
    return SharedInstance<Analytics>::get();
}

Analytics *Analytics::makeDefault()
{
    return new Analytics([] { return Clock::shared().now(); });
}

void Analytics::install(std::shared_ptr<AnalyticsSink> sink, AnalyticsStringMap globalProperties,
                        AnalyticsStringMap personProperties)
{
    std::lock_guard guard(m_lock);
    m_sink = std::move(sink);
    m_globalProperties = std::move(globalProperties);
    m_personProperties = std::move(personProperties);
}

bool Analytics::isConfigured() const
{
    std::lock_guard guard(m_lock);
    return m_sink != nullptr;
}

bool Analytics::isAnonymousSinceReset() const
{
    std::lock_guard guard(m_lock);
    return m_isAnonymousSinceReset;
}

// Runs under m_sessionLock so two events cannot both start a session.
void Analytics::refreshSession(AnalyticsSink &sink)
{
    const QDateTime now = m_now();
    if (m_lastEventAt && m_sessionStartedAt && secondsBetween(*m_lastEventAt, now) < sessionIdleTimeout
        && secondsBetween(*m_sessionStartedAt, now) < sessionMaxLength && sink.currentSessionId()) {
        sink.touchSession();
        m_lastEventAt = now;
        return;
    }
    m_sessionStartedAt = now;
    sink.startSession();
    m_lastEventAt = now;
}

// The sink and one property map, read together as one snapshot.
std::pair<std::shared_ptr<AnalyticsSink>, AnalyticsStringMap> Analytics::snapshot(
    const AnalyticsStringMap Analytics::*map) const
{
    std::lock_guard guard(m_lock);
    return {m_sink, this->*map};
}

void Analytics::capture(const QString &event, AnalyticsProperties properties)
{
    const auto [sink, globals] = snapshot(&Analytics::m_globalProperties);
    if (!sink)
        return;
    {
        std::lock_guard guard(m_sessionLock);
        refreshSession(*sink);
    }
    mergeInto(properties, globals);
    sink->capture(event, properties);
}

void Analytics::identify(const QString &distinctId, AnalyticsProperties properties)
{
    if (distinctId.isEmpty())
        return;
    const auto [sink, person] = snapshot(&Analytics::m_personProperties);
    if (!sink)
        return;
    mergeInto(properties, person);
    {
        std::lock_guard guard(m_sessionLock);
        refreshSession(*sink);
    }
    {
        std::lock_guard guard(m_lock);
        m_isAnonymousSinceReset = false;
    }
    sink->identify(distinctId, properties);
}

void Analytics::setPersonProperties(const AnalyticsStringMap &properties)
{
    QVariantMap changed;
    {
        std::lock_guard guard(m_lock);
        for (auto it = properties.constBegin(); it != properties.constEnd(); ++it) {
            const auto sent = m_sentPersonProperties.constFind(it.key());
            if (sent != m_sentPersonProperties.constEnd() && sent.value() == it.value())
                continue;
            m_sentPersonProperties.insert(it.key(), it.value());
            changed.insert(it.key(), it.value());
        }
    }
    if (changed.isEmpty())
        return;
    // Counted as sent even when no sink takes the event.
    capture(QStringLiteral("$set"), {{QStringLiteral("$set"), changed}});
}

void Analytics::reset()
{
    {
        std::lock_guard guard(m_lock);
        m_sentPersonProperties.clear();
    }
    {
        std::lock_guard guard(m_sessionLock);
        m_lastEventAt.reset();
        m_sessionStartedAt.reset();
    }
    std::shared_ptr<AnalyticsSink> sink;
    {
        std::lock_guard guard(m_lock);
        m_isAnonymousSinceReset = true;
        sink = m_sink;
    }
    if (sink)
        sink->reset();
}

namespace AnalyticsSettings {

std::optional<QString> value(const QString &name, const QVariantMap &info,
                             const AnalyticsEnvironmentVariables &environment)
{
    std::optional<QString> candidates[2];
    if (const auto it = info.constFind(name); it != info.constEnd() && it->typeId() == QMetaType::QString)
        candidates[0] = it->toString();
    if (const auto it = environment.constFind(name); it != environment.constEnd())
        candidates[1] = it.value();
    for (const auto &candidate : candidates) {
        if (!candidate)
            continue;
        const QString trimmed = candidate->trimmed();
        // "$(" is a build-setting reference that was never expanded.
        if (!trimmed.isEmpty() && !trimmed.contains(QLatin1String("$(")))
            return trimmed;
    }
    return std::nullopt;
}

} // namespace AnalyticsSettings

namespace AnalyticsEnvironmentRules {

AnalyticsEnvironment resolve(const QVariantMap &info, const AnalyticsEnvironmentVariables &environment)
{
    const auto value = AnalyticsSettings::value(QStringLiteral("APP_ENV"), info, environment);
    if (!value)
        return AnalyticsEnvironment::unknown;
    return fromRawValue<AnalyticsEnvironment>(value->toLower()).value_or(AnalyticsEnvironment::unknown);
}

} // namespace AnalyticsEnvironmentRules

std::optional<AnalyticsConfig> AnalyticsConfig::resolve(const QVariantMap &info,
                                                        const AnalyticsEnvironmentVariables &environment)
{
    auto token = AnalyticsSettings::value(projectKeySetting, info, environment);
    auto host = AnalyticsSettings::value(hostSetting, info, environment);
    if (!token || !host)
        return std::nullopt;
    return AnalyticsConfig{*token, *host};
}

namespace AnalyticsPersonProperties {

AnalyticsStringMap resolve(const QVariantMap &info)
{
    const auto it = info.constFind(shortVersionKey);
    if (it == info.constEnd() || it->typeId() != QMetaType::QString)
        return {};
    const QString version = it->toString().trimmed();
    if (version.isEmpty())
        return {};
    return {{QStringLiteral("app_version"), version}};
}

} // namespace AnalyticsPersonProperties

} // namespace quillstead
