/*
 * Runs window class names through InsertionTargetPolicy and checks two answers for each: whether
 * the target is a terminal, and which chord pastes into it. The answers are separate columns
 * because terminals split between two chords, so the first cannot be worked out backwards into the
 * second.
 */
#include "core/Services/Dictation/InsertionTargetPolicy.h"

#include <QString>
#include <gtest/gtest.h>

using namespace quillstead;

namespace {

TEST(InsertionTargetPolicy, TheChordFollowsTheTargetsKind)
{
    const struct
    {
        const char *name;
        const char *appClass;
        bool terminal;
        // The rows for non-terminals, the empty class among them, expect controlV. XTerm and URxvt
        // are terminals that expect shiftInsert, so the terminal flag alone does not choose the
        // chord.
        PasteChord chord;
    } rows[] = {
        {"a text editor", "gedit", false, PasteChord::controlV},
        {"a browser", "firefox", false, PasteChord::controlV},
        {"no class at all", "", false, PasteChord::controlV},
        {"GNOME Terminal's server", "Gnome-terminal-server", true, PasteChord::controlShiftV},
        {"GNOME Terminal by its class", "Gnome-terminal", true, PasteChord::controlShiftV},
        {"Konsole", "konsole", true, PasteChord::controlShiftV},
        {"Xfce's terminal, spelt as it spells itself", "Xfce4-terminal", true, PasteChord::controlShiftV},
        {"kitty", "kitty", true, PasteChord::controlShiftV},
        {"Alacritty", "Alacritty", true, PasteChord::controlShiftV},
        {"WezTerm", "org.wezfurlong.wezterm", true, PasteChord::controlShiftV},
        {"Ghostty", "com.mitchellh.ghostty", true, PasteChord::controlShiftV},
        {"XTerm takes Shift+Insert: Ctrl+Shift+V types ^V there", "XTerm", true, PasteChord::shiftInsert},
        {"XTerm in any case", "xterm", true, PasteChord::shiftInsert},
        {"rxvt-unicode", "URxvt", true, PasteChord::shiftInsert},
        {"a name that only contains a terminal's", "XTerminal-notes", false, PasteChord::controlV},
    };
    for (const auto &row : rows) {
        // Adds the row's name to a failure of either expectation below.
        SCOPED_TRACE(row.name);
        const QString appClass = QString::fromUtf8(row.appClass);
        EXPECT_EQ(InsertionTargetPolicy::isTerminal(appClass), row.terminal);
        EXPECT_EQ(InsertionTargetPolicy::pasteChord(appClass), row.chord);
    }
}

} // namespace
