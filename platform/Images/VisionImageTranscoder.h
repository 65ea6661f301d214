#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace quillstead {

// Re-encodes image attachments the model gateway cannot read (anything but JPEG, PNG, GIF and WebP)
// as JPEG before upload, and renames the file to match. Decoding goes through Qt's image readers,
// so a format without a reader on this system (HEIC on Debian 12) is left as it is. Stateless and
// CPU-bound: callers run it off the main thread.
namespace VisionImageTranscoder {

inline constexpr int jpegQuality = 90; // of 100
// Images without a known size are limited to this many pixels on their longer side.
inline constexpr int unknownSizeMaxPixels = 4096;

struct Transcoded
{
    QByteArray data;
    QString mimeType; // always "image/jpeg"
    QString filename;

    friend bool operator==(const Transcoded &, const Transcoded &) = default;
};

// An image type (any letter case) other than the four the gateway accepts.
bool needsTranscode(const QString &mime);
// Nothing when no transcode is needed or the image cannot be decoded or encoded.
std::optional<Transcoded> transcodeForGateway(const QByteArray &data, const QString &mime,
                                              const std::optional<QString> &filename);
// The whole image, its orientation applied to the pixels, as a JPEG at its own resolution.
std::optional<QByteArray> jpegData(const QByteArray &data);
// "IMG_2041.HEIC" gives "IMG_2041.jpg"; nothing usable gives "photo.jpg".
QString jpegFilename(const std::optional<QString> &filename);

} // namespace VisionImageTranscoder

} // namespace quillstead
