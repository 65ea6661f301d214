/*
 * Starts product analytics at most once per process and passes the application's events on to the
 * usage-analytics client. start() resolves the configuration and the environment name, gathers the
 * super properties, wraps a client in a sink and installs that sink in the shared facade. The sink
 * keeps its own copy of the super properties so that it can register them again after a reset. The
 * started flag and the weak pointer to the sink are shared state, and one mutex guards both.
 * bundleInfo() and processEnvironment() build the two arguments of start().
 */
#include "app/Services/Diagnostics/AnalyticsBootstrap.h"

#include "core/Services/Config/AppConfig.h"
#include "core/Services/Config/AppPaths.h"
#include "core/Services/Diagnostics/AnalyticsHardware.h"
#include "core/Services/Diagnostics/AppVersion.h"
#include "core/Services/Diagnostics/Logger.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcessEnvironment>
#include <QThread>

#include <mutex>

namespace quillstead {

namespace {

// The client takes super properties as a QVariantMap while the facade takes the string map, so
// start() needs both forms.
QVariantMap toVariantMap(const AnalyticsStringMap &map)
{
    QVariantMap variants;
    for (auto it = map.constBegin(); it != map.constEnd(); ++it)
        variants.insert(it.key(), it.value());
    return variants;
}

std::mutex g_startedLock;
bool g_started = false;
// Weak, so this global does not prolong the sink's life: once the last owner lets go,
// installedSinkForTesting() returns null.
std::weak_ptr<UsageAnalyticsSink> g_installed;

} // namespace

UsageAnalyticsSink::UsageAnalyticsSink(const AnalyticsConfig &config, QVariantMap superProperties)
    : UsageAnalyticsSink(std::make_unique<UsageAnalyticsClient>(clientConfig(config)), std::move(superProperties))
{
}

// The other constructor delegates here, so thread placement and registration are the same for a
// client built from a configuration and for one the caller made. Takes ownership of the client,
// which must not be null.
UsageAnalyticsSink::UsageAnalyticsSink(std::unique_ptr<UsageAnalyticsClient> client, QVariantMap superProperties)
    : m_superProperties(std::move(superProperties))
    , m_client(std::move(client))
{
    // Batches go out from the GUI thread's event loop, whoever set analytics up.
    if (QCoreApplication *application = QCoreApplication::instance();
        application && m_client->thread() != application->thread())
        m_client->moveToThread(application->thread());
    m_client->registerSuperProperties(m_superProperties);
}

UsageAnalyticsSink::~UsageAnalyticsSink() = default;

UsageAnalyticsClient::Config UsageAnalyticsSink::clientConfig(const AnalyticsConfig &config)
{
    UsageAnalyticsClient::Config client;
    client.projectKey = config.projectToken;
    client.host = config.host;
    // This client records no screen views and reports no errors of its own: nothing to switch off.
    client.captureApplicationLifecycleEvents = true;
    client.personProfilesForIdentifiedOnly = true;
    client.identityPath = QDir(AppPaths::applicationSupport()).filePath(QStringLiteral("analytics-identity.json"));
    return client;
}

void UsageAnalyticsSink::capture(const QString &event, const AnalyticsProperties &properties)
{
    // An empty map goes to the client as no properties at all, not as an empty set; identify()
    // does the same.
    m_client->capture(event, properties.isEmpty() ? std::nullopt : std::optional(properties));
}

void UsageAnalyticsSink::identify(const QString &distinctId, const AnalyticsProperties &properties)
{
    m_client->identify(distinctId, properties.isEmpty() ? std::nullopt : std::optional(properties));
}

void UsageAnalyticsSink::reset()
{
    m_client->reset();
    // The client forgets its super properties on reset; they must stay on every event.
    m_client->registerSuperProperties(m_superProperties);
}

std::optional<QString> UsageAnalyticsSink::currentSessionId() const
{
    return m_client->sessionId();
}

void UsageAnalyticsSink::startSession()
{
    m_client->startSession();
}

// Without a session this does nothing; it does not start one.
void UsageAnalyticsSink::touchSession()
{
    // Setting the current id again marks the session active now.
    if (const auto id = m_client->sessionId())
        m_client->setSessionId(*id);
}

namespace AnalyticsBootstrap {

void start(const QVariantMap &info, const AnalyticsEnvironmentVariables &environment)
{
    {
        // The lock covers only the check and set of the flag, so of several threads calling at
        // once exactly one goes on. The flag is set before anything is resolved: a start that ends
        // below for want of a configuration still counts, and later calls return here.
        std::lock_guard guard(g_startedLock);
        if (std::exchange(g_started, true))
            return;
    }

    const auto config = AnalyticsConfig::resolve(info, environment);
    if (!config) {
        qCCritical(Log::usageAnalytics,
                   "%s and %s did not resolve — product analytics are DISABLED for this build. Set both in the "
                   "build configuration (QUILLSTEAD_CONFIG_%s, QUILLSTEAD_CONFIG_%s), in "
                   "~/.config/Quillstead/config.ini or in the environment.",
                   qUtf8Printable(AnalyticsConfig::projectKeySetting), qUtf8Printable(AnalyticsConfig::hostSetting),
                   qUtf8Printable(AnalyticsConfig::projectKeySetting), qUtf8Printable(AnalyticsConfig::hostSetting));
        return;
    }

    const AnalyticsEnvironment environmentCase = AnalyticsEnvironmentRules::resolve(info, environment);
    if (environmentCase == AnalyticsEnvironment::unknown) {
        qCCritical(Log::usageAnalytics,
                   "APP_ENV did not resolve — events will report environment=unknown. Set APP_ENV in the build "
                   "configuration (QUILLSTEAD_CONFIG_APP_ENV), in ~/.config/Quillstead/config.ini or in the "
                   "environment.");
    }

    AnalyticsStringMap superProperties = AnalyticsHardware::properties();
    superProperties.insert(QStringLiteral("environment"), rawValue(environmentCase));

    auto sink = std::make_shared<UsageAnalyticsSink>(*config, toVariantMap(superProperties));
    {
        std::lock_guard guard(g_startedLock);
        // Noted before the install below moves the local pointer away.
        g_installed = sink;
    }
    Analytics::shared().install(std::move(sink), superProperties, AnalyticsPersonProperties::resolve(info));

    qCWarning(Log::usageAnalytics, "analytics init — host=%s env=%s", qUtf8Printable(config->host),
              qUtf8Printable(rawValue(environmentCase)));
}

QVariantMap bundleInfo(const AppConfig &config)
{
    // Values from the application configuration replace entries of the same name in the bundle
    // information; a setting without a value leaves the bundle's entry, if there is one, as it
    // was.
    QVariantMap info = AppVersion::bundleInfo();
    for (const QString &key : {AnalyticsConfig::projectKeySetting, AnalyticsConfig::hostSetting, AppConfig::AppEnv}) {
        // Build defaults still holding a placeholder count as unset, like every configuration value.
        if (const auto value = config.value(key))
            info.insert(key, *value);
    }
    return info;
}

AnalyticsEnvironmentVariables processEnvironment()
{
    AnalyticsEnvironmentVariables environment;
    const QProcessEnvironment system = QProcessEnvironment::systemEnvironment();
    for (const QString &key : system.keys())
        environment.insert(key, system.value(key));
    return environment;
}

void resetForTesting()
{
    std::lock_guard guard(g_startedLock);
    // Only the flag is cleared. A sink installed earlier is not removed, and while it lives
    // installedSinkForTesting() still finds it until another start() installs a new one.
    g_started = false;
}

std::shared_ptr<UsageAnalyticsSink> installedSinkForTesting()
{
    std::lock_guard guard(g_startedLock);
    return g_installed.lock();
}

} // namespace AnalyticsBootstrap
} // namespace quillstead
