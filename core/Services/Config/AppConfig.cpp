/*
 * Takes a snapshot of three key-to-text maps when an object is built (environment, INI file, build
 * defaults) and answers lookups from those copies, so a variable or file changed later is not seen
 * by that object. A lookup goes through value(), which asks raw() for the first source holding the
 * key and then applies the placeholder rule to that one text. Nothing changes the maps after
 * construction.
 */
#include "core/Services/Config/AppConfig.h"

#include "AppConfigDefaults.h"
#include "core/Services/Config/SharedInstance.h"

#include <QDir>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QSettings>
#include <QStandardPaths>

namespace quillstead {

// Each text is at once the environment variable's name, the INI key and the build default's key,
// so changing one cuts off values already set under it. Static initialisers in other source files
// may run before these and must not read them.
const QString AppConfig::CognitoDomain = QStringLiteral("COGNITO_DOMAIN");
const QString AppConfig::CognitoClientId = QStringLiteral("COGNITO_CLIENT_ID");
const QString AppConfig::CognitoRedirectUri = QStringLiteral("COGNITO_REDIRECT_URI");
const QString AppConfig::WebBaseUrl = QStringLiteral("WEB_BASE_URL");
const QString AppConfig::ContactsApiBaseUrl = QStringLiteral("CONTACTS_API_BASE_URL");
const QString AppConfig::ChatApiBaseUrl = QStringLiteral("CHAT_API_BASE_URL");
const QString AppConfig::IntegrationsApiBaseUrl = QStringLiteral("INTEGRATIONS_API_BASE_URL");
const QString AppConfig::BillingApiBaseUrl = QStringLiteral("BILLING_API_BASE_URL");
const QString AppConfig::ApiBaseUrl = QStringLiteral("API_BASE_URL");
const QString AppConfig::AppEnv = QStringLiteral("APP_ENV");
const QString AppConfig::AnalyticsProjectKey = QStringLiteral("ANALYTICS_PROJECT_KEY");
const QString AppConfig::AnalyticsHost = QStringLiteral("ANALYTICS_HOST");
const QString AppConfig::UpdateFeedUrl = QStringLiteral("UPDATE_FEED_URL");
const QString AppConfig::GoogleApisBaseUrl = QStringLiteral("GOOGLE_APIS_BASE_URL");
const QString AppConfig::GooglePeopleBaseUrl = QStringLiteral("GOOGLE_PEOPLE_BASE_URL");
const QString AppConfig::MicrosoftGraphBaseUrl = QStringLiteral("MICROSOFT_GRAPH_BASE_URL");
const QString AppConfig::SlackApiBaseUrl = QStringLiteral("SLACK_API_BASE_URL");
const QString AppConfig::MessagesDatabasePath = QStringLiteral("MESSAGES_DATABASE_PATH");

namespace {

// A missing file gives an empty map, so the file is optional. QSettings returns keys under
// [General] bare but those of other sections as "section/key", which a lookup by bare name does
// not match.
QHash<QString, QString> readIni(const QString &path)
{
    QHash<QString, QString> values;
    if (path.isEmpty() || !QFileInfo::exists(path))
        return values;
    QSettings ini(path, QSettings::IniFormat);
    for (const QString &key : ini.allKeys())
        values.insert(key, ini.value(key).toString());
    return values;
}

QHash<QString, QString> processEnvironment()
{
    QHash<QString, QString> env;
    const auto system = QProcessEnvironment::systemEnvironment();
    for (const QString &key : system.keys())
        env.insert(key, system.value(key));
    return env;
}

} // namespace

AppConfig::AppConfig(QHash<QString, QString> environment, QString iniPath, QHash<QString, QString> buildDefaults)
    : m_environment(std::move(environment))
    , m_ini(readIni(iniPath))
    , m_buildDefaults(std::move(buildDefaults))
{
}

const AppConfig &AppConfig::shared()
{
    return SharedInstance<const AppConfig>::get();
}

// The caller owns the returned object.
AppConfig *AppConfig::makeDefault()
{
    return new AppConfig(processEnvironment(), defaultIniPath(), detail::appConfigBuildDefaults());
}

// The generic location carries no application name, so the path does not depend on what
// QCoreApplication is set to.
QString AppConfig::defaultIniPath()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(QStringLiteral("Quillstead/config.ini"));
}

std::optional<QString> AppConfig::raw(const QString &key) const
{
    // Presence decides, not content: a variable set to empty text still wins over the INI file and
    // the build default.
    if (auto it = m_environment.constFind(key); it != m_environment.constEnd())
        return it.value();
    if (auto it = m_ini.constFind(key); it != m_ini.constEnd())
        return it.value();
    if (auto it = m_buildDefaults.constFind(key); it != m_buildDefaults.constEnd())
        return it.value();
    return std::nullopt;
}

bool AppConfig::isPlaceholder(const QString &text)
{
    return text.trimmed().isEmpty() || text.contains(QLatin1String("REPLACE_"));
}

std::optional<QString> AppConfig::value(const QString &key) const
{
    const auto text = raw(key);
    // A blank or placeholder text ends the lookup here; later sources are not tried. With
    // API_BASE_URL blank in the environment and filled in the INI file, the result is nothing.
    if (!text || isPlaceholder(*text))
        return std::nullopt;
    return text->trimmed();
}

} // namespace quillstead
