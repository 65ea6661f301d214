#pragma once

#include "platform/Input/KeyChord.h"

#include <QtGlobal>

#include <map>
#include <memory>
#include <optional>

namespace quillstead {

// Names a key event's native scan code (an X11 key code under xcb) as a key (KeyChord.h), and says whether this keyboard layout makes the key a level shift or compose
// key (ISO_Level3_Shift, ISO_Level5_Shift, Mode_switch, Multi_key): such a key types text.
// The layout is read once, when the map is made. Main thread.
class NativeKeyMap
{
public:
    struct Key
    {
        Keysym key;
        bool shiftsLevel = false;
        bool operator==(const Key &) const = default;
    };

    virtual ~NativeKeyMap() = default;
    // None for a scan code the US layout leaves without a key.
    virtual std::optional<Key> key(quint32 nativeScanCode) const = 0;

    // This display's layout under X11; a map that names nothing elsewhere (Wayland, offscreen).
    static std::unique_ptr<NativeKeyMap> create();
};

// A map given as a table: tests, and desktops whose layout cannot be read.
class FixedNativeKeyMap final : public NativeKeyMap
{
public:
    explicit FixedNativeKeyMap(std::map<quint32, Key> keys = {})
        : m_keys(std::move(keys))
    {
    }
    std::optional<Key> key(quint32 nativeScanCode) const override
    {
        const auto found = m_keys.find(nativeScanCode);
        if (found == m_keys.end())
            return std::nullopt;
        return found->second;
    }

    // The evdev scan codes of a US PC keyboard under X11: what an X server with the usual keyboard
    // reports. Right Alt is a plain Alt here.
    static std::map<quint32, Key> usPcKeyboard();

private:
    std::map<quint32, Key> m_keys;
};

} // namespace quillstead
