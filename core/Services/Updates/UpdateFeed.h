#pragma once

#include <QByteArray>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QUrl>
#include <optional>

namespace quillstead {

// One release named by the update feed.
struct UpdateRelease
{
    QString version; // shown to people ("0.4.0")
    QString build;   // compared with this build's number: digits and dots ("57", "1.2.3")
    QUrl url;        // where the release can be downloaded
    bool operator==(const UpdateRelease &) const = default;
};

// The release feed read from UPDATE_FEED_URL: a JSON object
//   {"releases": [{"version": "0.4.0", "build": "57", "url": "https://…"}, …]}
// Unknown members are ignored; a release without a version, a build of digits and dots, or an
// http(s) URL fails the whole feed, so a damaged feed never offers something half-read.
namespace UpdateFeedRules {

std::optional<QList<UpdateRelease>> parse(const QByteArray &json, QString *error = nullptr);

// The release with the highest build above `currentBuild`; nothing when none is newer or the
// current build is not a number (then no comparison is possible).
std::optional<UpdateRelease> newest(const QList<UpdateRelease> &releases, const QString &currentBuild);

} // namespace UpdateFeedRules
} // namespace quillstead

Q_DECLARE_METATYPE(quillstead::UpdateRelease)
