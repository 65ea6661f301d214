/*
 * Converts hot keys between their stored integers and keysym chords, in both directions. One list
 * of code and keysym pairs fills two maps, so a lookup either way draws on the same rows, and a
 * second small table does the same for the modifier bits. decode and encode join the two lookups,
 * and a key without a row makes them return nothing. The maps are built on first use and are
 * constant afterwards, so the functions may be called in any order.
 */
#include "app/Services/Voice/HotkeyStoredCodes.h"

#include <map>
#include <utility>

namespace quillstead::HotkeyStoredCodes {

namespace {

// Two views of the same rows. No code and no keysym appears twice in them, so keyOf and codeOf
// undo each other for every listed key.
struct Tables
{
    std::map<quint16, Keysym> byCode;
    std::map<Keysym, quint16> byKey;
};

const Tables &tables()
{
    // A function-local static is built once, by the first call, and C++ makes that safe even when
    // threads race for it. It also lets code that runs during static initialization use the
    // tables.
    static const Tables built = [] {
        // The stored codes are the positions of an ANSI keyboard's keys; each row names the PC key
        // at that position by its keysym. Command is the Super key and Option is Alt.
        const std::pair<quint16, Keysym> rows[] = {
            // modifier keys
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
            // function keys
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
            // navigation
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
            // letters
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
            // digits and punctuation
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
            // the rest of the typing keys
            {49, XKB_KEY_space},
            {36, XKB_KEY_Return},
            {48, XKB_KEY_Tab},
            {51, XKB_KEY_BackSpace},
            {53, XKB_KEY_Escape},
            {76, XKB_KEY_KP_Enter},
        };
        Tables out;
        for (const auto &[code, key] : rows) {
            // emplace keeps an existing entry, so a new row that reused a code or a keysym would
            // be ignored in one map yet added to the other, and a key could then come back from
            // storage as a different one.
            out.byCode.emplace(code, key);
            out.byKey.emplace(key, code);
        }
        return out;
    }();
    return built;
}

// Command is the Super key and Option is Alt.
constexpr std::pair<HotkeyModifiers::Bit, KeyModifiers::Bit> modifierBits[] = {
    {HotkeyModifiers::command, KeyModifiers::super},
    {HotkeyModifiers::shift, KeyModifiers::shift},
    {HotkeyModifiers::option, KeyModifiers::alt},
    {HotkeyModifiers::control, KeyModifiers::control},
};

} // namespace

// Code 0 is a real key (a), so callers must test the optional and not the number. The argument is
// not masked here: 256 finds nothing, and decode strips the modifier bits first.
std::optional<Keysym> keyOf(quint16 code)
{
    const auto found = tables().byCode.find(code);
    if (found == tables().byCode.end())
        return std::nullopt;
    return found->second;
}

// Matches the exact keysym. XKB_KEY_a has a row but XKB_KEY_A has none, so a shifted letter has to
// arrive as the lowercase keysym plus the shift modifier.
std::optional<quint16> codeOf(Keysym key)
{
    const auto found = tables().byKey.find(key);
    if (found == tables().byKey.end())
        return std::nullopt;
    return found->second;
}

KeyModifiers modifiersOf(HotkeyModifiers stored)
{
    KeyModifiers out;
    for (const auto &[bit, modifier] : modifierBits) {
        if (stored.rawValue & bit)
            out = out | modifier;
    }
    return out;
}

HotkeyModifiers storedModifiersOf(KeyModifiers modifiers)
{
    HotkeyModifiers out;
    for (const auto &[bit, modifier] : modifierBits) {
        if (modifiers.contains(modifier))
            out.rawValue |= bit;
    }
    return out;
}

std::optional<KeyChord> decode(quint16 encoded)
{
    // For 0x0331 the low byte 0x31 is 49, the space key, and the next four bits are 3, command and
    // shift, giving Super+Shift+space. Bits 12 to 15 are masked off, so 0xF331 decodes to the same
    // chord.
    const std::optional<Keysym> key = keyOf(encoded & 0xFF);
    if (!key)
        return std::nullopt;
    return KeyChord{*key, modifiersOf(HotkeyModifiers{quint16((encoded >> 8) & 0xF)})};
}

std::optional<quint16> encode(const KeyChord &chord)
{
    const std::optional<quint16> code = codeOf(chord.key);
    if (!code)
        return std::nullopt;
    // The two parts cannot overlap: the listed codes end at 126 and the modifiers at 15.
    // Super+Shift+space gives (3 << 8) | 49 = 817, which is 0x0331 again.
    return quint16((storedModifiersOf(chord.modifiers).rawValue << 8) | *code);
}

} // namespace quillstead::HotkeyStoredCodes
