#pragma once

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

class QMimeData;

namespace quillstead {

// What a paste into the composer holds, decided from the type identifiers of the clipboard's items
// alone. Identifiers are the portable names below ("public.png", "public.file-url"...); the
// clipboard's MIME formats reach them through `typeIdentifiers`.
namespace PasteClassifier {

enum class Classification { fileURLs, image, text };

// Exact, case-sensitive membership; no type hierarchy, so an image type missing here (SVG) is
// neither image nor text.
const QSet<QString> &imageTypes();
const QSet<QString> &textTypes();

inline const QString fileURLType = QStringLiteral("public.file-url");

// Each item is the list of its type identifiers in the clipboard's order. A file URL in any item
// wins; otherwise an item whose first recognised type is an image makes the paste an image.
Classification classify(const QList<QStringList> &itemTypes);

// "Pasted image 2025-03-04 at 14.05.09.png": local time, Western digits, 24-hour clock whatever the
// user's region.
QString pastedImageFilename(const QString &fileExtension, const QDateTime &date);

// A pasted text longer than this goes with the message as a text file instead of into the composer:
// the thread shows a message of this length whole and lays it out at once, while a log of megabytes
// held the window for as long as it took to lay out.
inline constexpr qsizetype longTextCharacters = 20000;
// "Pasted text 2025-03-04 at 14.05.09.txt", stamped as a pasted image is.
QString pastedTextFilename(const QDateTime &date);

// The clipboard as one item: its formats mapped through the adapter table in their order, unknown
// formats passed on as they are (they count for nothing). "text/uri-list" becomes the file-URL type
// when it names a local file and the web-link type otherwise.
QStringList typeIdentifiers(const QMimeData &mime);
// One MIME type through the adapter table; nothing for a type the table lacks.
std::optional<QString> typeIdentifier(const QString &mimeType);

} // namespace PasteClassifier

} // namespace quillstead
