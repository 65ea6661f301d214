#pragma once

#include "app/Services/Diagnostics/UsageAnalyticsClient.h"
#include "core/Services/Diagnostics/Analytics.h"

#include <memory>

namespace quillstead {

class AppConfig;

// The only AnalyticsSink: hands the facade's calls to the usage-analytics client and registers the
// super properties with it again after every reset.
class UsageAnalyticsSink final : public AnalyticsSink
{
public:
    // Sets the client up for `config` and registers the super properties.
    UsageAnalyticsSink(const AnalyticsConfig &config, QVariantMap superProperties);
    // With a client set up by the caller (tests point it at a loopback peer).
    UsageAnalyticsSink(std::unique_ptr<UsageAnalyticsClient> client, QVariantMap superProperties);
    ~UsageAnalyticsSink() override;

    void capture(const QString &event, const AnalyticsProperties &properties) override;
    void identify(const QString &distinctId, const AnalyticsProperties &properties) override;
    void reset() override;
    std::optional<QString> currentSessionId() const override;
    void startSession() override;
    void touchSession() override;

    UsageAnalyticsClient &client() { return *m_client; }

    // The client settings this application uses for a configuration.
    static UsageAnalyticsClient::Config clientConfig(const AnalyticsConfig &config);

private:
    const QVariantMap m_superProperties;
    std::unique_ptr<UsageAnalyticsClient> m_client;
};

// Turns usage analytics on at start-up when the analytics settings are present.
namespace AnalyticsBootstrap {

// Only the first call of the process does anything. `info` is the bundle information (see
// bundleInfo()), `environment` the process environment.
void start(const QVariantMap &info, const AnalyticsEnvironmentVariables &environment);

// The bundle information of this build with the configured analytics and environment settings.
QVariantMap bundleInfo(const AppConfig &config);
AnalyticsEnvironmentVariables processEnvironment();

// Makes the next start() act as the first (tests).
void resetForTesting();
// The sink the last start() installed, while it is installed (tests flush it).
std::shared_ptr<UsageAnalyticsSink> installedSinkForTesting();

} // namespace AnalyticsBootstrap
} // namespace quillstead
