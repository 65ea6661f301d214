/*
 * Holds the wording of the hot-key settings and the one rule for accepting a captured key.
 * capture() compares the proposed chord with the key the other section holds, and writes it to the
 * shared binding only when that comparison gives no message. A caller therefore gets either a
 * message with the binding untouched, or nothing with the binding updated.
 */
#include "app/Settings/Panels/HotkeysPanelRules.h"

#include "app/Services/Voice/HotkeyBinding.h"

namespace quillstead {
namespace HotkeysPanelCopy {

const QString delegateDescription = QStringLiteral("Hold this key from anywhere on this computer to talk to Ondi. "
                                                   "Press it briefly to focus the composer; hold to delegate.");
const QString dictationDescription = QStringLiteral(
    "Hold this key in any text field to dictate — your speech is cleaned up and typed in at the cursor. Must be a "
    "different key from the delegate hotkey; pick the tone on the Dictation tab.");
// Chords on the default keys that typing uses (Alt+Backspace deletes a word).
const QString debounceDescription
    = QStringLiteral(
          "Require a brief hold before either hotkey starts listening or shows the HUD — so shortcuts like %1 "
          "or %2 that land on the same key don't flash it. Turn off for the most responsive hold, at the "
          "cost of the occasional flash.")
          .arg(HotkeyKeySpec::label({XKB_KEY_BackSpace, {KeyModifiers::alt}}),
               HotkeyKeySpec::label({XKB_KEY_BackSpace, {KeyModifiers::super}}));

const QString delegateTitle = QStringLiteral("DELEGATE HOTKEY");
const QString dictationTitle = QStringLiteral("DICTATION HOTKEY");
const QString delegateKeyName = QStringLiteral("Delegate hotkey");
const QString dictationKeyName = QStringLiteral("Dictation hotkey");
const QString debounceTitle = QStringLiteral("HUD DEBOUNCE");
const QString debounceToggle = QStringLiteral("Debounce hotkey hold");
const QString savedCaption = QStringLiteral("Saved · active everywhere");
const QString savedHereCaption = QStringLiteral("Saved");
const QString savedUnreachableCaption = QStringLiteral("Saved · can't reach Ondi here");
const QString doneTitle = QStringLiteral("Done");

} // namespace HotkeysPanelCopy
} // namespace quillstead

namespace quillstead::HotkeysPanelRules {

std::optional<QString> capture(HotkeyBinding &binding, HotkeySection section, const KeyChord &proposed)
{
    const bool delegate = section == HotkeySection::delegate;
    // The chord is checked against the other section's key, so the arguments are crossed: a new
    // delegate key meets dictationKeyCode() and is reported under the name "dictation", while a
    // new dictation key meets keyCode() and is reported as "Ondi".
    auto refusal = HotkeyBinding::collisionMessage(proposed, delegate ? binding.dictationKeyCode() : binding.keyCode(),
                                                   delegate ? QStringLiteral("dictation") : QStringLiteral("Ondi"));
    // Leaving before either update is what keeps both keys as they were when a chord is refused.
    if (refusal)
        return refusal;
    // Each section has its own setter; swapping them would overwrite the key that the check above
    // has just compared against.
    if (delegate)
        binding.update(proposed);
    else
        binding.updateDictation(proposed);
    return std::nullopt;
}

} // namespace quillstead::HotkeysPanelRules
