/*
 * Picks a chat bubble's fill from a channel name and darkens it until white text is readable.
 * bubble chooses the base colour and ensuringWhiteTextContrast tests it; a colour that falls short
 * is split into hue, lightness and saturation, and fromHls rebuilds the bytes at each lower
 * lightness for a new test. The test runs on the rounded bytes, so the colour returned is the one
 * measured.
 */
#include "core/Chat/Catchup/CatchupBubblePalette.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace quillstead::CatchupBubblePalette {

std::optional<RgbBytes> brand(const QString &channel)
{
    static const std::array<std::pair<QLatin1StringView, RgbBytes>, 6> table{{
        {QLatin1StringView("slack"), {0x4A, 0x15, 0x4B}},
        {QLatin1StringView("imessage"), {0x34, 0xC7, 0x59}},
        {QLatin1StringView("sms"), {0x5B, 0x5B, 0xF3}},
        {QLatin1StringView("teams"), {0x46, 0x4E, 0xB8}},
        {QLatin1StringView("outlook"), {0x0F, 0x6C, 0xBD}},
        {QLatin1StringView("email"), {0x2F, 0x6F, 0xE5}},
    }};
    for (const auto &[name, colour] : table) {
        if (channel == name)
            return colour;
    }
    return std::nullopt;
}

namespace {

double linear(std::uint8_t byte)
{
    const double v = byte / 255.0;
    return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

std::uint8_t toByte(double unit)
{
    // std::round rounds halves away from zero.
    return std::uint8_t(std::clamp(std::round(unit * 255.0), 0.0, 255.0));
}

double hueChannel(double p, double q, double t)
{
    // The third added to or taken from the hue can leave the range 0 to 1, and one full turn
    // brings t back.
    if (t < 0)
        t += 1;
    if (t > 1)
        t -= 1;
    if (t < 1.0 / 6)
        return p + (q - p) * 6 * t;
    if (t < 1.0 / 2)
        return q;
    if (t < 2.0 / 3)
        return p + (q - p) * (2.0 / 3 - t) * 6;
    return p;
}

RgbBytes fromHls(double hue, double lightness, double saturation)
{
    // The darkening loop's last step can land at or just below zero.
    if (lightness <= 0)
        return {0, 0, 0};
    if (saturation == 0) {
        const std::uint8_t grey = toByte(lightness);
        return {grey, grey, grey};
    }
    const double q = lightness < 0.5 ? lightness * (1 + saturation) : lightness + saturation - lightness * saturation;
    const double p = 2 * lightness - q;
    return {toByte(hueChannel(p, q, hue + 1.0 / 3)), toByte(hueChannel(p, q, hue)),
            toByte(hueChannel(p, q, hue - 1.0 / 3))};
}

} // namespace

double contrastWithWhite(RgbBytes colour)
{
    const double luminance = 0.2126 * linear(colour.red) + 0.7152 * linear(colour.green) + 0.0722 * linear(colour.blue);
    return 1.05 / (luminance + 0.05);
}

RgbBytes ensuringWhiteTextContrast(RgbBytes colour, double minContrast)
{
    if (contrastWithWhite(colour) >= minContrast)
        return colour;
    const double r = colour.red / 255.0;
    const double g = colour.green / 255.0;
    const double b = colour.blue / 255.0;
    const double max = std::max({r, g, b});
    const double min = std::min({r, g, b});
    double lightness = (max + min) * 0.5;
    double hue = 0;
    double saturation = 0;
    // A grey keeps hue and saturation at zero, which avoids dividing by a zero d.
    if (max != min) {
        const double d = max - min;
        saturation = lightness <= 0.5 ? d / (max + min) : d / (2 - max - min);
        // fmod keeps the sign, so a red with more blue than green comes out negative: bytes 255,
        // 0, 51 give -0.2, then 5.8 after the added turn and about 0.967 as a fraction.
        if (max == r)
            hue = std::fmod((g - b) / d, 6.0);
        else if (max == g)
            hue = (b - r) / d + 2;
        else
            hue = (r - g) / d + 4;
        if (hue < 0)
            hue += 6;
        hue /= 6;
    }
    // Hue and saturation stay fixed while only lightness falls. The iMessage blue 0, 122, 255
    // starts at a contrast of about 4.02 with lightness 0.5, so its first candidate has 0.495.
    while (lightness > 0) {
        lightness -= 0.005;
        const RgbBytes candidate = fromHls(hue, lightness, saturation);
        if (contrastWithWhite(candidate) >= minContrast)
            return candidate;
    }
    return {0, 0, 0};
}

std::optional<RgbBytes> bubble(const QString &channel)
{
    std::optional<RgbBytes> base
        = channel == QLatin1StringView("imessage") ? std::optional(iMessageBubble) : brand(channel);
    if (!base)
        return std::nullopt;
    return ensuringWhiteTextContrast(*base, minContrast);
}

} // namespace quillstead::CatchupBubblePalette
