/*
 * Compares what the live view paints with a plain reference drawing, pixel by pixel, over
 * different fits, scales, focus states and alpha. For each row a patterned page becomes the view's
 * frame and also goes to the reference, which is drawn into the rectangle the view reports for its
 * surface. Both start from the same coloured canvas. The view must be shown and sized before that
 * rectangle is read.
 */
#include "app/Main/Thread/Cards/HandoffLiveView.h"

#include "ui/DesignTokens.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cstdlib>

#include <gtest/gtest.h>

using namespace quillstead;

namespace {

// A page with detail in every pixel, so a misplaced or resampled frame shows.
QImage page(QSize size, QImage::Format format)
{
    QImage image(size, format);
    // A new image holds undefined pixels, and the half-transparent ground below is blended over
    // whatever is there.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    QLinearGradient ground(0, 0, size.width(), size.height());
    // With an alpha format the page runs from alpha 160 at one corner to opaque at the other, so
    // what lies under the frame shows through in part of it.
    ground.setColorAt(0, QColor(0xf4, 0xf1, 0xea, format == QImage::Format_RGB32 ? 255 : 160));
    ground.setColorAt(1, QColor(0x1d, 0x3b, 0x5c));
    painter.fillRect(image.rect(), ground);
    for (int x = 0; x < size.width(); x += 7)
        painter.fillRect(QRect(x, 0, 1, size.height()), QColor(0xc0, 0x30, 0x30));
    return image;
}

// The view's look drawn the plain way: ground and frame under the rounded clip, then the border stroked.
QImage expected(const QImage &canvas, const QRect &shown, const QImage &frame, bool focused)
{
    // The copy keeps the device pixel ratio, so the drawing below uses the view's own units at
    // scale 1.5 and 2 as well.
    QImage out = canvas.copy();
    QPainter painter(&out);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(shown), 8, 8);
    painter.setClipPath(clip);
    QColor ground(Qt::black);
    ground.setAlphaF(0.85);
    painter.fillRect(QRectF(shown), ground);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Kept in fractions, because rounding would move the frame: 800 × 800 fitted into 820 × 461
    // becomes 461 × 461 with 179.5 free on each side.
    const QSizeF fitted = QSizeF(frame.size()).scaled(QSizeF(shown.size()), Qt::KeepAspectRatio);
    painter.drawImage(QRectF(QRectF(shown).center() - QPointF(fitted.width() / 2, fitted.height() / 2), fitted), frame);
    // The clip's soft edge would otherwise thin out the outer pixels of the border.
    painter.setClipping(false);
    const QColor edge = focused ? AppColor::accentBright() : QColor(255, 255, 255, 20);
    const qreal line = focused ? 2 : 1;
    painter.setPen(QPen(edge, line));
    painter.setBrush(Qt::NoBrush);
    // A stroke is centred on its path, so the path is inset by half the width to keep it inside: 1
    // for the focused line of 2, 0.5 for the other.
    painter.drawRoundedRect(QRectF(shown).adjusted(line / 2, line / 2, -line / 2, -line / 2), 8, 8);
    return out;
}

// Largest difference of any channel, and where.
std::pair<int, QPoint> largestDifference(const QImage &a, const QImage &b)
{
    std::pair<int, QPoint> largest{0, {}};
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            // Both images are read at the same coordinates, so they must have the same size.
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            const int difference = std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                             std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
            if (difference > largest.first)
                largest = {difference, QPoint(x, y)};
        }
    }
    return largest;
}

} // namespace

// The border comes from an image drawn once and the ground is laid only where the frame leaves it
// visible: the view must still look as if it stroked and filled everything on every paint (one
// level of rounding allowed where the border's pixels are blended twice), on repeated paints too.
TEST(HandoffLiveViewTest, PaintsAsTheStraightforwardDrawing)
{
    struct Row
    {
        const char *name;
        QSize view;
        QSize frame;
        QImage::Format format;
        bool focused;
        qreal scale;
    };
    const Row rows[] = {
        {"exact fit", {820, 461}, {1366, 768}, QImage::Format_RGB32, false, 1},
        {"exact fit focused", {820, 461}, {1366, 768}, QImage::Format_RGB32, true, 1},
        {"decoded at the view's size", {820, 461}, {820, 461}, QImage::Format_RGB32, false, 1},
        {"pillar box", {820, 461}, {800, 800}, QImage::Format_RGB32, false, 1},
        {"letter box with odd bands", {600, 400}, {2001, 500}, QImage::Format_RGB32, true, 1},
        {"wider view than the viewport", {900, 461}, {1366, 768}, QImage::Format_RGB32, false, 1},
        {"frame with alpha", {820, 461}, {1366, 768}, QImage::Format_ARGB32_Premultiplied, false, 1},
        {"double scale", {820, 461}, {1366, 768}, QImage::Format_RGB32, true, 2},
        {"fractional scale", {817, 461}, {1000, 700}, QImage::Format_RGB32, false, 1.5},
        {"fractional scale off the pixel grid", {903, 461}, {1000, 700}, QImage::Format_RGB32, true, 1.5},
        {"small view", {120, 30}, {1366, 768}, QImage::Format_RGB32, false, 1},
    };
    for (const Row &row : rows) {
        HandoffLiveView view({}, false, 0);
        // Showing runs the layout that places the surface, while this attribute keeps a window
        // from appearing.
        view.setAttribute(Qt::WA_DontShowOnScreen);
        view.resize(row.view);
        view.show();
        view.setFrame(page(row.frame, row.format));
        view.setInputFocused(row.focused);
        // The canvas is measured in device pixels: 817 × 461 at 1.5 is 1225.5 × 691.5, rounded to
        // 1226 × 692.
        QImage canvas((QSizeF(row.view) * row.scale).toSize(), QImage::Format_ARGB32_Premultiplied);
        canvas.setDevicePixelRatio(row.scale);
        canvas.fill(QColor(0x2a, 0x6f, 0x4d));
        const QImage want = expected(canvas, view.surface()->geometry(), page(row.frame, row.format), row.focused);
        for (int paint = 0; paint < 2; ++paint) {
            // A fresh copy for each paint, since painting over the first result would blend the
            // see-through parts twice.
            QImage got = canvas.copy();
            // Empty flags switch off the default window background and child widgets, so only what
            // the view itself paints is compared.
            view.render(&got, QPoint(), QRegion(), QWidget::RenderFlags());
            const auto [difference, at] = largestDifference(got, want);
            EXPECT_LE(difference, 1) << row.name << " paint " << paint << " at " << at.x() << "," << at.y();
        }
    }
}
