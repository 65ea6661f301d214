/*
 * Builds the provider base URLs by starting from the defaults and letting each configured key
 * replace its own host, independently of the others.
 */
#include "core/Actions/Appliers/ProviderHosts.h"

#include "core/Services/Config/AppConfig.h"

namespace quillstead {

namespace {

void readHost(const AppConfig &config, const QString &key, QString &host)
{
    std::optional<QString> value = config.value(key);
    if (!value)
        return;
    if (value->endsWith(QLatin1Char('/')))
        value->chop(1);
    // A value of "/" is empty by now; assigning it would leave request URLs without a host.
    if (!value->isEmpty())
        host = *value;
}

} // namespace

ProviderHosts ProviderHosts::fromConfig(const AppConfig &config)
{
    ProviderHosts hosts;
    readHost(config, AppConfig::GoogleApisBaseUrl, hosts.googleApis);
    readHost(config, AppConfig::MicrosoftGraphBaseUrl, hosts.graph);
    readHost(config, AppConfig::GooglePeopleBaseUrl, hosts.googlePeople);
    readHost(config, AppConfig::SlackApiBaseUrl, hosts.slack);
    return hosts;
}

ProviderHosts ProviderHosts::configured()
{
    return fromConfig(AppConfig::shared());
}

} // namespace quillstead
