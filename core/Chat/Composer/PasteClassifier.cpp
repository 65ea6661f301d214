/*
 * Decides whether a paste holds file URLs, an image or text. The clipboard's MIME formats are
 * first turned into portable identifiers by typeIdentifiers, in their order, and classify then
 * compares these with imageTypes and textTypes, so the order of the formats can decide between
 * image and text. The tables are built on first use and not changed afterwards. The file name
 * helpers depend only on their arguments and the local time zone.
 */
#include "core/Chat/Composer/PasteClassifier.h"

#include "core/Chat/Composer/DroppedFileResolver.h"

#include <QHash>
#include <QLocale>
#include <QMimeData>
#include <QUrl>

namespace quillstead::PasteClassifier {

namespace {

// Keys match exactly, parameters such as ";charset=utf-8" included. An identifier added here
// affects classify only when imageTypes or textTypes lists it too. "text/uri-list" is absent
// because its meaning depends on the URLs.
const QHash<QString, QString> &mimeAdapter()
{
    static const QHash<QString, QString> table{
        {QStringLiteral("image/png"), QStringLiteral("public.png")},
        {QStringLiteral("image/jpeg"), QStringLiteral("public.jpeg")},
        {QStringLiteral("image/tiff"), QStringLiteral("public.tiff")},
        {QStringLiteral("image/heic"), QStringLiteral("public.heic")},
        {QStringLiteral("image/heif"), QStringLiteral("public.heif")},
        {QStringLiteral("image/gif"), QStringLiteral("com.compuserve.gif")},
        {QStringLiteral("image/webp"), QStringLiteral("org.webmproject.webp")},
        {QStringLiteral("image/bmp"), QStringLiteral("com.microsoft.bmp")},
        // Qt's own in-process image format.
        {QStringLiteral("application/x-qt-image"), QStringLiteral("public.image")},
        {QStringLiteral("text/plain"), QStringLiteral("public.plain-text")},
        {QStringLiteral("text/plain;charset=utf-8"), QStringLiteral("public.utf8-plain-text")},
        {QStringLiteral("UTF8_STRING"), QStringLiteral("public.utf8-plain-text")},
        {QStringLiteral("text/plain;charset=utf-16"), QStringLiteral("public.utf16-external-plain-text")},
        {QStringLiteral("text/rtf"), QStringLiteral("public.rtf")},
        {QStringLiteral("application/rtf"), QStringLiteral("public.rtf")},
        {QStringLiteral("text/html"), QStringLiteral("public.html")},
        {QStringLiteral("text/x-moz-url"), QStringLiteral("public.url")},
    };
    return table;
}

QString stamp(const QDateTime &date)
{
    // The word "at" is quoted because a bare "a" is a format letter. MM is the month, mm the
    // minute.
    return QLocale::c().toString(date.toLocalTime(), QStringLiteral("yyyy-MM-dd 'at' HH.mm.ss"));
}

} // namespace

const QSet<QString> &imageTypes()
{
    static const QSet<QString> types{
        QStringLiteral("public.image"),       QStringLiteral("public.png"),
        QStringLiteral("public.jpeg"),        QStringLiteral("public.tiff"),
        QStringLiteral("public.heic"),        QStringLiteral("public.heif"),
        QStringLiteral("com.compuserve.gif"), QStringLiteral("org.webmproject.webp"),
        QStringLiteral("com.microsoft.bmp"),
    };
    return types;
}

const QSet<QString> &textTypes()
{
    static const QSet<QString> types{
        QStringLiteral("public.utf8-plain-text"),
        QStringLiteral("public.utf16-external-plain-text"),
        QStringLiteral("public.plain-text"),
        QStringLiteral("public.rtf"),
        QStringLiteral("com.apple.flat-rtfd"),
        QStringLiteral("public.html"),
        QStringLiteral("public.url"),
    };
    return types;
}

Classification classify(const QList<QStringList> &itemTypes)
{
    bool sawImage = false;
    // An item listing "public.html" before "public.png" counts as text, the reverse as an image.
    // The loop goes on after an image, as a later item may hold a file URL. No items at all gives
    // text.
    for (const QStringList &types : itemTypes) {
        // The whole item is searched first, so a file URL listed after an image type still wins.
        if (types.contains(fileURLType))
            return Classification::fileURLs;
        for (const QString &type : types) {
            if (imageTypes().contains(type)) {
                sawImage = true;
                break;
            }
            if (textTypes().contains(type))
                break;
        }
    }
    return sawImage ? Classification::image : Classification::text;
}

QString pastedImageFilename(const QString &fileExtension, const QDateTime &date)
{
    // The extension comes without its dot, which is added here.
    return QStringLiteral("Pasted image ") + stamp(date) + u'.' + fileExtension;
}

QString pastedTextFilename(const QDateTime &date)
{
    return QStringLiteral("Pasted text ") + stamp(date) + QStringLiteral(".txt");
}

std::optional<QString> typeIdentifier(const QString &mimeType)
{
    const auto found = mimeAdapter().constFind(mimeType);
    if (found == mimeAdapter().constEnd())
        return std::nullopt;
    return *found;
}

QStringList typeIdentifiers(const QMimeData &mime)
{
    QStringList identifiers;
    for (const QString &format : mime.formats()) {
        if (format == QLatin1String("text/uri-list")) {
            identifiers.append(DroppedFileResolver::namesLocalFiles(mime.urls()) ? fileURLType
                                                                                 : QStringLiteral("public.url"));
            continue;
        }
        // Two formats may give the same identifier, as "UTF8_STRING" and
        // "text/plain;charset=utf-8" do; duplicates are kept and make no difference to classify.
        identifiers.append(typeIdentifier(format).value_or(format));
    }
    return identifiers;
}

} // namespace quillstead::PasteClassifier
