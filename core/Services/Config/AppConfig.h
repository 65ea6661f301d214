#pragma once

#include <QHash>
#include <QString>
#include <optional>

namespace quillstead {

// The application's configuration keys (sign-in, API bases, environment, analytics).
// A value is looked up in this order: the environment variable of the same name, then
// $XDG_CONFIG_HOME/Quillstead/config.ini, then the build default set through CMake.
// A value that is empty after trimming or still contains "REPLACE_" counts as not configured.
class AppConfig
{
public:
    static inline const QString CognitoDomain = QStringLiteral("COGNITO_DOMAIN");
    static inline const QString CognitoClientId = QStringLiteral("COGNITO_CLIENT_ID");
    static inline const QString CognitoRedirectUri = QStringLiteral("COGNITO_REDIRECT_URI");
    static inline const QString WebBaseUrl = QStringLiteral("WEB_BASE_URL");
    static inline const QString ContactsApiBaseUrl = QStringLiteral("CONTACTS_API_BASE_URL");
    static inline const QString ChatApiBaseUrl = QStringLiteral("CHAT_API_BASE_URL");
    static inline const QString IntegrationsApiBaseUrl = QStringLiteral("INTEGRATIONS_API_BASE_URL");
    static inline const QString BillingApiBaseUrl = QStringLiteral("BILLING_API_BASE_URL");
    static inline const QString ApiBaseUrl = QStringLiteral("API_BASE_URL");
    static inline const QString AppEnv = QStringLiteral("APP_ENV");
    static inline const QString AnalyticsProjectKey = QStringLiteral("ANALYTICS_PROJECT_KEY");
    static inline const QString AnalyticsHost = QStringLiteral("ANALYTICS_HOST");
    static inline const QString UpdateFeedUrl = QStringLiteral("UPDATE_FEED_URL");
    // The provider API hosts; their build defaults are the public hosts.
    static inline const QString GoogleApisBaseUrl = QStringLiteral("GOOGLE_APIS_BASE_URL");
    static inline const QString GooglePeopleBaseUrl = QStringLiteral("GOOGLE_PEOPLE_BASE_URL");
    static inline const QString MicrosoftGraphBaseUrl = QStringLiteral("MICROSOFT_GRAPH_BASE_URL");
    static inline const QString SlackApiBaseUrl = QStringLiteral("SLACK_API_BASE_URL");
    // The Messages database file; unset means ~/Library/Messages/chat.db.
    static inline const QString MessagesDatabasePath = QStringLiteral("MESSAGES_DATABASE_PATH");

    // Sources are explicit so tests can build a config without touching the process.
    AppConfig(QHash<QString, QString> environment, QString iniPath, QHash<QString, QString> buildDefaults);

    // The configuration of this process (real environment, user config file, build defaults).
    // The process configuration unless another is installed through SharedInstance<const AppConfig>
    // (tests, or --devbackend runs).
    static const AppConfig &shared();
    static AppConfig *makeDefault();

    // The raw text from the first source that has the key, untrimmed; nothing when no source has it.
    std::optional<QString> raw(const QString &key) const;
    // The trimmed value when configured; nothing when missing, blank or still a placeholder.
    std::optional<QString> value(const QString &key) const;
    bool isConfigured(const QString &key) const { return value(key).has_value(); }

    // The placeholder rule, shared by callers that read values from elsewhere.
    static bool isPlaceholder(const QString &text);

    static QString defaultIniPath();

private:
    QHash<QString, QString> m_environment;
    QHash<QString, QString> m_ini;
    QHash<QString, QString> m_buildDefaults;
};

} // namespace quillstead
