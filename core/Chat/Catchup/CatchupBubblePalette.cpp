#include "core/Chat/Catchup/CatchupBubblePalette.h"

#include <array>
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

} // namespace quillstead::CatchupBubblePalette
