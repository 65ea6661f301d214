#include "platform/Input/UsKeyboard.h"
#include "platform/Input/NativeKeyMap.h"

#include <gtest/gtest.h>

using namespace quillstead;

namespace {

TEST(UsKeyboard, EachPositionIsItsKeyInBothDirections)
{
    const struct
    {
        Keysym key;
        const char *position;
    } rows[] = {
        {XKB_KEY_Alt_R, "RALT"},
        {XKB_KEY_Alt_L, "LALT"},
        {XKB_KEY_Super_R, "RWIN"},
        {XKB_KEY_Super_L, "LWIN"},
        {XKB_KEY_Caps_Lock, "CAPS"},
        {XKB_KEY_Control_R, "RCTL"},
        {XKB_KEY_Shift_R, "RTSH"},
        {XKB_KEY_F5, "FK05"},
        {XKB_KEY_F1, "FK01"},
        {XKB_KEY_F20, "FK20"},
        {XKB_KEY_Escape, "ESC"},
        {XKB_KEY_a, "AC01"},
        {XKB_KEY_k, "AC08"},
        {XKB_KEY_grave, "TLDE"},
        {XKB_KEY_KP_Enter, "KPEN"},
        {XKB_KEY_Prior, "PGUP"},
        // Keys the stored codes lack have their places too.
        {XKB_KEY_Pause, "PAUS"},
        {XKB_KEY_Print, "PRSC"},
        {XKB_KEY_Menu, "COMP"},
    };
    for (const auto &row : rows) {
        EXPECT_EQ(UsKeyboard::positionOf(row.key), QByteArray(row.position)) << row.position;
        EXPECT_EQ(UsKeyboard::keyAt(row.position), row.key) << row.position;
    }
    EXPECT_EQ(UsKeyboard::positionOf(XKB_KEY_XF86Fn), std::nullopt) << "Fn is never reported";
    EXPECT_EQ(UsKeyboard::positionOf(XKB_KEY_A), std::nullopt) << "a second level names no key";
    EXPECT_EQ(UsKeyboard::keyAt("NONE"), std::nullopt);
}

// What an X server with the usual keyboard reports names every key, the stored codes' or not.
TEST(UsKeyboard, TheFixedPcKeyboardNamesEvdevScanCodes)
{
    const std::map<quint32, NativeKeyMap::Key> keys = FixedNativeKeyMap::usPcKeyboard();
    const std::pair<quint32, Keysym> rows[] = {
        {108, XKB_KEY_Alt_R}, {64, XKB_KEY_Alt_L}, {134, XKB_KEY_Super_R}, {66, XKB_KEY_Caps_Lock},
        {71, XKB_KEY_F5},     {38, XKB_KEY_a},     {127, XKB_KEY_Pause},   {107, XKB_KEY_Print},
    };
    for (const auto &[scan, key] : rows) {
        ASSERT_TRUE(keys.count(scan)) << scan;
        EXPECT_EQ(keys.at(scan), (NativeKeyMap::Key{key, false})) << scan;
    }
}

} // namespace
