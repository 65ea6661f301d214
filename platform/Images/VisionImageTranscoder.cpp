/*
 * Decides by MIME type whether an image needs re-encoding, then decodes it, writes it as a JPEG
 * and derives the new file name. Each step that fails ends the chain with no result, so a caller
 * gets either a complete replacement or nothing.
 */
#include "platform/Images/VisionImageTranscoder.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QSet>

namespace quillstead {

namespace {
const QSet<QString> &gatewaySupported()
{
    static const QSet<QString> types{QStringLiteral("image/jpeg"), QStringLiteral("image/png"),
                                     QStringLiteral("image/gif"), QStringLiteral("image/webp")};
    return types;
}
} // namespace

bool VisionImageTranscoder::needsTranscode(const QString &mime)
{
    const QString lowered = mime.toLower();
    // "IMAGE/HEIC" gives true; "image/PNG" gives false once lowered, and "application/pdf" fails
    // the prefix.
    return lowered.startsWith(QLatin1String("image/")) && !gatewaySupported().contains(lowered);
}

std::optional<VisionImageTranscoder::Transcoded> VisionImageTranscoder::transcodeForGateway(
    const QByteArray &data, const QString &mime, const std::optional<QString> &filename)
{
    if (!needsTranscode(mime))
        return std::nullopt;
    std::optional<QByteArray> jpeg = jpegData(data);
    if (!jpeg)
        return std::nullopt;
    return Transcoded{std::move(*jpeg), QStringLiteral("image/jpeg"), jpegFilename(filename)};
}

std::optional<QByteArray> VisionImageTranscoder::jpegData(const QByteArray &data)
{
    QBuffer input;
    input.setData(data);
    if (!input.open(QIODevice::ReadOnly))
        return std::nullopt;
    QImageReader reader(&input);
    reader.setAutoTransform(true); // orientation goes into the pixels; the JPEG carries none
    // Asked before read(), while the reader still stands at the header of this image.
    const bool sizeKnown = reader.size().isValid() && !reader.size().isEmpty();
    QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    // An 8192x2048 image whose size was not announced becomes 4096x1024; one with a known size
    // keeps its resolution however large it is.
    if (!sizeKnown && std::max(image.width(), image.height()) > unknownSizeMaxPixels)
        image = image.scaled(unknownSizeMaxPixels, unknownSizeMaxPixels, Qt::KeepAspectRatio, Qt::SmoothTransformation);

    QByteArray jpeg;
    QBuffer output(&jpeg);
    output.open(QIODevice::WriteOnly);
    QImageWriter writer(&output, "jpeg");
    writer.setQuality(jpegQuality);
    if (!writer.write(image))
        return std::nullopt;
    return jpeg;
}

QString VisionImageTranscoder::jpegFilename(const std::optional<QString> &filename)
{
    static const QString fallback = QStringLiteral("photo.jpg");
    if (!filename || filename->isEmpty())
        return fallback;
    // The last dot and what follows it is the extension, unless that dot starts the name.
    const qsizetype dot = filename->lastIndexOf(u'.');
    // Only the last extension goes: "a.b.heic" gives "a.b" and "scan" stays whole. For ".heic" the
    // dot is at 0, so the base equals the name and the fallback is used below.
    const QString base = dot > 0 ? filename->left(dot) : *filename;
    if (base.isEmpty() || (base.startsWith(u'.') && base == *filename))
        return fallback;
    return base + QStringLiteral(".jpg");
}

} // namespace quillstead
