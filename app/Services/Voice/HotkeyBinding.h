#pragma once

#include "app/Services/Voice/HotkeyKeys.h"
#include "platform/Input/HoldKeyReach.h"

#include <QObject>
#include <optional>

namespace quillstead {

class Defaults;
class UserSettingsStore;

// The two voice hot keys, the assistant key and the dictation key, read once from the user defaults
// at creation (a stored value that does not decode gives this desktop's default key), and the names
// the desktop gives them where it binds them itself (the portal's shortcuts, which the user may
// reassign there): the name every screen and log line says. A change is published,
// written to the defaults in their stored form (HotkeyStoredCodes) and sent once to the account's
// settings; the send is not awaited and its failure leaves the local value. Lives on the main
// thread; one shared instance.
class HotkeyBinding : public QObject
{
    Q_OBJECT
public:
    static constexpr KeyChord defaultKeyCode{XKB_KEY_Alt_R};
    static constexpr KeyChord defaultDictationKeyCode{XKB_KEY_Super_R};
    // Where the desktop never delivers a default (HoldKeyReach): function keys, which every desktop
    // passes on and no layout makes a modifier; F8 and F9 have no common meaning of their own.
    static constexpr KeyChord fallbackKeyCode{XKB_KEY_F9};
    static constexpr KeyChord fallbackDictationKeyCode{XKB_KEY_F8};
    // The assistant key's; the settings file keeps the name it always had.
    static inline const QString defaultsKey = QStringLiteral("Quillstead.hotkey.keyCode");
    static inline const QString dictationDefaultsKey = QStringLiteral("Quillstead.hotkey.dictationKeyCode");

    HotkeyBinding(Defaults &defaults, UserSettingsStore &settings, QObject *parent = nullptr,
                  const HoldKeyReach::Desktop &desktop = {});

    // The key a person who never chose one gets on this desktop.
    static KeyChord defaultFor(HotkeyMode mode, const HoldKeyReach::Desktop &desktop);

    // The process's binding: it reads and writes the shared defaults and settings store in force
    // at each use, so it never outlives the store it writes to.
    static HotkeyBinding &shared();
    static HotkeyBinding *makeDefault();

    // The assistant key.
    KeyChord keyCode() const { return m_keyCode; }
    KeyChord dictationKeyCode() const { return m_dictationKeyCode; }
    KeyChord encoded(HotkeyMode mode) const { return mode == HotkeyMode::dictation ? m_dictationKeyCode : m_keyCode; }

    // The key's name as a person reads it: the desktop's where it names another key than ours.
    QString label(HotkeyMode mode) const;
    // What the desktop says triggers the key ("F9"); empty when it says nothing.
    void setDesktopTrigger(HotkeyMode mode, const QString &description);
    // Why the key never reaches Ondi on this desktop; none when it does, or when the desktop
    // triggers it with a key of its own choosing.
    std::optional<HoldKeyReach::Why> unreachable(HotkeyMode mode, const HoldKeyReach::Desktop &desktop) const;

    // Ignored when unchanged, when it collides with the other hot key (callers show
    // collisionMessage first) or when it has no stored form (validate refuses such keys).
    void update(const KeyChord &keyCode);
    void updateDictation(const KeyChord &keyCode);

    // "<label> is already your <otherName> key — pick another." when the two collide.
    static std::optional<QString> collisionMessage(const KeyChord &proposed, const KeyChord &other,
                                                   const QString &otherName);

Q_SIGNALS:
    void keyCodeChanged(quillstead::KeyChord keyCode);
    void dictationKeyCodeChanged(quillstead::KeyChord keyCode);
    // label(mode) may read otherwise: the key or the desktop's name for it changed.
    void labelChanged(quillstead::HotkeyMode mode);

private:
    HotkeyBinding(Defaults *defaults, UserSettingsStore *settings);
    Defaults &defaults() const;
    UserSettingsStore &settings() const;

    Defaults *m_defaults;          // none: the shared one
    UserSettingsStore *m_settings; // none: the shared one
    KeyChord m_keyCode;
    KeyChord m_dictationKeyCode;
    QString m_desktopTrigger;
    QString m_desktopDictationTrigger;
};

} // namespace quillstead
