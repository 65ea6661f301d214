// X11's headers define macros (KeyPress, Status, …) that clash with Qt's: they come last.
#include "platform/Input/NativeKeyMap.h"

#include "core/Services/Diagnostics/Logger.h"
#include "platform/Input/KeyCodeNames.h"

#include <QByteArray>

#ifdef QUILLSTEAD_HAVE_X11
#include "platform/Desktop/QtX11Display.h"

#include <X11/XKBlib.h>
#include <X11/keysym.h>
#endif

namespace quillstead {

namespace {

#ifdef QUILLSTEAD_HAVE_X11
bool shiftsLevel(KeySym sym)
{
    return sym == XK_ISO_Level3_Shift || sym == XK_ISO_Level5_Shift || sym == XK_Mode_switch || sym == XK_Multi_key;
}

// The layout of the display Qt draws on: key names through the one stored-code table, and each
// key's symbols on the first group's levels.
std::map<quint32, NativeKeyMap::Key> readLayout(Display *display)
{
    std::map<quint32, NativeKeyMap::Key> out;
    // The key types too: a key's level count is read through its type.
    XkbDescPtr keyboard = XkbGetMap(display, XkbKeyTypesMask | XkbKeySymsMask, XkbUseCoreKbd);
    if (!keyboard)
        return out;
    if (!keyboard->map || !keyboard->map->types) {
        XkbFreeKeyboard(keyboard, 0, True);
        return out;
    }
    if (XkbGetNames(display, XkbKeyNamesMask, keyboard) == Success && keyboard->names && keyboard->names->keys) {
        for (int key = keyboard->min_key_code; key <= keyboard->max_key_code; ++key) {
            const QByteArray name(keyboard->names->keys[key].name,
                                  qstrnlen(keyboard->names->keys[key].name, XkbKeyNameLength));
            const std::optional<quint16> stored = KeyCodeNames::keyCode(name);
            if (!stored)
                continue;
            bool level = false;
            const int levels = XkbKeyGroupWidth(keyboard, key, 0);
            for (int l = 0; l < levels && !level; ++l)
                level = shiftsLevel(XkbKeycodeToKeysym(display, KeyCode(key), 0, l));
            out.emplace(quint32(key), NativeKeyMap::Key{*stored, level});
        }
    }
    XkbFreeKeyboard(keyboard, 0, True);
    return out;
}
#endif

} // namespace

std::unique_ptr<NativeKeyMap> NativeKeyMap::create()
{
#ifdef QUILLSTEAD_HAVE_X11
    if (Display *display = qtX11Display())
        return std::make_unique<FixedNativeKeyMap>(readLayout(display));
#endif
    qCInfo(Log::hotkey, "key map: no X11 display — keys are named by nothing");
    return std::make_unique<FixedNativeKeyMap>();
}

std::map<quint32, NativeKeyMap::Key> FixedNativeKeyMap::usPcKeyboard()
{
    // XKB key name to the X11 key code of the evdev keyboard model.
    static const std::pair<const char *, quint32> evdev[] = {
        {"ESC", 9},    {"AE01", 10},  {"AE02", 11},  {"AE03", 12},  {"AE04", 13},  {"AE05", 14},  {"AE06", 15},
        {"AE07", 16},  {"AE08", 17},  {"AE09", 18},  {"AE10", 19},  {"AE11", 20},  {"AE12", 21},  {"BKSP", 22},
        {"TAB", 23},   {"AD01", 24},  {"AD02", 25},  {"AD03", 26},  {"AD04", 27},  {"AD05", 28},  {"AD06", 29},
        {"AD07", 30},  {"AD08", 31},  {"AD09", 32},  {"AD10", 33},  {"AD11", 34},  {"AD12", 35},  {"RTRN", 36},
        {"LCTL", 37},  {"AC01", 38},  {"AC02", 39},  {"AC03", 40},  {"AC04", 41},  {"AC05", 42},  {"AC06", 43},
        {"AC07", 44},  {"AC08", 45},  {"AC09", 46},  {"AC10", 47},  {"AC11", 48},  {"TLDE", 49},  {"LFSH", 50},
        {"BKSL", 51},  {"AB01", 52},  {"AB02", 53},  {"AB03", 54},  {"AB04", 55},  {"AB05", 56},  {"AB06", 57},
        {"AB07", 58},  {"AB08", 59},  {"AB09", 60},  {"AB10", 61},  {"RTSH", 62},  {"LALT", 64},  {"SPCE", 65},
        {"CAPS", 66},  {"FK01", 67},  {"FK02", 68},  {"FK03", 69},  {"FK04", 70},  {"FK05", 71},  {"FK06", 72},
        {"FK07", 73},  {"FK08", 74},  {"FK09", 75},  {"FK10", 76},  {"FK11", 95},  {"FK12", 96},  {"KPEN", 104},
        {"RCTL", 105}, {"RALT", 108}, {"HOME", 110}, {"UP", 111},   {"PGUP", 112}, {"LEFT", 113}, {"RGHT", 114},
        {"END", 115},  {"DOWN", 116}, {"PGDN", 117}, {"INS", 118},  {"DELE", 119}, {"LWIN", 133}, {"RWIN", 134},
        {"FK13", 191}, {"FK14", 192}, {"FK15", 193}, {"FK16", 194}, {"FK17", 195}, {"FK18", 196}, {"FK19", 197},
        {"FK20", 198},
    };
    std::map<quint32, Key> out;
    for (const auto &[name, scan] : evdev) {
        if (const auto stored = KeyCodeNames::keyCode(QByteArray(name)))
            out.emplace(scan, Key{*stored, false});
    }
    return out;
}

} // namespace quillstead
