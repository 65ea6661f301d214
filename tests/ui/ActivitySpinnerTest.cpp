/*
 * Draws the spinner over each ground it is made for and checks that its strongest pixel reaches a
 * contrast of 3:1 with that ground.
 */
#include "ui/ActivitySpinner.h"
#include "ui/ColourContrast.h"
#include "ui/DesignTokens.h"

#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>

namespace quillstead {
namespace {

// The spinner's turning arc must read on the ground it turns on: 3:1, as any mark that is not text.
TEST(ActivitySpinner, ItsArcStandsOutFromItsGround)
{
    const struct
    {
        const char *name;
        ActivitySpinner::Ground ground;
        QColor behind;
    } rows[] = {
        {"on paper", ActivitySpinner::Ground::light, AppColor::paper()},
        {"on the dark hand-off placeholder", ActivitySpinner::Ground::dark, QColor(0x25, 0x25, 0x25)},
    };
    for (const auto &row : rows) {
        ActivitySpinner spinner(14, nullptr, row.ground);
        QImage image(spinner.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(row.behind);
        // Drawing without the window background keeps the colour the image was filled with, so the
        // pixels are compared with the ground the row names.
        spinner.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        // 1 is the ratio of a colour with itself, the lowest there is. The maximum is taken
        // because ground and blended edge pixels have less contrast than the arc.
        double strongest = 1;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x)
                strongest = std::max(strongest, contrastRatio(image.pixelColor(x, y), row.behind));
        }
        EXPECT_GE(strongest, 3.0) << row.name;
    }
}

} // namespace
} // namespace quillstead
