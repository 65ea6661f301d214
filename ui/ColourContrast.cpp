/*
 * Measures how well two colours stand apart and darkens a pair until a light colour reads on it,
 * searching for one brightness scale that serves both ends.
 */
#include "ui/ColourContrast.h"

#include <QColor>

#include <algorithm>
#include <cmath>

namespace quillstead {

namespace {

// Turns an sRGB component (0 to 1) into linear light, which the luminance weights need.
double channel(double value)
{
    return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
}

double luminance(const QColor &colour)
{
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) + 0.0722 * channel(colour.blueF());
}

QColor dimmed(const QColor &colour, float scale)
{
    return QColor::fromHsvF(colour.hsvHueF(), colour.hsvSaturationF(), colour.valueF() * scale);
}

} // namespace

QColor blended(const QColor &from, const QColor &to, qreal level)
{
    const auto mix = [level](float a, float b) { return a + (b - a) * float(level); };
    return QColor::fromRgbF(mix(from.redF(), to.redF()), mix(from.greenF(), to.greenF()),
                            mix(from.blueF(), to.blueF()));
}

double contrastRatio(const QColor &a, const QColor &b)
{
    const double one = luminance(a);
    const double two = luminance(b);
    // The lighter goes on top, so the arguments' order does not matter. White and black give 1.05
    // / 0.05 = 21.
    return (std::max(one, two) + 0.05) / (std::min(one, two) + 0.05);
}

std::pair<QColor, QColor> darkenedAgainst(const QColor &light, std::pair<QColor, QColor> ends, double ratio)
{
    const auto reads = [&](float scale) {
        const QColor from = dimmed(ends.first, scale);
        const QColor to = dimmed(ends.second, scale);
        return contrastRatio(light, blended(from, to, 0.25)) >= ratio
            && contrastRatio(light, blended(from, to, 0.75)) >= ratio;
    };
    if (reads(1))
        return ends;
    // The largest scale that reads: darker only stands out more from a lighter colour.
    float reading = 0;
    // `reading` holds a scale that passed, or the starting 0, and `falling` one that failed; 24
    // halvings bring them together. If no tried scale passes, `reading` stays 0 and both ends turn
    // black.
    float falling = 1;
    for (int step = 0; step < 24; ++step) {
        const float middle = (reading + falling) / 2;
        (reads(middle) ? reading : falling) = middle;
    }
    return {dimmed(ends.first, reading), dimmed(ends.second, reading)};
}

} // namespace quillstead
