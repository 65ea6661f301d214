#include "platform/Input/UsKeyboard.h"

#include "core/Services/Diagnostics/Logger.h"

#include <xkbcommon/xkbcommon.h>

#include <algorithm>

namespace quillstead::UsKeyboard {

namespace {

struct Layout
{
    std::map<QByteArray, Keysym> byName;
    std::map<Keysym, QByteArray> byKey;
    std::map<quint32, Keysym> byKeyCode;
};

// F13 to F24 are named by what they are, as a PC keyboard prints them: the layout gives most of them
// a multimedia keysym (FK13 is XF86Tools, FK20 XF86AudioMicMute).
std::optional<Keysym> functionKeyAt(const QByteArray &position)
{
    bool ok = false;
    const int number = position.startsWith("FK") ? position.mid(2).toInt(&ok) : 0;
    if (!ok || number < 1 || number > 35)
        return std::nullopt;
    return Keysym(XKB_KEY_F1 + number - 1);
}

const Layout &layout()
{
    static const Layout built = [] {
        Layout out;
        // The installed rules, never the environment's: the names must not follow the user's layout.
        xkb_context *context = xkb_context_new(XKB_CONTEXT_NO_ENVIRONMENT_NAMES);
        if (!context)
            return out;
        xkb_context_set_log_level(context, XKB_LOG_LEVEL_CRITICAL);
        const xkb_rule_names names{"evdev", "pc105", "us", "", ""};
        xkb_keymap *keymap = xkb_keymap_new_from_names(context, &names, XKB_KEYMAP_COMPILE_NO_FLAGS);
        if (!keymap) {
            qCWarning(Log::hotkey, "US keyboard: the layout does not compile — no key has a name");
            xkb_context_unref(context);
            return out;
        }
        // Key codes above 255 never reach an X11 client (Fn's is 472).
        const xkb_keycode_t last = std::min<xkb_keycode_t>(xkb_keymap_max_keycode(keymap), 255);
        for (xkb_keycode_t code = xkb_keymap_min_keycode(keymap); code <= last; ++code) {
            const char *name = xkb_keymap_key_get_name(keymap, code);
            if (!name)
                continue;
            const QByteArray position(name);
            std::optional<Keysym> key = functionKeyAt(position);
            const xkb_keysym_t *syms = nullptr;
            if (!key && xkb_keymap_key_get_syms_by_level(keymap, code, 0, 0, &syms) == 1 && syms[0] != XKB_KEY_NoSymbol)
                key = syms[0];
            if (!key)
                continue;
            out.byName.emplace(position, *key);
            // The first key of a keysym that two keys give.
            out.byKey.emplace(*key, position);
            out.byKeyCode.emplace(code, *key);
        }
        xkb_keymap_unref(keymap);
        xkb_context_unref(context);
        return out;
    }();
    return built;
}

} // namespace

std::optional<Keysym> keyAt(const QByteArray &xkbName)
{
    const auto found = layout().byName.find(xkbName);
    if (found == layout().byName.end())
        return std::nullopt;
    return found->second;
}

std::optional<QByteArray> positionOf(Keysym key)
{
    const auto found = layout().byKey.find(key);
    if (found == layout().byKey.end())
        return std::nullopt;
    return found->second;
}

const std::map<quint32, Keysym> &byKeyCode()
{
    return layout().byKeyCode;
}

} // namespace quillstead::UsKeyboard
