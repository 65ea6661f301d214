/*
 * Checks that darkenedAgainst darkens a two-colour gradient until a light text reaches a wanted
 * contrast on it, and no further. The result for a row is measured by worstOverTheMiddle, which
 * takes the lowest contrastRatio along the gradient's middle. Hue and saturation must hold while
 * the HSV value falls, and a gradient that already reads must come back as it was.
 */
#include "ui/ColourContrast.h"

#include <QColor>

#include <gtest/gtest.h>

#include <algorithm>

namespace quillstead {
namespace {

// The worst contrast a light text has over the middle half of a gradient, where a centred text lies.
double worstOverTheMiddle(const QColor &light, const std::pair<QColor, QColor> &ends)
{
    double worst = 21;
    for (float at = 0.25f; at <= 0.75f; at += 0.05f) {
        // Mixes one channel in a straight line: from 0.8 to 0.4 at 0.5 gives 0.6.
        const auto mix = [at](float from, float to) { return from + (to - from) * at; };
        const QColor there = QColor::fromRgbF(mix(ends.first.redF(), ends.second.redF()),
                                              mix(ends.first.greenF(), ends.second.greenF()),
                                              mix(ends.first.blueF(), ends.second.blueF()));
        worst = std::min(worst, contrastRatio(light, there));
    }
    return worst;
}

TEST(ColourContrastTest, AGradientDarkensJustEnoughForItsCentredText)
{
    struct Row
    {
        const char *name;
        QColor light;
        std::pair<QColor, QColor> ends;
        double ratio;
        // False means the pair must come back equal to the input.
        bool changes;
    };
    const Row rows[] = {
        {"a light warm avatar under white initials",
         Qt::white,
         {QColor::fromHsvF(0.12f, 0.4f, 0.8f), QColor::fromHsvF(0.12f, 0.55f, 0.55f)},
         4.5,
         true},
        {"a yellow one, the lightest hue",
         Qt::white,
         {QColor::fromHsvF(0.2f, 0.4f, 0.8f), QColor::fromHsvF(0.2f, 0.55f, 0.55f)},
         4.5,
         true},
        {"large text needs less",
         Qt::white,
         {QColor::fromHsvF(0.12f, 0.4f, 0.8f), QColor::fromHsvF(0.12f, 0.55f, 0.55f)},
         3.0,
         true},
        {"a dark one that already reads", Qt::white, {QColor(42, 39, 69), QColor(20, 18, 42)}, 4.5, false},
        {"a dark text's colour on a faded portrait",
         QColor(0xe9, 0xd5, 0xea),
         {QColor(111, 108, 141), QColor(111, 108, 141)},
         4.5,
         true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const auto darkened = darkenedAgainst(row.light, row.ends, row.ratio);
        EXPECT_GE(worstOverTheMiddle(row.light, darkened), row.ratio - 0.01);
        EXPECT_NEAR(darkened.first.hsvHueF(), row.ends.first.hsvHueF(), 0.01);
        EXPECT_NEAR(darkened.first.hsvSaturationF(), row.ends.first.hsvSaturationF(), 0.02);
        // Leaves before the checks below, which would fail here: a gradient with contrast to spare
        // still reads when made a little lighter.
        if (!row.changes) {
            EXPECT_EQ(darkened, row.ends);
            continue;
        }
        // No darker than it needs: a shade lighter falls short.
        const auto lighter = [](QColor colour) {
            return QColor::fromHsvF(colour.hsvHueF(), colour.hsvSaturationF(), std::min(1.0f, colour.valueF() * 1.03f));
        };
        // Raising the value by 3 percent, say 0.50 to 0.515, must already miss the ratio; the cap
        // at 1.0 keeps fromHsvF in its range.
        EXPECT_LT(worstOverTheMiddle(row.light, {lighter(darkened.first), lighter(darkened.second)}), row.ratio);
        // The second end has to darken too, not just the first.
        EXPECT_LT(darkened.second.valueF(), row.ends.second.valueF());
    }
}

} // namespace
} // namespace quillstead
