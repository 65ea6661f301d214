#include "core/Services/Dictation/InsertionTargetPolicy.h"

#include <QLatin1StringView>

#include <array>
#include <optional>
#include <string_view>

namespace quillstead::InsertionTargetPolicy {

namespace {

using namespace std::string_view_literals;

struct Terminal
{
    std::string_view appClass;
    PasteChord chord;
};

constexpr auto ctrlShiftV = PasteChord::controlShiftV;
constexpr auto shiftInsert = PasteChord::shiftInsert;

constexpr std::array kTerminals{
    // Mac
    Terminal{"com.googlecode.iterm2"sv, ctrlShiftV}, Terminal{"com.apple.Terminal"sv, ctrlShiftV},
    Terminal{"dev.warp.Warp-Stable"sv, ctrlShiftV}, Terminal{"dev.warp.Warp-Preview"sv, ctrlShiftV},
    Terminal{"io.alacritty"sv, ctrlShiftV}, Terminal{"net.kovidgoyal.kitty"sv, ctrlShiftV},
    Terminal{"com.github.wez.wezterm"sv, ctrlShiftV}, Terminal{"com.mitchellh.ghostty"sv, ctrlShiftV},
    // Linux: Ctrl+V is the terminal's literal-next key there
    Terminal{"gnome-terminal-server"sv, ctrlShiftV}, Terminal{"Gnome-terminal"sv, ctrlShiftV},
    Terminal{"kgx"sv, ctrlShiftV}, Terminal{"org.gnome.Console"sv, ctrlShiftV}, Terminal{"konsole"sv, ctrlShiftV},
    Terminal{"yakuake"sv, ctrlShiftV}, Terminal{"kitty"sv, ctrlShiftV}, Terminal{"Alacritty"sv, ctrlShiftV},
    Terminal{"org.wezfurlong.wezterm"sv, ctrlShiftV}, Terminal{"xfce4-terminal"sv, ctrlShiftV},
    Terminal{"Tilix"sv, ctrlShiftV}, Terminal{"Terminator"sv, ctrlShiftV}, Terminal{"Mate-terminal"sv, ctrlShiftV},
    Terminal{"Lxterminal"sv, ctrlShiftV}, Terminal{"qterminal"sv, ctrlShiftV}, Terminal{"terminology"sv, ctrlShiftV},
    Terminal{"Guake"sv, ctrlShiftV}, Terminal{"Sakura"sv, ctrlShiftV}, Terminal{"st-256color"sv, ctrlShiftV},
    Terminal{"foot"sv, ctrlShiftV},
    // Their Ctrl+Shift+V is no paste; Shift+Insert pastes PRIMARY
    Terminal{"XTerm"sv, shiftInsert}, Terminal{"UXTerm"sv, shiftInsert}, Terminal{"URxvt"sv, shiftInsert},
    Terminal{"Rxvt"sv, shiftInsert}, Terminal{"Eterm"sv, shiftInsert}};

std::optional<PasteChord> terminalChord(QStringView appClass)
{
    if (appClass.isEmpty())
        return std::nullopt;
    for (const Terminal &terminal : kTerminals) {
        const QLatin1StringView name(terminal.appClass.data(), qsizetype(terminal.appClass.size()));
        if (name.compare(appClass, Qt::CaseInsensitive) == 0)
            return terminal.chord;
    }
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
