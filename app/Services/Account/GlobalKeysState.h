#pragma once

// Whether the hot keys reach Ondi from every window, as the running key source answers it, and what
// the hot-key settings, onboarding and diagnostics say about it.

#include "platform/Input/GlobalKeySource.h"
#include "platform/Input/HoldKeyReach.h"

#include <QString>

#include <optional>
#include <vector>

namespace quillstead {

struct GlobalKeysState
{
    using Availability = GlobalKeySource::Availability;
    using Source = GlobalKeySource::Kind;

    Source source = Source::none;
    Availability availability = Availability::unknown;
    // XDG_CURRENT_DESKTOP, for the wording only ("KDE", "ubuntu:GNOME").
    QString desktop;
    // A bound key this desktop takes and never delivers (HoldKeyReach), by the name the screens give it.
    struct UnreachableKey
    {
        QString name;
        HoldKeyReach::Why why;
        bool operator==(const UnreachableKey &) const = default;
    };
    std::vector<UnreachableKey> unreachable;

    bool operator==(const GlobalKeysState &) const = default;
};

// Whether a bound key reaches Ondi here, and if not why: this desktop takes that key and never
// delivers it, or the desktop offers no hotkeys, refused them or took them without a key.
enum class KeyReach {
    reaches,
    keyTaken,
    noHotkeys,
    refused,
    unassigned,
};

// Each bound key's, for the screens that tell the person to hold one.
struct HeldKeysReach
{
    KeyReach assistant = KeyReach::reaches;
    KeyReach dictation = KeyReach::reaches;
    bool operator==(const HeldKeysReach &) const = default;
};

namespace GlobalKeysRules {

struct Notice
{
    QString title;
    QString body;
    bool operator==(const Notice &) const = default;
};

// What a screen says while the keys do not serve, or a bound key never reaches Ondi here; none while
// they do or the desktop is still being asked (a start-up moment, nothing to warn about).
std::optional<Notice> notice(const GlobalKeysState &state);
// Whether the key the screens name (by that name) reaches Ondi here. While the desktop is still being
// asked it does, unless it is one this desktop takes.
KeyReach reach(const GlobalKeysState &state, const QString &key);
// Whether a screen has the composer's microphone button at hand, the way on without hotkeys.
enum class Microphone { atHand, away };
// What a screen that would tell the person to hold `key` says instead, with the way on that fits:
// "Right Alt can't reach Ondi here — pick another in Settings → Hotkeys", "Your desktop refused the
// hotkeys — allow Ondi in its Shortcuts settings". Without hotkeys at all it points to the microphone
// button where there is one, and is the plain title elsewhere. Empty while the key reaches.
QString cannotReach(KeyReach reach, const QString &key, Microphone microphone);
// Whether the desktop list names GNOME ("ubuntu:GNOME", "GNOME-Classic:GNOME").
bool namesGnome(const QString &desktop);
// The diagnostics' values: "X11", "Desktop portal", "No key source"; and the availability in words.
QString sourceName(GlobalKeysState::Source source);
QString availabilityText(GlobalKeysState::Availability availability);
// The source and its availability on one line ("X11 — Available"); the copied report's line.
QString statusLine(const GlobalKeysState &state);
QString reportLine(const GlobalKeysState &state);

} // namespace GlobalKeysRules

namespace GlobalKeysCopy {
// Defined in the source file: an inline QString is initialised at start by every file that includes this.
extern const QString noneTitle;
extern const QString noneBody;
extern const QString gnomeLater;
extern const QString declinedTitle;
extern const QString declinedBody;
extern const QString unassignedTitle;
extern const QString unassignedBody;
extern const QString unreachableTitle; // %1: the key
extern const QString unreachableKeysTitle;
extern const QString superAloneOnKdeBody; // %1: the key
extern const QString rightAltIsAltGrBody; // %1: the key
extern const QString pickAnother;
extern const QString pickInSettings;
extern const QString useMicrophone;
extern const QString allowInShortcuts;
extern const QString assignInShortcuts;
extern const QString neverFires; // %1: the key
extern const QString neverFire;  // %1: two keys or more, joined by "and"
} // namespace GlobalKeysCopy

} // namespace quillstead
