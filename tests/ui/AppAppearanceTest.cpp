#include "ui/AppAppearance.h"

#include <QApplication>
#include <QImage>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>

#include <gtest/gtest.h>

namespace quillstead {
namespace {

// Whether anything but the ground is drawn: the bar is grabbed over a ground of its own.
int inkedPixels(QScrollBar &bar)
{
    const QImage image = bar.grab().toImage();
    const QRgb ground = bar.palette().color(QPalette::Window).rgb();
    int inked = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            inked += image.pixel(x, y) != ground;
    }
    return inked;
}

// The test main installs the application's style.
TEST(AppScrollBar, DrawsOnlyAThinThumbAndNothingWhenThereIsNothingToScroll)
{
    QScrollBar bar(Qt::Vertical);
    bar.setAutoFillBackground(true);
    bar.resize(bar.sizeHint().width(), 200);
    EXPECT_LE(bar.sizeHint().width(), 10) << "thin, as the app's own bars";

    bar.setRange(0, 0);
    bar.show();
    EXPECT_EQ(inkedPixels(bar), 0) << "nothing scrolls: no groove, no arrows, no thumb";

    bar.setRange(0, 400);
    bar.setPageStep(200);
    EXPECT_GT(inkedPixels(bar), 0) << "the thumb shows";

    QStyleOptionSlider option;
    option.initFrom(&bar);
    option.orientation = Qt::Vertical;
    option.minimum = bar.minimum();
    option.maximum = bar.maximum();
    option.pageStep = bar.pageStep();
    option.sliderPosition = bar.value();
    const QStyle *style = bar.style();
    EXPECT_TRUE(style->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarAddLine, &bar).isEmpty())
        << "no arrow buttons";
    const QRect thumb = style->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, &bar);
    EXPECT_NEAR(thumb.height(), 200 / 3, 2) << "a page of three";
    EXPECT_EQ(thumb.top(), 0);
}

} // namespace
} // namespace quillstead
