#include "platform/Input/PortalTriggers.h"

#include <gtest/gtest.h>

namespace quillstead {
namespace {

TEST(PortalTriggers, NameEachKeyInThePortalsSyntax)
{
    struct Row
    {
        Keysym key;
        KeyModifiers modifiers;
        std::optional<QString> expected;
    };
    const Row rows[] = {
        {XKB_KEY_Alt_R, {}, QStringLiteral("Alt_R")},
        {XKB_KEY_Super_R, {}, QStringLiteral("Super_R")},
        {XKB_KEY_Control_R, {}, QStringLiteral("Control_R")},
        {XKB_KEY_F5, {KeyModifiers::super}, QStringLiteral("LOGO+F5")},
        {XKB_KEY_F12, {}, QStringLiteral("F12")},
        {XKB_KEY_Escape, {}, QStringLiteral("Escape")},
        {XKB_KEY_d, {KeyModifiers::control | KeyModifiers::shift}, QStringLiteral("CTRL+SHIFT+d")},
        {XKB_KEY_m, {KeyModifiers::alt}, QStringLiteral("ALT+m")},
        {XKB_KEY_0, {}, QStringLiteral("0")},
        {XKB_KEY_minus, {}, QStringLiteral("minus")},
        {XKB_KEY_space, {KeyModifiers::control}, QStringLiteral("CTRL+space")},
        {XKB_KEY_Prior, {}, QStringLiteral("Prior")},
        // Keys the stored codes lack are triggers like any other.
        {XKB_KEY_Pause, {}, QStringLiteral("Pause")},
        {XKB_KEY_Print, {KeyModifiers::control}, QStringLiteral("CTRL+Print")},
        {XKB_KEY_XF86Fn, {}, std::nullopt}, // no PC keyboard reports it
        {XKB_KEY_A, {}, std::nullopt},      // a keysym no key gives on its first level
        {0x999999, {}, std::nullopt},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.expected.value_or(QStringLiteral("none")).toStdString());
        EXPECT_EQ(PortalTriggers::of(row.key, row.modifiers), row.expected);
    }
}

} // namespace
} // namespace quillstead
