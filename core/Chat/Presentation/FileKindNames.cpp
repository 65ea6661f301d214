/*
 * Turns a MIME type into a readable name by asking sources in turn: a fixed table, then Qt's MIME
 * database, then the image, video or audio family. The input is first cut to a bare lower-case
 * type, and the first source with an answer wins. When none has one, the caller's own string comes
 * back, with its parameters and case intact.
 */
#include "core/Chat/Presentation/FileKindNames.h"

#include <QMimeDatabase>

#include <array>
#include <utility>

namespace quillstead::FileKindNames {

namespace {

using namespace Qt::StringLiterals;

// Drive's own types are in no desktop database; the office ones read better short than as the
// database's comments ("Word 2007–365 document").
constexpr std::array kNames{
    std::pair{u"application/pdf", u"PDF"},
    std::pair{u"application/vnd.google-apps.document", u"Google Doc"},
    std::pair{u"application/vnd.google-apps.spreadsheet", u"Google Sheet"},
    std::pair{u"application/vnd.google-apps.presentation", u"Google Slides"},
    std::pair{u"application/vnd.google-apps.drawing", u"Google Drawing"},
    std::pair{u"application/vnd.google-apps.form", u"Google Form"},
    std::pair{u"application/vnd.google-apps.folder", u"Folder"},
    std::pair{u"application/vnd.google-apps.shortcut", u"Shortcut"},
    std::pair{u"application/msword", u"Word document"},
    std::pair{u"application/vnd.openxmlformats-officedocument.wordprocessingml.document", u"Word document"},
    std::pair{u"application/vnd.oasis.opendocument.text", u"Text document"},
    std::pair{u"application/vnd.ms-excel", u"Spreadsheet"},
    std::pair{u"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet", u"Spreadsheet"},
    std::pair{u"application/vnd.oasis.opendocument.spreadsheet", u"Spreadsheet"},
    std::pair{u"text/csv", u"Spreadsheet"},
    std::pair{u"application/vnd.ms-powerpoint", u"Presentation"},
    std::pair{u"application/vnd.openxmlformats-officedocument.presentationml.presentation", u"Presentation"},
    std::pair{u"application/vnd.oasis.opendocument.presentation", u"Presentation"},
    std::pair{u"text/plain", u"Text"},
    std::pair{u"text/markdown", u"Markdown"},
    std::pair{u"application/json", u"JSON"},
    std::pair{u"application/zip", u"ZIP archive"},
    std::pair{u"image/png", u"PNG image"},
    std::pair{u"image/jpeg", u"JPEG image"},
    std::pair{u"image/gif", u"GIF image"},
    std::pair{u"image/webp", u"WebP image"},
    std::pair{u"image/svg+xml", u"SVG image"},
};

} // namespace

QString name(const QString &mimeType)
{
    // Parameters ("; charset=utf-8") and case name no other kind.
    const QString type = mimeType.section(u';', 0, 0).trimmed().toLower();
    // Input such as "; charset=utf-8" has nothing before the semicolon, so it goes back as it came
    // and is not looked up.
    if (type.isEmpty())
        return mimeType;
    // The table is searched ahead of the database so that its wording wins. "Text/CSV;
    // header=present" has become "text/csv" by now and reads "Spreadsheet".
    for (const auto &[known, shown] : kNames) {
        if (type == QStringView(known))
            return QString::fromUtf16(shown);
    }
    const QMimeType described = QMimeDatabase().mimeTypeForName(type);
    // A type the database does not know gives an invalid QMimeType, and a known one may have no
    // comment; both go on to the family names.
    if (described.isValid() && !described.comment().isEmpty())
        return described.comment();
    // Last resort for types without a description: an unlisted "image/x-foo" still reads "Image".
    if (type.startsWith(u"image/"))
        return u"Image"_s;
    if (type.startsWith(u"video/"))
        return u"Video"_s;
    if (type.startsWith(u"audio/"))
        return u"Audio"_s;
    return mimeType;
}

} // namespace quillstead::FileKindNames
