/*
 * Names the official providers for display and for the connect-click event, and maps loosely
 * written provider names to them. resolve normalises the text, tries it as a wire string and then
 * looks it up in the alias table.
 */
#include "core/Chat/Payloads/OfficialIntegrations.h"

namespace quillstead {

namespace OfficialIntegrationProviders {

const QString cardConnectClickedEvent = QStringLiteral("integration_card_connect_clicked");

} // namespace OfficialIntegrationProviders

QString displayName(OfficialIntegrationProvider provider)
{
    switch (provider) {
    case OfficialIntegrationProvider::google:
        return QStringLiteral("Google");
    case OfficialIntegrationProvider::microsoft:
        return QStringLiteral("Microsoft");
    case OfficialIntegrationProvider::slack:
        return QStringLiteral("Slack");
    case OfficialIntegrationProvider::linear:
        return QStringLiteral("Linear");
    case OfficialIntegrationProvider::attio:
        return QStringLiteral("Attio");
    }
    return QString();
}

QVariantMap cardConnectClickedProperties(OfficialIntegrationProvider provider)
{
    // Carries the wire string, not displayName, so rewording a label leaves the event data
    // unchanged.
    return {{QStringLiteral("provider"), rawValue(provider)}};
}

namespace OfficialIntegrationProviders {

// Keys must be in the form resolve produces, lower case with underscores; an entry such as
// "office-365" would never be found. The table is built once, on the first call.
const QHash<QString, OfficialIntegrationProvider> &aliases()
{
    using P = OfficialIntegrationProvider;
    static const QHash<QString, P> table{
        {QStringLiteral("gmail"), P::google},
        {QStringLiteral("google_workspace"), P::google},
        {QStringLiteral("google_calendar"), P::google},
        {QStringLiteral("google_drive"), P::google},
        {QStringLiteral("gcal"), P::google},
        {QStringLiteral("outlook"), P::microsoft},
        {QStringLiteral("teams"), P::microsoft},
        {QStringLiteral("microsoft_teams"), P::microsoft},
        {QStringLiteral("office365"), P::microsoft},
        {QStringLiteral("microsoft365"), P::microsoft},
        {QStringLiteral("office_365"), P::microsoft},
        {QStringLiteral("microsoft_365"), P::microsoft},
    };
    return table;
}

std::optional<OfficialIntegrationProvider> resolve(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    // For example, " Google-Calendar " becomes "google_calendar" and finds google. Each space or
    // hyphen gives its own underscore, so "google  drive" with two spaces becomes "google__drive"
    // and matches no alias.
    QString key = text->trimmed().toLower();
    key.replace(QLatin1Char(' '), QLatin1Char('_'));
    key.replace(QLatin1Char('-'), QLatin1Char('_'));
    if (key.isEmpty())
        return std::nullopt;
    if (const auto exact = fromRawValue<OfficialIntegrationProvider>(key))
        return exact;
    // Comparing with constEnd() from a second call works because aliases() returns a reference to
    // the same static table.
    const auto it = aliases().constFind(key);
    if (it == aliases().constEnd())
        return std::nullopt;
    return *it;
}

} // namespace OfficialIntegrationProviders

} // namespace quillstead
