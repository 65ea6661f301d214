#pragma once

#include <QString>

#include <optional>

namespace quillstead {

class HotkeyBinding;

namespace HotkeysPanelCopy {
inline const QString delegateTitle = QStringLiteral("DELEGATE HOTKEY");
inline const QString delegateDescription = QStringLiteral(
    "Hold this key from anywhere on this computer to talk to Ondi. Tap to focus the composer; hold to delegate.");
inline const QString dictationTitle = QStringLiteral("DICTATION HOTKEY");
inline const QString dictationDescription = QStringLiteral(
    "Hold this key in any text field to dictate — your speech is cleaned up and typed in at the cursor. Must be a "
    "different key from the delegate hotkey; pick the tone on the Dictation tab.");
inline const QString debounceTitle = QStringLiteral("HUD DEBOUNCE");
inline const QString debounceDescription = QStringLiteral(
    "Require a brief hold before either hotkey starts listening or shows the HUD — so shortcuts like Option+Delete or "
    "Command+Delete that land on the same key don't flash it. Turn off for the most responsive hold, at the cost of "
    "the occasional flash.");
inline const QString debounceToggle = QStringLiteral("Debounce hotkey hold");
inline const QString savedCaption = QStringLiteral("Saved · active everywhere");
inline const QString doneTitle = QStringLiteral("Done");
} // namespace HotkeysPanelCopy

namespace HotkeysPanelRules {

enum class HotkeySection { delegate, dictation };

// A captured key for one section: the collision message (naming the other key "dictation" or
// "Ondi"), with nothing changed; or none once the binding holds the key.
std::optional<QString> capture(HotkeyBinding &binding, HotkeySection section, quint16 proposed);

} // namespace HotkeysPanelRules
} // namespace quillstead
