/*
 * Turns the answers of the onboarding form into the JSON body sent to the backend, and checks the
 * web addresses among them. firstInvalidField() and payload() both rely on
 * OnboardingProfileURL::normalize(), so an address that passes the check is one the body can
 * carry. payload() reports nothing and leaves out addresses it can't use, so a caller that wants
 * the user told has to ask firstInvalidField() first. Free texts are collapsed before they are
 * clamped, so the limits count the cleaned text.
 */
#include "core/Services/Account/OnboardingProfile.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <QTextBoundaryFinder>
#include <QUrl>

namespace quillstead {

namespace {

// What the form shows for each source.
const std::pair<HeardAboutSource, const char *> kLabels[] = {
    {HeardAboutSource::friendOrColleague, "Friend or colleague"},
    {HeardAboutSource::newsletter, "Newsletter"},
    {HeardAboutSource::search, "Google / search"},
    {HeardAboutSource::linkedin, "LinkedIn"},
    {HeardAboutSource::xTwitter, "X (Twitter)"},
    {HeardAboutSource::youtube, "YouTube"},
    {HeardAboutSource::podcast, "Podcast"},
    {HeardAboutSource::aiAssistant, "ChatGPT / an AI assistant"},
    {HeardAboutSource::other, "Other"},
};

} // namespace

QString HeardAboutSources::label(HeardAboutSource source)
{
    for (const auto &[candidate, label] : kLabels) {
        if (candidate == source)
            return QString::fromUtf8(label);
    }
    // Reached only for a value without a row in kLabels: a new enumerator needs a row there, or
    // its label is a null string.
    return {};
}

int OnboardingProfileLimits::length(const QString &text)
{
    return static_cast<int>(text.size());
}

QString OnboardingProfileLimits::clamp(const QString &text, int limit)
{
    if (text.size() <= limit)
        return text;
    // A plain left(limit) could cut a surrogate pair or a combining sequence in two. The last
    // boundary within the limit wins: with limit 4, "abc" followed by a two-unit emoji has
    // boundaries at 3 and 5, so "abc" is returned.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    // Stays 0 when the first character alone is longer than the limit, which gives an empty
    // string.
    qsizetype end = 0;
    while (true) {
        const qsizetype next = finder.toNextBoundary();
        if (next == -1 || next > limit)
            break;
        end = next;
    }
    return text.left(end);
}

std::optional<QString> OnboardingProfileURL::normalize(const QString &text)
{
    const QString trimmed = text.trimmed();
    // Measured on the typed text, before a scheme is added or anything is percent-encoded, so the
    // result can be longer than the limit.
    if (trimmed.isEmpty() || trimmed.size() > OnboardingProfileLimits::url)
        return std::nullopt;

    static const QRegularExpression schemePrefix(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*:"));
    const QString withScheme = schemePrefix.match(trimmed).hasMatch() ? trimmed : QStringLiteral("https://") + trimmed;

    QUrl url(withScheme, QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;

    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("https") && scheme != QLatin1String("http"))
        return std::nullopt;
    if (!url.userName().isEmpty() || !url.password().isEmpty())
        return std::nullopt;

    // The encoded form of an international host is ASCII, so the checks below and the stored
    // address work on the same text.
    QString host = url.host(QUrl::FullyEncoded).toLower();
    if (host.isEmpty())
        return std::nullopt;
    // Has to come before the name checks: "printer.local." would otherwise slip past the ".local"
    // suffix.
    if (host.endsWith(QLatin1Char('.')))
        host.chop(1);

    static const QRegularExpression ipv4(QStringLiteral(R"(^\d{1,3}(\.\d{1,3}){3}$)"));
    if (host.startsWith(QLatin1Char('[')) || host.contains(QLatin1Char(':')) || ipv4.match(host).hasMatch())
        return std::nullopt;
    if (!host.contains(QLatin1Char('.')) || host == QLatin1String("localhost"))
        return std::nullopt;
    for (const char *suffix : {".localhost", ".local", ".internal", ".localdomain", ".arpa"}) {
        if (host.endsWith(QLatin1String(suffix)))
            return std::nullopt;
    }

    const int port = url.port();
    if (port != -1 && port != 80 && port != 443)
        return std::nullopt;
    if ((port == 443 && scheme == QLatin1String("https")) || (port == 80 && scheme == QLatin1String("http")))
        url.setPort(-1);

    url.setScheme(scheme);
    url.setHost(host);
    if (url.path().isEmpty())
        url.setPath(QStringLiteral("/"));
    if (!url.isValid())
        return std::nullopt;
    const QString result = url.toString(QUrl::FullyEncoded);
    if (result.isEmpty())
        return std::nullopt;
    return result;
}

std::optional<OnboardingProfileDraft::InvalidField> OnboardingProfileDraft::firstInvalidField() const
{
    // Matches payload(), which sends the website for work use only, so text left in a field that
    // won't be sent does not block the form.
    if (usage == ProfileUsage::work) {
        const QString site = website.trimmed();
        if (!site.isEmpty() && !OnboardingProfileURL::normalize(site))
            return InvalidField::website();
    }
    for (qsizetype i = 0; i < links.size(); ++i) {
        const QString entry = links.at(i).trimmed();
        if (!entry.isEmpty() && !OnboardingProfileURL::normalize(entry))
            return InvalidField::link(static_cast<int>(i));
    }
    return std::nullopt;
}

QString OnboardingProfileDraft::collapse(const QString &text)
{
    return text.simplified();
}

QJsonObject OnboardingProfileDraft::payload() const
{
    QJsonObject profile;
    const auto put = [&profile](const char *key, const QString &text, int limit) {
        const QString collapsed = collapse(text);
        if (!collapsed.isEmpty())
            profile.insert(QLatin1String(key), OnboardingProfileLimits::clamp(collapsed, limit));
    };

    put("first_name", firstName, OnboardingProfileLimits::firstName);
    put("role", role, OnboardingProfileLimits::role);
    if (usage) {
        profile.insert(QStringLiteral("usage"), rawValue(*usage));
        if (*usage == ProfileUsage::work) {
            put("company", company, OnboardingProfileLimits::company);
            const QString site = website.trimmed();
            if (!site.isEmpty()) {
                if (const auto normalized = OnboardingProfileURL::normalize(site))
                    profile.insert(QStringLiteral("website"), *normalized);
            }
        }
    }

    QStringList kept;
    // The cut comes before blanks and duplicates are dropped, so a sixth entry is not sent even
    // when an earlier one is blank.
    for (const QString &entry : links.mid(0, OnboardingProfileLimits::links)) {
        const QString trimmed = entry.trimmed();
        if (trimmed.isEmpty())
            continue;
        if (const auto normalized = OnboardingProfileURL::normalize(trimmed); normalized && !kept.contains(*normalized))
            kept.append(*normalized);
    }
    if (!kept.isEmpty())
        profile.insert(QStringLiteral("links"), QJsonArray::fromStringList(kept));

    put("about", about, OnboardingProfileLimits::about);

    QJsonObject result;
    // The three keys are present whatever was answered, with null for no answer; an untouched
    // draft gives the same object as skipPayload().
    result.insert(QStringLiteral("onboarding_profile"), profile.isEmpty() ? QJsonValue(QJsonValue::Null) : profile);
    result.insert(QStringLiteral("heard_about"),
                  heardAbout ? QJsonValue(rawValue(*heardAbout)) : QJsonValue(QJsonValue::Null));
    const QString other = collapse(heardAboutOther);
    result.insert(QStringLiteral("heard_about_other"),
                  heardAbout == HeardAboutSource::other && !other.isEmpty()
                      ? QJsonValue(OnboardingProfileLimits::clamp(other, OnboardingProfileLimits::heardAboutOther))
                      : QJsonValue(QJsonValue::Null));
    return result;
}

QJsonObject OnboardingProfileDraft::skipPayload()
{
    return QJsonObject{
        {QStringLiteral("onboarding_profile"), QJsonValue::Null},
        {QStringLiteral("heard_about"), QJsonValue::Null},
        {QStringLiteral("heard_about_other"), QJsonValue::Null},
    };
}

bool OnboardingProfileDraft::continueBlocks(std::optional<int> status)
{
    // An empty optional is unequal to 400, so a call that got no status does not block.
    return status == 400;
}

} // namespace quillstead
