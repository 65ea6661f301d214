#include "ui/ColourContrast.h"

#include <QColor>

#include <algorithm>
#include <cmath>

namespace quillstead {

namespace {

double channel(double value)
{
    return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
}

double luminance(const QColor &colour)
{
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) + 0.0722 * channel(colour.blueF());
}

QColor along(const QColor &a, const QColor &b, float at)
{
    const auto mix = [at](float from, float to) { return from + (to - from) * at; };
    return QColor::fromRgbF(mix(a.redF(), b.redF()), mix(a.greenF(), b.greenF()), mix(a.blueF(), b.blueF()));
}

QColor dimmed(const QColor &colour, float scale)
{
    return QColor::fromHsvF(colour.hsvHueF(), colour.hsvSaturationF(), colour.valueF() * scale);
}

} // namespace

double contrastRatio(const QColor &a, const QColor &b)
{
    const double one = luminance(a);
    const double two = luminance(b);
    return (std::max(one, two) + 0.05) / (std::min(one, two) + 0.05);
}

std::pair<QColor, QColor> darkenedAgainst(const QColor &light, std::pair<QColor, QColor> ends, double ratio)
{
    const auto reads = [&](float scale) {
        const QColor from = dimmed(ends.first, scale);
        const QColor to = dimmed(ends.second, scale);
        return contrastRatio(light, along(from, to, 0.25f)) >= ratio
            && contrastRatio(light, along(from, to, 0.75f)) >= ratio;
    };
    if (reads(1))
        return ends;
    // The largest scale that reads: darker only stands out more from a lighter colour.
    float reading = 0;
    float falling = 1;
    for (int step = 0; step < 24; ++step) {
        const float middle = (reading + falling) / 2;
        (reads(middle) ? reading : falling) = middle;
    }
    return {dimmed(ends.first, reading), dimmed(ends.second, reading)};
}

} // namespace quillstead
