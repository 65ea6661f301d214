#pragma once

#include "app/Services/Voice/HotkeyKeys.h"

#include <QObject>
#include <optional>

namespace quillstead {

class Defaults;
class UserSettingsStore;

// The two voice hot keys, the assistant key and the dictation key, read once from the user defaults
// at creation (a stored value that does not decode gives the default key). A change is published,
// written to the defaults in their stored form (HotkeyStoredCodes) and sent once to the account's
// settings; the send is not awaited and its failure leaves the local value. Lives on the main
// thread; one shared instance.
class HotkeyBinding : public QObject
{
    Q_OBJECT
public:
    static constexpr KeyChord defaultKeyCode{XKB_KEY_Alt_R};
    static constexpr KeyChord defaultDictationKeyCode{XKB_KEY_Super_R};
    // The assistant key's; the settings file keeps the name it always had.
    static inline const QString defaultsKey = QStringLiteral("Quillstead.hotkey.keyCode");
    static inline const QString dictationDefaultsKey = QStringLiteral("Quillstead.hotkey.dictationKeyCode");

    HotkeyBinding(Defaults &defaults, UserSettingsStore &settings, QObject *parent = nullptr);

    // The process's binding: it reads and writes the shared defaults and settings store in force
    // at each use, so it never outlives the store it writes to.
    static HotkeyBinding &shared();
    static HotkeyBinding *makeDefault();

    // The assistant key.
    KeyChord keyCode() const { return m_keyCode; }
    KeyChord dictationKeyCode() const { return m_dictationKeyCode; }
    KeyChord encoded(HotkeyMode mode) const { return mode == HotkeyMode::dictation ? m_dictationKeyCode : m_keyCode; }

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

private:
    HotkeyBinding(Defaults *defaults, UserSettingsStore *settings);
    Defaults &defaults() const;
    UserSettingsStore &settings() const;

    Defaults *m_defaults;          // none: the shared one
    UserSettingsStore *m_settings; // none: the shared one
    KeyChord m_keyCode;
    KeyChord m_dictationKeyCode;
};

} // namespace quillstead
