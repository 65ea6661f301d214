#pragma once

// How dictation's text gets into an application it knows by kind: the window's WM_CLASS class (or a
// Mac bundle identifier), compared without case. Terminals take neither Ctrl+V nor a length check;
// a few of them paste only the PRIMARY selection. Pure; any thread.

#include <QStringView>

namespace quillstead {

enum class PasteChord {
    controlV,      // most applications
    controlShiftV, // terminals, where Ctrl+V is a key of its own
    shiftInsert,   // XTerm and rxvt: pastes the PRIMARY selection, not the clipboard
};

namespace InsertionTargetPolicy {

bool isTerminal(QStringView appClass);
PasteChord pasteChord(QStringView appClass);
// Whether the chord reads PRIMARY, which must then hold the text.
bool pastesPrimary(PasteChord chord);

} // namespace InsertionTargetPolicy

} // namespace quillstead
