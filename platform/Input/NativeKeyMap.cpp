// X11's headers define macros (KeyPress, Status, …) that clash with Qt's: they come last.
#include "platform/Input/NativeKeyMap.h"

#include "core/Services/Diagnostics/Logger.h"
#include "platform/Input/UsKeyboard.h"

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

// The layout of the display Qt draws on: each key named by its position, and its symbols on the first
// group's levels.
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
            const std::optional<Keysym> named = UsKeyboard::keyAt(name);
            if (!named)
                continue;
            bool level = false;
            const int levels = XkbKeyGroupWidth(keyboard, key, 0);
            for (int l = 0; l < levels && !level; ++l)
                level = shiftsLevel(XkbKeycodeToKeysym(display, KeyCode(key), 0, l));
            out.emplace(quint32(key), NativeKeyMap::Key{*named, level});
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
    std::map<quint32, Key> out;
    for (const auto &[scan, key] : UsKeyboard::byKeyCode())
        out.emplace(scan, Key{key, false});
    return out;
}

} // namespace quillstead
