#include "core/Services/Dictation/InsertionTargetPolicy.h"

#include "core/Services/Dictation/DictationAppTables.h"

#include <array>
#include <optional>
#include <string_view>

namespace quillstead::InsertionTargetPolicy {

namespace {

using namespace std::string_view_literals;

// Ctrl+V is the terminal's literal-next key.
constexpr std::array kControlShiftV{
    // Mac
    "com.googlecode.iterm2"sv, "com.apple.Terminal"sv, "dev.warp.Warp-Stable"sv, "dev.warp.Warp-Preview"sv,
    "io.alacritty"sv, "net.kovidgoyal.kitty"sv, "com.github.wez.wezterm"sv, "com.mitchellh.ghostty"sv,
    // Linux
    "gnome-terminal-server"sv, "Gnome-terminal"sv, "kgx"sv, "org.gnome.Console"sv, "konsole"sv, "yakuake"sv, "kitty"sv,
    "Alacritty"sv, "org.wezfurlong.wezterm"sv, "xfce4-terminal"sv, "Tilix"sv, "Terminator"sv, "Mate-terminal"sv,
    "Lxterminal"sv, "qterminal"sv, "terminology"sv, "Guake"sv, "Sakura"sv, "st-256color"sv, "foot"sv};

// Their Ctrl+Shift+V is no paste; Shift+Insert pastes PRIMARY.
constexpr std::array kShiftInsert{"XTerm"sv, "UXTerm"sv, "URxvt"sv, "Rxvt"sv, "Eterm"sv};

template <std::size_t N>
bool listed(const std::array<std::string_view, N> &entries, QStringView appClass)
{
    return DictationAppTables::contains({entries.data(), entries.data() + N}, appClass);
}

std::optional<PasteChord> terminalChord(QStringView appClass)
{
    if (listed(kShiftInsert, appClass))
        return PasteChord::shiftInsert;
    if (listed(kControlShiftV, appClass))
        return PasteChord::controlShiftV;
    return std::nullopt;
}

} // namespace

bool isTerminal(QStringView appClass)
{
    return terminalChord(appClass).has_value();
}

PasteChord pasteChord(QStringView appClass)
{
    return terminalChord(appClass).value_or(PasteChord::controlV);
}

bool pastesPrimary(PasteChord chord)
{
    return chord == PasteChord::shiftInsert;
}

} // namespace quillstead::InsertionTargetPolicy
