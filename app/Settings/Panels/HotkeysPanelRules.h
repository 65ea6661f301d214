#pragma once

#include "platform/Input/KeyChord.h"

#include <QString>

#include <optional>

namespace quillstead {

class HotkeyBinding;

namespace HotkeysPanelCopy {
// Defined in the source file: an inline QString is initialised at start by every file that includes this.
extern const QString delegateTitle;
extern const QString delegateDescription;
extern const QString dictationTitle;
extern const QString dictationDescription;
extern const QString debounceTitle;
extern const QString debounceDescription;
extern const QString debounceToggle;
extern const QString savedCaption;
extern const QString savedHereCaption;
extern const QString savedUnreachableCaption; // a key this desktop never delivers
extern const QString doneTitle;
// What each key's buttons are described by, so that the two keys' Done are told apart.
extern const QString delegateKeyName;
extern const QString dictationKeyName;
} // namespace HotkeysPanelCopy

namespace HotkeysPanelRules {

enum class HotkeySection { delegate, dictation };

// A captured key for one section: the collision message (naming the other key "dictation" or
// "Ondi"), with nothing changed; or none once the binding holds the key.
std::optional<QString> capture(HotkeyBinding &binding, HotkeySection section, const KeyChord &proposed);

} // namespace HotkeysPanelRules
} // namespace quillstead
