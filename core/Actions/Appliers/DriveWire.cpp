#include "core/Actions/Appliers/DriveWire.h"

#include "core/Services/Coding/JsonObjectDecoding.h"
#include <QJsonArray>
#include <QJsonDocument>
#include <QUuid>

namespace quillstead::DriveWire {

namespace {

QString textOr(const QJsonObject &object, const char *key, const QString &fallback)
{
    const QJsonValue value = object.value(QLatin1String(key));
    return value.isString() ? value.toString() : fallback;
}

std::optional<qint64> sizeOf(const QJsonObject &object)
{
    const QJsonValue size = object.value(QLatin1String("size"));
    return size.isString() ? parseSize(size.toString()) : std::nullopt;
}

const QString untitled = QStringLiteral("(untitled)");
const QString octetStream = QStringLiteral("application/octet-stream");

} // namespace

std::optional<qint64> parseSize(const QString &text)
{
    qsizetype digitsFrom = 0;
    if (!text.isEmpty() && (text.front() == QLatin1Char('+') || text.front() == QLatin1Char('-')))
        digitsFrom = 1;
    if (digitsFrom == text.size())
        return std::nullopt;
    for (qsizetype i = digitsFrom; i < text.size(); ++i) {
        if (text.at(i) < QLatin1Char('0') || text.at(i) > QLatin1Char('9'))
            return std::nullopt;
    }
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
    if (base64.size() % 4 != 0)
        return std::nullopt;
    // A character beyond Latin-1 becomes "?", which the strict decoder refuses.
    QByteArray::FromBase64Result decoded
        = QByteArray::fromBase64Encoding(base64.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return std::move(decoded.decoded);
}

QByteArray newBoundary()
{
    return "quillstead-" + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toLatin1();
}

QByteArray multipartBody(const QJsonObject &metadata, const QByteArray &mime, const QByteArray &bytes,
                         const QByteArray &boundary)
{
    const QByteArray json = QJsonDocument(metadata).toJson(QJsonDocument::Compact);
    QByteArray body;
    body.reserve(bytes.size() + json.size() + mime.size() + 3 * boundary.size() + 96);
    body += "--" + boundary + "\r\n";
    body += "Content-Type: application/json; charset=UTF-8\r\n\r\n";
    body += json;
    body += "\r\n--" + boundary + "\r\n";
    body += "Content-Type: " + mime + "\r\n\r\n";
    body += bytes;
    body += "\r\n--" + boundary + "--\r\n";
    return body;
}

QString defaultExportMime(const QString &googleType)
{
    if (googleType == QLatin1String("application/vnd.google-apps.spreadsheet"))
        return QStringLiteral("text/csv");
    if (googleType == QLatin1String("application/vnd.google-apps.drawing"))
        return QStringLiteral("image/png");
    return QStringLiteral("application/pdf");
}

} // namespace quillstead::DriveWire
