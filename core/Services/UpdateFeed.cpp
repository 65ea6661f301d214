/*
 * Reads a JSON list of releases and picks the one to offer as an update. parse accepts the feed
 * only as a whole: the first faulty entry ends it with an error text. newest then compares builds
 * as version numbers, not as text, and ignores whatever is not above the current build.
 */
#include "core/Services/UpdateFeed.h"

#include "core/Services/JsonMember.h"

#include <QRegularExpression>
#include <QVersionNumber>

namespace quillstead {

namespace {

std::optional<QVersionNumber> buildNumber(const QString &text)
{
    // The whole text must fit, because QVersionNumber::fromString would stop at the first odd
    // character and read "57b" as 57. "57" and "1.2.3" pass; "", "1." and "1.2b" do not.
    static const QRegularExpression digitsAndDots(QStringLiteral(R"(^\d+(\.\d+)*$)"));
    const QString trimmed = text.trimmed();
    if (!digitsAndDots.match(trimmed).hasMatch())
        return std::nullopt;
    return QVersionNumber::fromString(trimmed);
}

} // namespace

std::optional<QList<UpdateRelease>> UpdateFeedRules::parse(const QByteArray &json, QString *error)
{
    const auto object = parseJsonObject(json, error);
    if (!object)
        return std::nullopt;
    std::optional<QJsonArray> releases;
    JsonMemberReader read(*object, error);
    if (!read.optionalArray("releases", releases))
        return std::nullopt;
    // A missing list is an error, whereas "releases": [] gives an empty list, meaning simply no
    // update.
    if (!releases) {
        if (error)
            *error = QStringLiteral("\"releases\" is missing");
        return std::nullopt;
    }
    QList<UpdateRelease> list;
    for (qsizetype i = 0; i < releases->size(); ++i) {
        const QString context = QStringLiteral("releases[%1]").arg(i);
        const QJsonObject item = releases->at(i).toObject();
        JsonMemberReader entry(item, error, context);
        // Must precede the reads: toObject() above made an empty object of any other value, which
        // would be reported as a missing member.
        if (!releases->at(i).isObject())
            return entry.fail(QStringLiteral("not an object")), std::nullopt;
        UpdateRelease release;
        QString url;
        if (!(entry.requiredString("version", release.version) && entry.requiredString("build", release.build)
              && entry.requiredString("url", url)))
            return std::nullopt;
        if (!buildNumber(release.build))
            return entry.fail(QStringLiteral("\"build\" is not made of digits and dots")), std::nullopt;
        // buildNumber trims only its own copy, so the stored text is trimmed separately.
        release.build = release.build.trimmed();
        release.url = QUrl(url, QUrl::StrictMode);
        // QUrl lowercases the scheme, so "HTTPS" passes the comparison too.
        const QString scheme = release.url.scheme();
        if (!release.url.isValid() || (scheme != QLatin1String("https") && scheme != QLatin1String("http")))
            return entry.fail(QStringLiteral("\"url\" is not an http(s) address")), std::nullopt;
        list.append(release);
    }
    return list;
}

std::optional<UpdateRelease> UpdateFeedRules::newest(const QList<UpdateRelease> &releases, const QString &currentBuild)
{
    const auto current = buildNumber(currentBuild);
    if (!current)
        return std::nullopt;
    std::optional<UpdateRelease> best;
    std::optional<QVersionNumber> bestBuild;
    for (const UpdateRelease &release : releases) {
        const auto build = buildNumber(release.build);
        // Segments compare as numbers, so 1.10 is above 1.9, though 1.2 is below 1.2.0.
        if (!build || *build <= *current)
            continue;
        // Strictly greater keeps the first of equal builds: with current 57 and 56, 60, 60, 58 in
        // the feed, the first 60 wins.
        if (!bestBuild || *build > *bestBuild) {
            best = release;
            bestBuild = build;
        }
    }
    return best;
}

} // namespace quillstead
