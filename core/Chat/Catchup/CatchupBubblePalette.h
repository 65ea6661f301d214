#pragma once

#include <QString>

#include <cstdint>
#include <optional>

namespace quillstead {

// An opaque sRGB colour as three bytes; core keeps colours free of Qt Gui.
struct RgbBytes
{
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;

    friend bool operator==(const RgbBytes &, const RgbBytes &) = default;
};

namespace CatchupBubblePalette {

inline constexpr double minContrast = 4.5;
inline constexpr RgbBytes iMessageBubble{0, 122, 255};

// The brand colour of a messaging channel, by its exact wire string; none for any other text.
std::optional<RgbBytes> brand(const QString &channel);
// A context bubble's fill: iMessage's own blue for "imessage", the brand colour otherwise, darkened
// until white text on it is readable; none without a brand colour.
std::optional<RgbBytes> bubble(const QString &channel);
// The colour when white text on it reaches minContrast, else the first darker shade of its hue
// (lightness lowered in steps of 0.005) that does; black when none does.
RgbBytes ensuringWhiteTextContrast(RgbBytes colour, double minContrast);
// The WCAG contrast ratio of white against the colour.
double contrastWithWhite(RgbBytes colour);

} // namespace CatchupBubblePalette

} // namespace quillstead
