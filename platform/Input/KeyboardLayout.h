#pragma once

// What the desktop's keyboard layout can type, for keys sent by keysym (a remote desktop portal's
// keyboard): the compositor presses a key of its current layout for each keysym and drops one the
// layout lacks without a word, so the sender must know beforehand.

#include <QString>

#include <memory>
#include <unordered_set>

namespace quillstead {

// The names a keymap is compiled from; several layouts are separated by commas ("us,de").
struct KeyboardLayoutNames
{
    QString layout;
    QString variant;
    friend bool operator==(const KeyboardLayoutNames &, const KeyboardLayoutNames &) = default;
};

namespace KeyboardLayoutRules {

// The layout the desktop uses, first found of: `XKB_DEFAULT_LAYOUT` (with `XKB_DEFAULT_VARIANT`),
// KDE's kxkbrc LayoutList (VariantList), /etc/default/keyboard's XKBLAYOUT (XKBVARIANT), else "us".
// The arguments are the variables' values and the two files' texts (empty when absent).
KeyboardLayoutNames namesFrom(const QString &defaultLayout, const QString &defaultVariant, const QString &kxkbrc,
                              const QString &etcDefaultKeyboard);
// The same, read from this process's environment and files.
KeyboardLayoutNames desktopNames();

// The keysym a character is sent as: legacy keysyms where one exists (é, €), line ends as Return.
quint32 keysymOf(char32_t character);

} // namespace KeyboardLayoutRules

class KeyboardLayout
{
public:
    // Nothing when the names do not compile (an unknown layout): then nothing counts as typeable.
    static std::shared_ptr<const KeyboardLayout> compile(const KeyboardLayoutNames &names);

    // A keysym is typeable when every layout of the list has it on some key at a level reached with
    // no modifier, Shift or AltGr alone: the compositor types into its current layout, which one of
    // the list is current is not known here, and it may not press Shift+AltGr together, nor Num Lock.
    bool types(quint32 keysym) const { return m_typeable.count(keysym) > 0; }
    // Whether every character of the text is typeable.
    bool typesAll(const QString &text) const;
    // Whether the Right Alt key is AltGr (level three) in one of the listed layouts (de, fr, es…): it
    // then types characters and is never Right Alt to a grab or a shortcut.
    bool rightAltIsAltGr() const { return m_rightAltIsAltGr; }

private:
    std::unordered_set<quint32> m_typeable;
    bool m_rightAltIsAltGr = false;
};

} // namespace quillstead
