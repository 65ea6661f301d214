/*
 * Feeds small in-memory images through the transcoder and decodes what comes back, so size and
 * orientation are judged on the real bytes. One helper draws the picture and the other encodes it
 * in the format a test asks for. Input that is declined shows as an empty optional, and the file
 * name rule is also checked directly.
 */
#include "platform/Images/VisionImageTranscoder.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <gtest/gtest.h>

using namespace quillstead;

namespace {

// The buffer writes straight into `bytes`, so the whole file is there once write() is done. A
// failed write is reported with Qt's own message, but the function still returns.
QByteArray encode(const QImage &image, const char *format, QImageIOHandler::Transformations transform = {})
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    // A format that can carry an orientation stores it as metadata beside unturned pixels; for the
    // others Qt turns the pixels before writing.
    writer.setTransformation(transform);
    EXPECT_TRUE(writer.write(image)) << writer.errorString().toStdString();
    return bytes;
}

QImage landscape()
{
    // Width and height differ so that a quarter turn shows in the size alone.
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::white);
    for (int x = 0; x < 10; ++x)
        image.setPixel(x, 0, qRgb(255, 0, 0)); // a red mark in the top-left corner
    return image;
}

TEST(VisionImageTranscoder, LeavesGatewayTypesAndNonImagesAlone)
{
    // The same PNG bytes go in under each type, so the declared type must decide. `image/JPEG` and
    // `IMAGE/PNG` require that case is ignored.
    const QByteArray png = encode(landscape(), "png");
    for (const char *mime :
         {"image/png", "image/JPEG", "IMAGE/PNG", "image/gif", "image/webp", "application/pdf", "text/plain"})
        EXPECT_EQ(VisionImageTranscoder::transcodeForGateway(png, QString::fromLatin1(mime), QStringLiteral("a.png")),
                  std::nullopt)
            << mime;
    EXPECT_TRUE(VisionImageTranscoder::needsTranscode(QStringLiteral("image/svg+xml")));
}

TEST(VisionImageTranscoder, ReencodesOtherImagesAsJpegAtTheirOwnSize)
{
    const auto result = VisionImageTranscoder::transcodeForGateway(
        encode(landscape(), "bmp"), QStringLiteral("image/bmp"), QStringLiteral("scan.final.bmp"));
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->mimeType, QStringLiteral("image/jpeg"));
    EXPECT_EQ(result->filename, QStringLiteral("scan.final.jpg"));
    QImage decoded;
    ASSERT_TRUE(decoded.loadFromData(result->data, "jpeg"));
    EXPECT_EQ(decoded.size(), QSize(40, 30));
}

TEST(VisionImageTranscoder, AppliesTheOrientationToThePixels)
{
    // TIFF comes from an optional plugin; without it encode() could not make the input.
    if (!QImageWriter::supportedImageFormats().contains("tiff"))
        GTEST_SKIP() << "no TIFF plugin (qt6-image-formats-plugins)";
    // The file holds 40x30 pixels plus a request for a quarter turn. Dropping the request without
    // turning the pixels would leave the picture on its side.
    const QByteArray tiff = encode(landscape(), "tiff", QImageIOHandler::TransformationRotate90);
    const auto result = VisionImageTranscoder::transcodeForGateway(tiff, QStringLiteral("image/tiff"),
                                                                   QStringLiteral("IMG_2041.TIFF"));
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->filename, QStringLiteral("IMG_2041.jpg"));
    QBuffer buffer;
    buffer.setData(result->data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // An orientation left in the JPEG would make a viewer turn the already turned pixels a second
    // time.
    EXPECT_EQ(reader.transformation(), QImageIOHandler::TransformationNone);
    // The reader applies no orientation unless told to, so this is the size of the stored pixels.
    EXPECT_EQ(reader.read().size(), QSize(30, 40)); // portrait now
}

TEST(VisionImageTranscoder, UndecodableBytesAndFileNames)
{
    EXPECT_EQ(VisionImageTranscoder::transcodeForGateway("not an image", QStringLiteral("image/heic"),
                                                         QStringLiteral("x.heic")),
              std::nullopt);
    // The last dot starts the suffix. `.cover.png` has the stem `.cover`, while `.heic` has
    // nothing before its dot and falls back to `photo`, as null and absent names do.
    const std::vector<std::pair<std::optional<QString>, QString>> names = {
        {QStringLiteral("IMG_2041.HEIC"), QStringLiteral("IMG_2041.jpg")},
        {QStringLiteral("notes"), QStringLiteral("notes.jpg")},
        {QStringLiteral(".heic"), QStringLiteral("photo.jpg")},
        {QStringLiteral(".cover.png"), QStringLiteral(".cover.jpg")},
        {QString(), QStringLiteral("photo.jpg")},
        {std::nullopt, QStringLiteral("photo.jpg")},
    };
    for (const auto &[name, expected] : names)
        EXPECT_EQ(VisionImageTranscoder::jpegFilename(name), expected)
            << name.value_or(QStringLiteral("<none>")).toStdString();
}

} // namespace
