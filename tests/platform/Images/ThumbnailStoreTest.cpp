/*
 * Checks how images are decoded to bounded thumbnails, converted for display and kept in a cache
 * with a byte budget. The decoder tests hand encoded bytes straight to static functions, while the
 * store tests mostly write PNG files to a temporary directory and wait for each request's task.
 * Cache hits are told by QImage::cacheKey: copies that share pixels have the same key and a fresh
 * decode gets a new one. The cached count and byte total show what the store has kept.
 */
#include "platform/Images/ThumbnailStore.h"

#include "platform/Images/VisionImageTranscoder.h"
#include "tests/platform/Images/ImageFixtures.h"
#include "tests/support/TempFixtures.h"
#include "tests/support/WaitForTask.h"

#include <QColorSpace>

#include <gtest/gtest.h>

namespace quillstead {
namespace {

using Thumbnail = ThumbnailDecoder::Thumbnail;

TEST(ThumbnailDecodingTest, TheReaderScalesToTheBoundAndKeepsTheNaturalSize)
{
    struct Row
    {
        const char *name;
        QByteArray bytes;
        int maxPixelSize;
        QSize expectedImage;
        QSizeF expectedNatural;
    };
    // The longer side is brought down to the bound, so 400 × 300 at 100 gives 100 × 75. The
    // natural size is the one shown, before scaling: orientation 6 turns the stored 400 × 300 into
    // 300 × 400, and the thumbnail into 75 × 100. Bounds are clamped to 1 to 4096: 100000 becomes
    // 4096, which takes 5000 × 10 to 4096 × 8 (10 × 4096 / 5000 is 8.19), and 0 becomes 1, where
    // neither side may vanish.
    const std::vector<Row> rows{
        {"landscape shrinks", test::encodeImage(test::filledImage(400, 300), "png"), 100, {100, 75}, {400, 300}},
        {"small is never enlarged", test::encodeImage(test::filledImage(40, 30), "png"), 100, {40, 30}, {40, 30}},
        {"orientation 6 turns the natural size",
         test::jpegWithOrientation(test::filledImage(400, 300), 6),
         100,
         {75, 100},
         {300, 400}},
        {"orientation 3 keeps it",
         test::jpegWithOrientation(test::filledImage(400, 300), 3),
         100,
         {100, 75},
         {400, 300}},
        {"a bound above the ceiling is clamped",
         test::encodeImage(test::filledImage(5000, 10), "png"),
         100000,
         {4096, 8},
         {5000, 10}},
        {"a bound below 1 is clamped", test::encodeImage(test::filledImage(40, 30), "png"), 0, {1, 1}, {40, 30}},
    };
    for (const Row &row : rows) {
        const std::optional<Thumbnail> thumbnail = ThumbnailDecoder::decodeData(row.bytes, row.maxPixelSize);
        ASSERT_TRUE(thumbnail) << row.name;
        EXPECT_EQ(thumbnail->image.size(), row.expectedImage) << row.name;
        EXPECT_EQ(thumbnail->naturalSize, row.expectedNatural) << row.name;
        EXPECT_FALSE(ThumbnailDecoder::needsDisplayConversion(thumbnail->image)) << row.name;
        // Four bytes a pixel: 100 × 75 costs 30,000.
        EXPECT_EQ(thumbnail->byteCost(), qint64(row.expectedImage.width()) * row.expectedImage.height() * 4)
            << row.name;
    }
    EXPECT_FALSE(ThumbnailDecoder::decodeData("not an image", 100));
}

TEST(ThumbnailDecodingTest, AHeaderClaimingEnormousDimensionsDecodesToNothing)
{
    // At four bytes a pixel this would be 40 GB. The header's checksum is rewritten to match, so
    // the claimed size is not given away as mere corruption.
    const QByteArray huge = test::pngClaiming(100000, 100000);
    EXPECT_FALSE(ThumbnailDecoder::decodeData(huge, 640)) << "bounded by the reader's allocation limit";
    EXPECT_FALSE(VisionImageTranscoder::transcodeForGateway(huge, QStringLiteral("image/bmp"), QStringLiteral("a.bmp")))
        << "the transcoder decodes the whole image and is refused the same way";
    EXPECT_FALSE(VisionImageTranscoder::jpegData(huge));
}

TEST(ThumbnailDecodingTest, DisplayConversion)
{
    auto withSpace = [](QImage image, const QColorSpace &space) {
        image.setColorSpace(space);
        return image;
    };
    const QImage rgb = test::filledImage(4, 4);
    struct Row
    {
        const char *name;
        QImage image;
        bool needsConversion;
        QColorSpace expectedSpace;
    };
    // Format and colour space both count: Adobe RGB is drawn as it is in RGB32 but needs
    // converting from RGB888. An image that is converted keeps a wide space by going to Display
    // P3; the others go to sRGB.
    const std::vector<Row> rows{
        {"no colour space is taken as sRGB", rgb, true, QColorSpace(QColorSpace::SRgb)},
        {"sRGB opaque needs nothing", withSpace(rgb, QColorSpace::SRgb), false, QColorSpace(QColorSpace::SRgb)},
        {"Display P3 stays wide", withSpace(rgb.convertToFormat(QImage::Format_RGB888), QColorSpace::DisplayP3), true,
         QColorSpace(QColorSpace::DisplayP3)},
        {"Adobe RGB to convert goes to Display P3",
         withSpace(rgb.convertToFormat(QImage::Format_RGB888), QColorSpace::AdobeRgb), true,
         QColorSpace(QColorSpace::DisplayP3)},
        {"32-bit Adobe RGB is drawn as it is", withSpace(rgb, QColorSpace::AdobeRgb), false,
         QColorSpace(QColorSpace::AdobeRgb)},
        {"linear sRGB goes to sRGB", withSpace(rgb.convertToFormat(QImage::Format_ARGB32), QColorSpace::SRgbLinear),
         true, QColorSpace(QColorSpace::SRgb)},
        {"indexed", withSpace(rgb.convertToFormat(QImage::Format_Indexed8), QColorSpace::SRgb), true,
         QColorSpace(QColorSpace::SRgb)},
    };
    for (const Row &row : rows) {
        EXPECT_EQ(ThumbnailDecoder::needsDisplayConversion(row.image), row.needsConversion) << row.name;
        const QImage converted = ThumbnailDecoder::convertedForDisplay(row.image);
        // Conversion must settle in one pass: a result that still asked for it would be converted
        // again at each use.
        EXPECT_FALSE(ThumbnailDecoder::needsDisplayConversion(converted)) << row.name;
        EXPECT_TRUE(converted.format() == QImage::Format_ARGB32_Premultiplied
                    || converted.format() == QImage::Format_RGB32)
            << row.name;
        EXPECT_EQ(converted.colorSpace(), row.expectedSpace) << row.name;
    }
    EXPECT_TRUE(ThumbnailDecoder::convertedForDisplay(QImage()).isNull());
}

class ThumbnailStoreTest : public ::testing::Test
{
protected:
    // Writing under a name already used replaces that file, which the changed-file test relies on.
    QString writeImage(const QString &name, const QImage &image)
    {
        const QString path = dir.filePath(name);
        EXPECT_TRUE(test::writeBytes(path, test::encodeImage(image, "png")));
        return path;
    }

    test::TempDir dir;
};

TEST_F(ThumbnailStoreTest, ASecondRequestIsServedFromTheCache)
{
    // 1,048,576 bytes hold 34 thumbnails of 30,000 bytes, so nothing here leaves for want of room.
    ThumbnailStore store(1 << 20);
    const QString path = writeImage(QStringLiteral("a.png"), test::filledImage(400, 300));

    const std::optional<Thumbnail> first = test::waitForTask(store.thumbnail(path, 100));
    const std::optional<Thumbnail> second = test::waitForTask(store.thumbnail(path, 100));

    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->image.cacheKey(), second->image.cacheKey()) << "decoded once";
    EXPECT_EQ(store.cachedCount(), 1);
    EXPECT_EQ(store.cachedBytes(), 100 * 75 * 4);
    const std::optional<Thumbnail> larger = test::waitForTask(store.thumbnail(path, 200));
    ASSERT_TRUE(larger);
    // The bound of 200 must come from the file, not from the 100 × 75 image already cached.
    EXPECT_EQ(larger->image.size(), QSize(200, 150));
    EXPECT_EQ(store.cachedCount(), 2) << "another size is another entry";
    store.evictAll();
    EXPECT_EQ(store.cachedCount(), 0);
    EXPECT_EQ(store.cachedBytes(), 0);
}

TEST_F(ThumbnailStoreTest, RequestsMadeTogetherDecodeOnce)
{
    ThumbnailStore store(1 << 20);
    const QString path = writeImage(QStringLiteral("a.png"), test::filledImage(400, 300));
    // Both requests are made before either is waited for; waiting in between would only repeat the
    // plain cache hit.
    QCoro::Task<std::optional<Thumbnail>> a = store.thumbnail(path, 100);
    QCoro::Task<std::optional<Thumbnail>> b = store.thumbnail(path, 100);
    const std::optional<Thumbnail> first = test::waitForTask(std::move(a));
    const std::optional<Thumbnail> second = test::waitForTask(std::move(b));
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->image.cacheKey(), second->image.cacheKey());
    EXPECT_EQ(store.cachedCount(), 1);
}

TEST_F(ThumbnailStoreTest, AChangedFileIsDecodedAgainAndADeletedOneGivesNothing)
{
    ThumbnailStore store(1 << 20);
    const QString path = writeImage(QStringLiteral("a.png"), test::filledImage(400, 300));
    const std::optional<Thumbnail> before = test::waitForTask(store.thumbnail(path, 100));
    // The new picture has another shape, so a stale entry would show as 100 × 75 instead of 75 ×
    // 100.
    writeImage(QStringLiteral("a.png"), test::filledImage(300, 400, qRgb(0, 0, 255)));
    const std::optional<Thumbnail> after = test::waitForTask(store.thumbnail(path, 100));
    ASSERT_TRUE(before && after);
    EXPECT_EQ(after->image.size(), QSize(75, 100));
    EXPECT_EQ(store.cachedCount(), 2) << "the old entry ages out on its own";

    ASSERT_TRUE(QFile::remove(path));
    // Two entries made from this path are still cached, yet neither may answer for a file that is
    // gone; the failed request also leaves the count as it was.
    EXPECT_FALSE(test::waitForTask(store.thumbnail(path, 100)));
    EXPECT_EQ(store.cachedCount(), 2);
}

TEST_F(ThumbnailStoreTest, WhatIsNeverCached)
{
    ThumbnailStore store(1 << 20);
    const QByteArray png = test::encodeImage(test::filledImage(40, 30), "png");
    // Bytes handed over directly are decoded like a file, but the result is not kept.
    EXPECT_TRUE(test::waitForTask(store.thumbnail(png, 100)));
    EXPECT_EQ(store.cachedCount(), 0) << "data";

    const QString broken = dir.filePath(QStringLiteral("broken.png"));
    ASSERT_TRUE(test::writeBytes(broken, "not an image"));
    EXPECT_FALSE(test::waitForTask(store.thumbnail(broken, 100)));
    EXPECT_EQ(store.cachedCount(), 0) << "a failed decode";

    // A negative budget turns off keeping, not decoding: both requests below still get a
    // thumbnail.
    ThumbnailStore noBudget(-1);
    const QString path = writeImage(QStringLiteral("a.png"), test::filledImage(40, 30));
    const std::optional<Thumbnail> first = test::waitForTask(noBudget.thumbnail(path, 100));
    const std::optional<Thumbnail> second = test::waitForTask(noBudget.thumbnail(path, 100));
    ASSERT_TRUE(first && second);
    EXPECT_NE(first->image.cacheKey(), second->image.cacheKey()) << "a store without a budget decodes every time";
    EXPECT_EQ(noBudget.cachedCount(), 0);
}

TEST_F(ThumbnailStoreTest, TheLeastRecentlyUsedThumbnailLeavesFirst)
{
    // Room for two 100 × 75 thumbnails.
    ThumbnailStore store(2 * 100 * 75 * 4);
    const QString a = writeImage(QStringLiteral("a.png"), test::filledImage(400, 300));
    const QString b = writeImage(QStringLiteral("b.png"), test::filledImage(400, 300));
    const QString c = writeImage(QStringLiteral("c.png"), test::filledImage(400, 300));
    const std::optional<Thumbnail> firstA = test::waitForTask(store.thumbnail(a, 100));
    const std::optional<Thumbnail> firstB = test::waitForTask(store.thumbnail(b, 100));
    // Using a again makes b the least recently used. The store is then full at 60,000 bytes, so
    // the 30,000 for c push b out.
    test::waitForTask(store.thumbnail(a, 100));
    test::waitForTask(store.thumbnail(c, 100));
    EXPECT_EQ(store.cachedCount(), 2);
    // The order of these two checks matters. Asking for b decodes it anew and pushes out another
    // entry; asked first, it would evict a, the older of a and c, and the check on a would fail.
    EXPECT_EQ(test::waitForTask(store.thumbnail(a, 100))->image.cacheKey(), firstA->image.cacheKey()) << "a was used";
    EXPECT_NE(test::waitForTask(store.thumbnail(b, 100))->image.cacheKey(), firstB->image.cacheKey()) << "b left";
}

} // namespace
} // namespace quillstead
