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

// The brand colour of a messaging channel, by its exact wire string; none for any other text.
std::optional<RgbBytes> brand(const QString &channel);

} // namespace CatchupBubblePalette

} // namespace quillstead
