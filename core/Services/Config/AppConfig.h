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
    // Defined in the source file: an inline QString is initialised at start by every file that includes this.
    static const QString CognitoDomain;
    static const QString CognitoClientId;
    static const QString CognitoRedirectUri;
    static const QString WebBaseUrl;
    static const QString ContactsApiBaseUrl;
    static const QString ChatApiBaseUrl;
    static const QString IntegrationsApiBaseUrl;
    static const QString BillingApiBaseUrl;
    static const QString ApiBaseUrl;
    static const QString AppEnv;
    static const QString AnalyticsProjectKey;
    static const QString AnalyticsHost;
    static const QString UpdateFeedUrl;
    // The provider API hosts; their build defaults are the public hosts.
    static const QString GoogleApisBaseUrl;
    static const QString GooglePeopleBaseUrl;
    static const QString MicrosoftGraphBaseUrl;
    static const QString SlackApiBaseUrl;
    // The Messages database file; unset means ~/Library/Messages/chat.db.
    static const QString MessagesDatabasePath;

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
