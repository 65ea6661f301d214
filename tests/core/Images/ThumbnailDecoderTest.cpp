/*
 * Checks the size arithmetic for thumbnails: maxPixelSize() turns a length and a scale into a
 * whole pixel count from 1 to 4096, and displaySize() fits an image into a square without
 * enlarging it. The tables include zero, negative, infinite and NaN input, for which a usable size
 * must still come out.
 */
#include "core/Images/ThumbnailDecoder.h"

#include <gtest/gtest.h>

#include <limits>

namespace quillstead {
namespace {

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

TEST(ThumbnailDecoderTest, MaxPixelSize)
{
    struct Row
    {
        const char *name;
        double points;
        double scale;
        int expected;
    };
    // 100.2 * 1.5 is 150.3 and is rounded up to 151. 1e308 * 10 overflows to infinity, so the
    // clamp has to come before the conversion to int, which would be undefined.
    const std::vector<Row> rows{
        {"1x", 620, 1, 620},
        {"2x", 620, 2, 1240},
        {"rounded up", 100.2, 1.5, 151},
        {"zero scale counts as 1", 300, 0, 300},
        {"negative scale counts as 1", 300, -2, 300},
        {"infinite scale counts as 1", 300, inf, 300},
        {"nan scale counts as 1", 300, nan, 300},
        {"zero length", 0, 2, 1},
        {"negative length", -5, 2, 1},
        {"nan length", nan, 2, 1},
        {"infinite length", inf, 2, 4096},
        {"clamped above", 3000, 2, 4096},
        {"huge finite", 1e308, 10, 4096},
        {"tiny", 0.01, 1, 1},
    };
    for (const Row &row : rows)
        EXPECT_EQ(ThumbnailDecoder::maxPixelSize(row.points, row.scale), row.expected) << row.name;
}

TEST(ThumbnailDecoderTest, DisplaySizeShrinksToFitAndNeverEnlarges)
{
    struct Row
    {
        const char *name;
        QSizeF natural;
        double maxDim;
        QSizeF expected;
    };
    // The longer side sets the factor: 1000 x 3000 in 300 shrinks by 0.1 to 100 x 300. An unusable
    // side gives the full square.
    const std::vector<Row> rows{
        {"smaller stays", {120, 80}, 620, {120, 80}},
        {"wide shrinks", {2000, 1000}, 620, {620, 310}},
        {"tall shrinks", {1000, 3000}, 300, {100, 300}},
        {"half rounds away from zero", {200, 5}, 100, {100, 3}},
        {"zero side", {0, 100}, 200, {200, 200}},
        {"negative side", {-10, 100}, 200, {200, 200}},
        {"infinite side", {inf, 100}, 200, {200, 200}},
        {"nan side", {nan, 100}, 200, {200, 200}},
    };
    for (const Row &row : rows)
        EXPECT_EQ(ThumbnailDecoder::displaySize(row.natural, row.maxDim), row.expected) << row.name;
}

} // namespace
} // namespace quillstead
