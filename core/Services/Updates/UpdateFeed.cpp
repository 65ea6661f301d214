/*
 * Turns the release feed into a list and selects the newest release above the running build.
 * Decoding runs inside a callback given to JsonObjectDecoding, with one nested callback per
 * release that reads and checks its members. newest works on any list, so it validates the builds
 * again itself.
 */
#include "core/Services/Updates/UpdateFeed.h"

#include "core/Services/Coding/JsonObjectDecoding.h"

#include <QRegularExpression>
#include <QVersionNumber>

namespace quillstead {

namespace {

std::optional<QVersionNumber> buildNumber(const QString &text)
{
    static const QRegularExpression digitsAndDots(QStringLiteral(R"(^\d+(\.\d+)*$)"));
    const QString trimmed = text.trimmed();
    // Checked before conversion, since fromString would accept a numeric start and drop the rest,
    // reading "1.2b" as 1.2.
    if (!digitsAndDots.match(trimmed).hasMatch())
        return std::nullopt;
    return QVersionNumber::fromString(trimmed);
}

} // namespace

std::optional<QList<UpdateRelease>> UpdateFeedRules::parse(const QByteArray &json, QString *error)
{
    using Releases = QList<UpdateRelease>;
    return JsonObjectDecoding::decode<Releases>(json, error, [](const JsonReader &in, Releases &list) {
        // Without this check value_or at the end could turn an absent list into an empty one, and
        // a damaged feed would look like "no update". No return follows fail here or below, so the
        // code counts on fail to leave the callback.
        if (in.value(u"releases").isUndefined())
            in.fail({}, QStringLiteral("\"releases\" is missing"));
        list = JsonObjectDecoding::objects<UpdateRelease>(
                   in, u"releases",
                   [](const JsonReader &r, UpdateRelease &release) {
                       release.version = r.required<QString>(u"version");
                       // Trimmed before the check, so the stored build is the very text that was
                       // validated.
                       release.build = r.required<QString>(u"build").trimmed();
                       if (!buildNumber(release.build))
                           r.fail(u"build", QStringLiteral("not made of digits and dots"));
                       // StrictMode makes malformed addresses invalid instead of repairing them.
                       release.url = QUrl(r.required<QString>(u"url"), QUrl::StrictMode);
                       const QString scheme = release.url.scheme();
                       if (!release.url.isValid()
                           || (scheme != QLatin1String("https") && scheme != QLatin1String("http")))
                           r.fail(u"url", QStringLiteral("not an http(s) address"));
                   })
                   .value_or(Releases());
    });
}

std::optional<UpdateRelease> UpdateFeedRules::newest(const QList<UpdateRelease> &releases, const QString &currentBuild)
{
    // An unreadable current build ends the search, as nothing could be called newer than it.
    const auto current = buildNumber(currentBuild);
    if (!current)
        return std::nullopt;
    std::optional<UpdateRelease> best;
    std::optional<QVersionNumber> bestBuild;
    for (const UpdateRelease &release : releases) {
        const auto build = buildNumber(release.build);
        // Equal builds are skipped as well, so the running release is not offered again.
        if (!build || *build <= *current)
            continue;
        // For equal candidates the earlier entry stays: from 58, 61, 61 over 57, the first 61 is
        // returned.
        if (!bestBuild || *build > *bestBuild) {
            best = release;
            bestBuild = build;
        }
    }
    return best;
}

} // namespace quillstead
