#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

class QMimeData;

namespace quillstead {

struct DroppedFile
{
    QUrl url;
    // True when url is a copy written into the dropped-files folder, false for the dragged file itself.
    bool isTemporaryCopy = false;

    friend bool operator==(const DroppedFile &, const DroppedFile &) = default;
};

// One dragged item as the drop delivered it. A drop's data can only be read while the drop event
// runs, so the data to copy is taken then; resolving happens later, off the GUI thread.
struct DropItem
{
    std::optional<QUrl> url;     // the item's URL, when it carries one
    QStringList typeIdentifiers; // MIME types, in the drop's order
    std::optional<QString> suggestedName;
    std::optional<QByteArray> representation; // the data of representationType(typeIdentifiers)
};

// Turns dropped items into local files the chat can attach: a local file resolves to itself; file
// data (an image dragged out of a browser) is copied into a folder of its own under the private
// dropped-files folder; text and web links without a suggested name resolve to nothing. Nothing
// here reports an error: an item that does not resolve is left out.
namespace DroppedFileResolver {

inline const QString tempDirectoryName = QStringLiteral("DroppedFiles");
inline const QString suggestedNameFormat = QStringLiteral("application/x-kde-suggestedfilename");

// Whether any of the URLs names a local file (what makes a drag a file drag).
bool namesLocalFiles(const QList<QUrl> &urls);

// "<cache folder>/DroppedFiles", owner-only.
QString defaultFolder();
// Removes what earlier runs left; the folder itself stays, owner-only.
void emptyFolder(const QString &folder);

// The drop's items: each URL of a drop naming local files is an item; otherwise the whole drop is one
// item whose file data, when it has any, is read now.
QList<DropItem> items(const QMimeData &mime);

// In item order; items that do not resolve are left out.
QList<DroppedFile> resolve(const QList<DropItem> &items, const QString &folder);
std::optional<DroppedFile> resolve(const DropItem &item, const QString &folder);

// A suggested name makes an item file-like; otherwise any type that is unknown or neither text nor
// a link does.
bool isFileLike(const QStringList &typeIdentifiers, const std::optional<QString> &suggestedName);
// The first type that is unknown or not a link; the first type when all are links; none for none.
std::optional<QString> representationType(const QStringList &typeIdentifiers);
// The source's name, else the last component of the preferred name, else "Dropped-" and six hex
// digits; the type's extension is added when the name has none.
QString filename(const QString &sourceName, const std::optional<QString> &preferredName, const QString &type);
// Writes the data into <folder>/<new UUID>/<filename>; none (and no UUID folder left) on failure.
std::optional<DroppedFile> copyToTemp(const QByteArray &data, const QString &sourceName,
                                      const std::optional<QString> &preferredName, const QString &type,
                                      const QString &folder);

} // namespace DroppedFileResolver

} // namespace quillstead
