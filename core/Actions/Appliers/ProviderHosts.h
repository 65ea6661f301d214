#pragma once

#include <QString>

namespace quillstead {

class AppConfig;

// The provider API hosts (scheme and host, no trailing "/"): the public ones unless configured
// otherwise; tests and development runs point them at the stand-in.
struct ProviderHosts
{
    QString googleApis = QStringLiteral("https://www.googleapis.com");
    QString graph = QStringLiteral("https://graph.microsoft.com");
    QString googlePeople = QStringLiteral("https://people.googleapis.com");
    QString slack = QStringLiteral("https://slack.com");

    // The configured hosts (GOOGLE_APIS_BASE_URL, MICROSOFT_GRAPH_BASE_URL, GOOGLE_PEOPLE_BASE_URL,
    // SLACK_API_BASE_URL); a key that is not configured keeps its public host. One trailing "/" is dropped.
    static ProviderHosts fromConfig(const AppConfig &config);
    // From the process configuration.
    static ProviderHosts configured();

    bool operator==(const ProviderHosts &) const = default;
};

} // namespace quillstead
