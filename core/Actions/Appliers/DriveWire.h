#pragma once

// The pure side of the Drive v3 calls: reading Drive's answers, the multipart upload body, the
// content rule the proposal and the upload share, and the export type of a Google document.

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace quillstead::DriveWire {

// Defined in the source file: an inline QString is initialised at start by every file that includes this.
// What every Drive write asks back.
extern const QString returnedFields;
// What a lookup before a proposal or a download asks for.
extern const QString metadataFields;
extern const QString folderMime;

// The file a write returns.
struct File
{
    QString id;
    QString name;     // "(untitled)" when Drive gave none
    QString mimeType; // "application/octet-stream" when Drive gave none
    std::optional<QString> webViewLink;
    std::optional<qint64> sizeBytes;
    bool operator==(const File &) const = default;
};

// A metadata lookup's answer.
struct Metadata
{
    QString name;
    QString mimeType;
    std::optional<qint64> sizeBytes;
    // None when missing or not a list of texts.
    std::optional<QStringList> parents;
    bool operator==(const Metadata &) const = default;
};

// A JSON object with a text "id", else nothing.
std::optional<File> parseFile(const QByteArray &body);
// Any JSON object, else nothing.
std::optional<Metadata> parseMetadata(const QByteArray &body);
// Drive's "size" text: decimal digits with an optional sign that fit 64 bits.
std::optional<qint64> parseSize(const QString &text);

// The content of a save or an update as the proposal keeps it: every white-space character removed.
QString cleanedContent(QString base64);
// Standard padded Base64, nothing lenient; nothing for any other text.
std::optional<QByteArray> decodeContent(const QString &base64);

// "quillstead-" and a fresh UUID in upper-case hexadecimal with hyphens.
QByteArray newBoundary();
// The multipart/related body of an upload: the metadata part (compact JSON), then the file part,
// the content decoded as decodeContent reads it; none where decodeContent gives none.
std::optional<QByteArray> multipartBody(const QJsonObject &metadata, const QByteArray &mime, const QString &base64,
                                        const QByteArray &boundary);

// The export type of a Google document when the caller asked for none.
QString defaultExportMime(const QString &googleType);
inline bool isGoogleDocument(const QString &mimeType)
{
    return mimeType.startsWith(QLatin1String("application/vnd.google-apps."));
}

} // namespace quillstead::DriveWire
