/*
 * Checks the translation between the key codes kept in settings and X keysyms, in both directions,
 * against a table of every code that has a key. The first tests look up single codes, keys and
 * modifier bits; the last runs through all 12-bit values, with the code in the low byte and four
 * modifier bits above it. The table is the shared reference: what it lists must convert both ways,
 * and what it lacks must give no value. Because these integers are already stored for users, a
 * changed row would give a saved binding another key.
 */
#include "app/Services/Voice/HotkeyStoredCodes.h"

#include <gtest/gtest.h>

#include <set>

using namespace quillstead;

namespace {

// Every stored key code and the PC key it is: what the account's settings and the defaults file
// have always meant by it.
const std::pair<quint16, Keysym> everyStoredCode[] = {
    {54, XKB_KEY_Super_R},
    {55, XKB_KEY_Super_L},
    {56, XKB_KEY_Shift_L},
    {57, XKB_KEY_Caps_Lock},
    {58, XKB_KEY_Alt_L},
    {59, XKB_KEY_Control_L},
    {60, XKB_KEY_Shift_R},
    {61, XKB_KEY_Alt_R},
    {62, XKB_KEY_Control_R},
    {63, XKB_KEY_XF86Fn},
    {122, XKB_KEY_F1},
    {120, XKB_KEY_F2},
    {99, XKB_KEY_F3},
    {118, XKB_KEY_F4},
    {96, XKB_KEY_F5},
    {97, XKB_KEY_F6},
    {98, XKB_KEY_F7},
    {100, XKB_KEY_F8},
    {101, XKB_KEY_F9},
    {109, XKB_KEY_F10},
    {103, XKB_KEY_F11},
    {111, XKB_KEY_F12},
    {105, XKB_KEY_F13},
    {107, XKB_KEY_F14},
    {113, XKB_KEY_F15},
    {106, XKB_KEY_F16},
    {64, XKB_KEY_F17},
    {79, XKB_KEY_F18},
    {80, XKB_KEY_F19},
    {90, XKB_KEY_F20},
    {114, XKB_KEY_Insert},
    {115, XKB_KEY_Home},
    {119, XKB_KEY_End},
    {116, XKB_KEY_Prior},
    {121, XKB_KEY_Next},
    {117, XKB_KEY_Delete},
    {123, XKB_KEY_Left},
    {124, XKB_KEY_Right},
    {125, XKB_KEY_Down},
    {126, XKB_KEY_Up},
    {0, XKB_KEY_a},
    {11, XKB_KEY_b},
    {8, XKB_KEY_c},
    {2, XKB_KEY_d},
    {14, XKB_KEY_e},
    {3, XKB_KEY_f},
    {5, XKB_KEY_g},
    {4, XKB_KEY_h},
    {34, XKB_KEY_i},
    {38, XKB_KEY_j},
    {40, XKB_KEY_k},
    {37, XKB_KEY_l},
    {46, XKB_KEY_m},
    {45, XKB_KEY_n},
    {31, XKB_KEY_o},
    {35, XKB_KEY_p},
    {12, XKB_KEY_q},
    {15, XKB_KEY_r},
    {1, XKB_KEY_s},
    {17, XKB_KEY_t},
    {32, XKB_KEY_u},
    {9, XKB_KEY_v},
    {13, XKB_KEY_w},
    {7, XKB_KEY_x},
    {16, XKB_KEY_y},
    {6, XKB_KEY_z},
    {18, XKB_KEY_1},
    {19, XKB_KEY_2},
    {20, XKB_KEY_3},
    {21, XKB_KEY_4},
    {23, XKB_KEY_5},
    {22, XKB_KEY_6},
    {26, XKB_KEY_7},
    {28, XKB_KEY_8},
    {25, XKB_KEY_9},
    {29, XKB_KEY_0},
    {27, XKB_KEY_minus},
    {24, XKB_KEY_equal},
    {33, XKB_KEY_bracketleft},
    {30, XKB_KEY_bracketright},
    {41, XKB_KEY_semicolon},
    {39, XKB_KEY_apostrophe},
    {50, XKB_KEY_grave},
    {42, XKB_KEY_backslash},
    {43, XKB_KEY_comma},
    {47, XKB_KEY_period},
    {44, XKB_KEY_slash},
    {49, XKB_KEY_space},
    {36, XKB_KEY_Return},
    {48, XKB_KEY_Tab},
    {51, XKB_KEY_BackSpace},
    {53, XKB_KEY_Escape},
    {76, XKB_KEY_KP_Enter},
};

TEST(HotkeyStoredCodes, EachStoredCodeIsItsPcKeyBothWays)
{
    // The sets catch a code or key listed twice. A row repeated whole would pass both lookups but
    // make the table's size, which the last test relies on, too large.
    std::set<quint16> codes;
    std::set<Keysym> keys;
    for (const auto &[code, key] : everyStoredCode) {
        EXPECT_EQ(HotkeyStoredCodes::keyOf(code), key) << code;
        EXPECT_EQ(HotkeyStoredCodes::codeOf(key), code) << code;
        // insert() gives false in its second member when the value was already there.
        EXPECT_TRUE(codes.insert(code).second) << code << " twice";
        EXPECT_TRUE(keys.insert(key).second) << code << ": its key twice";
    }
    // No code outside the list names a key.
    for (int code = 0; code < 256; ++code) {
        // Codes gathered above are skipped, so each remaining value of the low byte must decode to
        // no key, not to some default.
        if (!codes.count(quint16(code))) {
            EXPECT_EQ(HotkeyStoredCodes::keyOf(quint16(code)), std::nullopt) << code;
        }
    }
}

TEST(HotkeyStoredCodes, KeysTheCodesLackAndCodesNoKeyMatches)
{
    // Capital A is in this list because it is a keysym of its own; the table has only the
    // lowercase letters, so a caller must pass those.
    for (const Keysym key : {XKB_KEY_Pause, XKB_KEY_Print, XKB_KEY_Scroll_Lock, XKB_KEY_Menu, XKB_KEY_KP_Add,
                             XKB_KEY_ISO_Level3_Shift, XKB_KEY_F21, XKB_KEY_A}) {
        EXPECT_EQ(HotkeyStoredCodes::codeOf(key), std::nullopt) << std::hex << key;
        EXPECT_EQ(HotkeyStoredCodes::encode({key}), std::nullopt) << std::hex << key;
        // Adding a modifier does not help: without a code for the key, the whole chord has no
        // stored form.
        EXPECT_EQ(HotkeyStoredCodes::encode({key, {KeyModifiers::control}}), std::nullopt) << std::hex << key;
    }
    // The keypad's digits and the ISO key next to Left Shift have codes, but no PC key answers to them.
    for (const quint16 encoded : {quint16(10), quint16(82), quint16(0x100 | 82), quint16(255), quint16(0xF00 | 200)})
        EXPECT_EQ(HotkeyStoredCodes::decode(encoded), std::nullopt) << encoded;
}

TEST(HotkeyStoredCodes, ModifierBitsAreTheLinuxModifiers)
{
    // Each row is read in both directions, so a stored bit and its modifier must match one to one.
    // The last row, 0xF, sets all four bits and must equal the full set a chord may hold.
    const struct
    {
        quint16 stored;
        KeyModifiers modifiers;
    } rows[] = {
        {0, {}},
        {HotkeyModifiers::command, {KeyModifiers::super}},
        {HotkeyModifiers::shift, {KeyModifiers::shift}},
        {HotkeyModifiers::option, {KeyModifiers::alt}},
        {HotkeyModifiers::control, {KeyModifiers::control}},
        {HotkeyModifiers::command | HotkeyModifiers::shift, {KeyModifiers::super | KeyModifiers::shift}},
        {0xF, KeyModifiers::chord()},
    };
    for (const auto &row : rows) {
        EXPECT_EQ(HotkeyStoredCodes::modifiersOf({row.stored}), row.modifiers) << row.stored;
        // The way back must give the same bits, or a binding would change when it is saved again.
        EXPECT_EQ(HotkeyStoredCodes::storedModifiersOf(row.modifiers), HotkeyModifiers{row.stored}) << row.stored;
        // In bits 8 to 11 of the stored integer, around the key's code.
        EXPECT_EQ(HotkeyStoredCodes::decode(quint16(row.stored << 8 | 96)), (KeyChord{XKB_KEY_F5, row.modifiers}));
        // With all four modifiers F5 is 0xF << 8 | 96, which is 3936; with none it is plain 96, so
        // a bare key is stored as its code alone.
        EXPECT_EQ(HotkeyStoredCodes::encode({XKB_KEY_F5, row.modifiers}), quint16(row.stored << 8 | 96));
    }
    // Caps Lock and Fn have no stored bit: a binding never holds them, and they are left out.
    EXPECT_EQ(HotkeyStoredCodes::storedModifiersOf({KeyModifiers::capsLock | KeyModifiers::function}).rawValue, 0);
}

TEST(HotkeyStoredCodes, EveryStoredIntegerThatDecodesIsWrittenBackUnchanged)
{
    int decoded = 0;
    // 4096 is 16 modifier sets times 256 codes, every value the 12 bits can take.
    for (int raw = 0; raw < 4096; ++raw) {
        const std::optional<KeyChord> chord = HotkeyStoredCodes::decode(quint16(raw));
        if (!chord)
            continue;
        ++decoded;
        // For example 0x302 decodes to Super+Shift+D and must encode to 0x302 again, so loading
        // and saving a binding leaves the setting as it was.
        EXPECT_EQ(HotkeyStoredCodes::encode(*chord), quint16(raw)) << raw;
    }
    // Counting guards against a decoder that rejects too much, which the loop alone would skip
    // over silently. The table's 93 codes decode with each of the 16 modifier sets, 1488 values in
    // all, and modifier keys are no exception.
    EXPECT_EQ(decoded, int(std::size(everyStoredCode)) * 16);
}

} // namespace
