#pragma once

#include "app/Services/Voice/HotkeyKeys.h"

#include <QObject>
#include <optional>

namespace quillstead {

class Defaults;
class UserSettingsStore;

// The two voice hot keys as encoded bindings, read once from the user defaults at creation (a
// stored value that does not decode gives the default key). A change is published, written to the
// defaults and sent once to the account's settings; the send is not awaited and its failure leaves
// the local value. Lives on the main thread; one shared instance.
class HotkeyBinding : public QObject
{
    Q_OBJECT
public:
    static constexpr quint16 defaultKeyCode = 61;          // Right Alt
    static constexpr quint16 defaultDictationKeyCode = 54; // Right Super
    static inline const QString defaultsKey = QStringLiteral("Quillstead.hotkey.keyCode");
    static inline const QString dictationDefaultsKey = QStringLiteral("Quillstead.hotkey.dictationKeyCode");

    HotkeyBinding(Defaults &defaults, UserSettingsStore &settings, QObject *parent = nullptr);

    // The process's binding: it reads and writes the shared defaults and settings store in force
    // at each use, so it never outlives the store it writes to.
    static HotkeyBinding &shared();
    static HotkeyBinding *makeDefault();

    quint16 keyCode() const { return m_keyCode; }
    quint16 dictationKeyCode() const { return m_dictationKeyCode; }
    quint16 encoded(HotkeyMode mode) const { return mode == HotkeyMode::dictation ? m_dictationKeyCode : m_keyCode; }

    // Ignored when unchanged or when it collides with the other hot key (callers show
    // collisionMessage first).
    void update(quint16 keyCode);
    void updateDictation(quint16 keyCode);

    // "<label> is already your <otherName> key — pick another." when the two collide.
    static std::optional<QString> collisionMessage(quint16 proposed, quint16 other, const QString &otherName);

Q_SIGNALS:
    void keyCodeChanged(quint16 keyCode);
    void dictationKeyCodeChanged(quint16 keyCode);

private:
    HotkeyBinding(Defaults *defaults, UserSettingsStore *settings);
    Defaults &defaults() const;
    UserSettingsStore &settings() const;

    Defaults *m_defaults;          // none: the shared one
    UserSettingsStore *m_settings; // none: the shared one
    quint16 m_keyCode;
    quint16 m_dictationKeyCode;
};

} // namespace quillstead
