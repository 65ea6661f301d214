/*
 * Reads Drive's JSON answers into plain structs and builds the body of a multipart upload, without
 * any network access. The parsers fill in or leave out optional fields, and return nothing only
 * when the answer is unusable as a whole. File content travels as Base64 text: cleanedContent
 * removes the white space that strict decoding would refuse, and multipartBody decodes the text
 * straight into the upload body.
 */
#include "core/Actions/Appliers/DriveWire.h"

#include "core/Services/Coding/Base64Text.h"
#include "core/Services/Coding/JsonObjectDecoding.h"
#include <QJsonArray>
#include <QJsonDocument>
#include <QUuid>

namespace quillstead::DriveWire {

const QString returnedFields = QStringLiteral("id,name,mimeType,webViewLink,size,parents");
const QString metadataFields = QStringLiteral("name,mimeType,size,parents");
const QString folderMime = QStringLiteral("application/vnd.google-apps.folder");

namespace {

// The fallback stands in for a missing, null or non-text value only; an empty text is kept, so a
// name of "" does not become "(untitled)".
QString textOr(const QJsonObject &object, const char *key, const QString &fallback)
{
    const QJsonValue value = object.value(QLatin1String(key));
    return value.isString() ? value.toString() : fallback;
}

// Only a JSON text counts as a size: "1024" gives 1024, the number 1024 gives nothing.
std::optional<qint64> sizeOf(const QJsonObject &object)
{
    const QJsonValue size = object.value(QLatin1String("size"));
    return size.isString() ? parseSize(size.toString()) : std::nullopt;
}

const QString untitled = QStringLiteral("(untitled)");
const QString octetStream = QStringLiteral("application/octet-stream");

} // namespace

// The characters are checked by hand because toLongLong ignores surrounding white space: "+12"
// gives 12 and "-5" gives -5, but " 12" gives nothing.
std::optional<qint64> parseSize(const QString &text)
{
    qsizetype digitsFrom = 0;
    if (!text.isEmpty() && (text.front() == QLatin1Char('+') || text.front() == QLatin1Char('-')))
        digitsFrom = 1;
    // Catches both the empty text (0 of 0) and a lone sign (1 of 1).
    if (digitsFrom == text.size())
        return std::nullopt;
    for (qsizetype i = digitsFrom; i < text.size(); ++i) {
        if (text.at(i) < QLatin1Char('0') || text.at(i) > QLatin1Char('9'))
            return std::nullopt;
    }
    // Digits alone can still overflow: 9223372036854775808, one past the largest qint64, clears
    // `ok`.
    bool ok = false;
    const qint64 value = text.toLongLong(&ok, 10);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

std::optional<File> parseFile(const QByteArray &body)
{
    const std::optional<QJsonObject> object = JsonObjectDecoding::object(body);
    if (!object)
        return std::nullopt;
    const QJsonValue id = object->value(QLatin1String("id"));
    if (!id.isString())
        return std::nullopt;
    const QJsonValue link = object->value(QLatin1String("webViewLink"));
    return File{id.toString(), textOr(*object, "name", untitled), textOr(*object, "mimeType", octetStream),
                link.isString() ? std::optional<QString>(link.toString()) : std::nullopt, sizeOf(*object)};
}

std::optional<Metadata> parseMetadata(const QByteArray &body)
{
    const std::optional<QJsonObject> object = JsonObjectDecoding::object(body);
    if (!object)
        return std::nullopt;
    Metadata metadata{textOr(*object, "name", untitled), textOr(*object, "mimeType", octetStream), sizeOf(*object),
                      std::nullopt};
    const QJsonValue parents = object->value(QLatin1String("parents"));
    if (parents.isArray()) {
        QStringList ids;
        // One entry that is no text discards the whole list: ["a", 3] leaves `parents` unset,
        // whereas [] gives a list that is present and empty.
        bool allTexts = true;
        for (const QJsonValue &parent : parents.toArray()) {
            allTexts = allTexts && parent.isString();
            ids.append(parent.toString());
        }
        if (allTexts)
            metadata.parents = ids;
    }
    return metadata;
}

QString cleanedContent(QString base64)
{
    base64.removeIf([](QChar c) { return c.isSpace(); });
    return base64;
}

std::optional<QByteArray> decodeContent(const QString &base64)
{
    return Base64Text::strictDecode(QStringView(base64));
}

// A fresh random value keeps the delimiter from turning up in the content, which multipartBody
// does not search for it.
QByteArray newBoundary()
{
    return "quillstead-" + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toLatin1();
}

std::optional<QByteArray> multipartBody(const QJsonObject &metadata, const QByteArray &mime, const QString &base64,
                                        const QByteArray &boundary)
{
    const std::optional<qsizetype> size = Base64Text::strictDecodedSize(base64);
    if (!size)
        return std::nullopt;
    const QByteArray json = QJsonDocument(metadata).toJson(QJsonDocument::Compact);
    QByteArray body;
    // The fixed text around the three boundaries comes to 85 bytes, so 96 covers it and the body
    // need not grow while it is filled. Raise the number if header lines are added.
    body.reserve(*size + json.size() + mime.size() + 3 * boundary.size() + 96);
    body += "--" + boundary + "\r\n";
    body += "Content-Type: application/json; charset=UTF-8\r\n\r\n";
    body += json;
    body += "\r\n--" + boundary + "\r\n";
    body += "Content-Type: " + mime + "\r\n\r\n";
    // Decoded in place: a 25 MB file is not held twice.
    const qsizetype start = body.size();
    body.resize(start + *size);
    // The pointer is taken after the resize, which may move the buffer. The decoder fills the
    // bytes the resize added.
    if (!Base64Text::strictDecodeInto(base64, body.data() + start))
        return std::nullopt;
    body += "\r\n--" + boundary + "--\r\n";
    return body;
}

QString defaultExportMime(const QString &googleType)
{
    if (googleType == QLatin1String("application/vnd.google-apps.spreadsheet"))
        return QStringLiteral("text/csv");
    if (googleType == QLatin1String("application/vnd.google-apps.drawing"))
        return QStringLiteral("image/png");
    // Any other type ends here as well, such as a document or a presentation.
    return QStringLiteral("application/pdf");
}

} // namespace quillstead::DriveWire
