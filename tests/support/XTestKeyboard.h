#pragma once

// Presses keys on the display with XTest, for the global-key tests. They run only on a private
// virtual X server (scripts/keys-xvfb sets QUILLSTEAD_PRIVATE_DISPLAY), never on a user's display.
#ifdef QUILLSTEAD_HAVE_X11

#include <QByteArray>
#include <QtGlobal>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace quillstead::test {

class XTestKeyboard
{
public:
    static bool isPrivateDisplay() { return qgetenv("QUILLSTEAD_PRIVATE_DISPLAY") == "1"; }

    XTestKeyboard()
        : m_display(XOpenDisplay(nullptr))
    {
    }
    ~XTestKeyboard()
    {
        if (m_display)
            XCloseDisplay(m_display);
    }
    XTestKeyboard(const XTestKeyboard &) = delete;
    XTestKeyboard &operator=(const XTestKeyboard &) = delete;

    bool isOpen() const { return m_display != nullptr; }

    // The keyboard's key of an XKB key name ("RALT", "FK05"); 0 when it has none.
    KeyCode key(const char *xkbName) const
    {
        XkbDescPtr keyboard = XkbGetMap(m_display, 0, XkbUseCoreKbd);
        KeyCode found = 0;
        if (keyboard && XkbGetNames(m_display, XkbKeyNamesMask, keyboard) == Success) {
            for (int code = keyboard->min_key_code; code <= keyboard->max_key_code && !found; ++code) {
                if (qstrncmp(keyboard->names->keys[code].name, xkbName, XkbKeyNameLength) == 0)
                    found = KeyCode(code);
            }
        }
        if (keyboard)
            XkbFreeKeyboard(keyboard, 0, True);
        return found;
    }

    void press(const char *xkbName) { send(xkbName, true); }
    void release(const char *xkbName) { send(xkbName, false); }

private:
    void send(const char *xkbName, bool down)
    {
        XTestFakeKeyEvent(m_display, key(xkbName), down ? True : False, CurrentTime);
        XSync(m_display, False);
    }

    Display *m_display;
};

} // namespace quillstead::test

#endif
