#include "ui/RoundedPanel.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

using namespace quillstead;

namespace {

QImage painted(qreal radius, QSize size)
{
    RoundedPanel panel(Qt::black, radius);
    panel.resize(size);
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::white);
    panel.render(&image);
    return image;
}

bool filled(const QImage &image, int x, int y)
{
    return qGray(image.pixel(x, y)) < 64;
}

} // namespace

// A radius past half the height ends the panel in half circles, the same at both ends, not in an
// ellipse that narrows along the whole width.
TEST(RoundedPanel, ARadiusPastHalfTheHeightDrawsACapsule)
{
    const QImage image = painted(1000, QSize(200, 20));
    // Just past the end cap, near the top edge: inside a capsule of radius 10, outside the ellipse.
    EXPECT_TRUE(filled(image, 12, 2));
    EXPECT_TRUE(filled(image, 187, 17));
    EXPECT_TRUE(filled(image, 100, 1));
    // The corners stay empty.
    EXPECT_FALSE(filled(image, 1, 1));
    EXPECT_FALSE(filled(image, 198, 18));
}

TEST(RoundedPanel, ASmallRadiusKeepsItsCorners)
{
    const QImage image = painted(4, QSize(200, 40));
    EXPECT_FALSE(filled(image, 0, 0));
    EXPECT_TRUE(filled(image, 5, 1));
    EXPECT_TRUE(filled(image, 1, 5));
    EXPECT_TRUE(filled(image, 100, 20));
}
