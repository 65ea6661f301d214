/*
 * Turns a GlobalKeysState into the words shown about hotkeys, without keeping any state of its
 * own. notice(), reach() and statusLine() look at the availability first, and at the list of
 * unreachable keys only while the hotkeys are available or the desktop's answer is still open. The
 * KeyReach that reach() gives is what cannotReach() turns into a line. The texts are constants,
 * and those with %1 must be filled through arg() before they are shown.
 */
#include "app/Services/Account/GlobalKeysState.h"

#include <QStringList>

#include <algorithm>

namespace quillstead {

namespace GlobalKeysCopy {

// Globals of other source files are initialised in no fixed order with these, so a global
// elsewhere must not read them while it is being built.
const QString noneTitle = QStringLiteral("Hotkeys can't reach Ondi on this desktop");
const QString noneBody = QStringLiteral(
    "This desktop doesn't let applications use hotkeys, so holding one in another window won't reach Ondi. In "
    "Ondi's window, the composer's microphone button still takes your voice.");
const QString gnomeLater = QStringLiteral("GNOME 48 and later let applications use hotkeys.");
const QString declinedTitle = QStringLiteral("Your desktop refused the hotkeys");
const QString declinedBody = QStringLiteral(
    "Holding a hotkey in another window won't reach Ondi. Allow Ondi in your desktop's Shortcuts settings.");
const QString unassignedTitle = QStringLiteral("Your desktop hasn't set a key for Ondi yet");
const QString unassignedBody = QStringLiteral(
    "Your desktop let Ondi listen for keys but gave it none. Assign one in your desktop's Shortcuts settings.");

const QString unreachableTitle = QStringLiteral("%1 can't reach Ondi here");
const QString unreachableKeysTitle = QStringLiteral("Your hotkeys can't reach Ondi here");
const QString superAloneOnKdeBody
    = QStringLiteral("KDE never passes the Super key alone to applications, so holding %1 does nothing.");
const QString rightAltIsAltGrBody
    = QStringLiteral("On your keyboard layout %1 is AltGr: it types characters and never reaches Ondi.");
const QString pickAnother = QStringLiteral("Pick another key, such as a function key.");
// These four stay in lower case and without a full stop, since cannotReach() puts them after a
// title and a dash.
const QString pickInSettings = QStringLiteral("pick another in Settings → Hotkeys");
const QString useMicrophone = QStringLiteral("use the microphone button");
const QString allowInShortcuts = QStringLiteral("allow Ondi in its Shortcuts settings");
const QString assignInShortcuts = QStringLiteral("assign one in its Shortcuts settings");
// statusLine() fills a single name into this one and the joined names into the plural below.
const QString neverFires = QStringLiteral("%1 never fires here");
const QString neverFire = QStringLiteral("%1 never fire here");

} // namespace GlobalKeysCopy

namespace GlobalKeysRules {

namespace Copy = GlobalKeysCopy;
using Availability = GlobalKeysState::Availability;

namespace {

std::optional<Notice> unreachableNotice(const std::vector<GlobalKeysState::UnreachableKey> &keys)
{
    if (keys.empty())
        return std::nullopt;
    QStringList sentences;
    for (const auto &key : keys) {
        // Whatever is not superAloneOnKde gets the AltGr text, so a new reason needs a branch of
        // its own here.
        const QString &body
            = key.why == HoldKeyReach::Why::superAloneOnKde ? Copy::superAloneOnKdeBody : Copy::rightAltIsAltGrBody;
        sentences << body.arg(key.name);
    }
    // Added once, after the last key. Two unreachable keys give the plural title and a body of
    // their two sentences and this one, joined by blanks.
    sentences << Copy::pickAnother;
    return Notice{keys.size() == 1 ? Copy::unreachableTitle.arg(keys.front().name) : Copy::unreachableKeysTitle,
                  sentences.join(u' ')};
}

} // namespace

std::optional<Notice> notice(const GlobalKeysState &state)
{
    switch (state.availability) {
    // An open answer can still warn: the unreachable keys are reported without waiting for the
    // desktop.
    case Availability::unknown:
    case Availability::available:
        return unreachableNotice(state.unreachable);
    case Availability::none:
        return Notice{Copy::noneTitle,
                      namesGnome(state.desktop) ? Copy::noneBody + QLatin1Char(' ') + Copy::gnomeLater
                                                : Copy::noneBody};
    case Availability::declined:
        return Notice{Copy::declinedTitle, Copy::declinedBody};
    case Availability::unassigned:
        return Notice{Copy::unassignedTitle, Copy::unassignedBody};
    }
    // Reached only with a value outside the enumerators. As the switch has no default label,
    // compilers can point out a new enumerator that is left out.
    return std::nullopt;
}

// The availability wins over the key: once the hotkeys are refused, the answer is refused even for
// a key in the unreachable list.
KeyReach reach(const GlobalKeysState &state, const QString &key)
{
    switch (state.availability) {
    case Availability::unknown:
    case Availability::available:
        break;
    case Availability::none:
        return KeyReach::noHotkeys;
    case Availability::declined:
        return KeyReach::refused;
    case Availability::unassigned:
        return KeyReach::unassigned;
    }
    // Compares the shown name exactly, case included, so the key must be spelt as it stands in the
    // list.
    const bool taken
        = std::any_of(state.unreachable.begin(), state.unreachable.end(),
                      [&key](const GlobalKeysState::UnreachableKey &unreachable) { return unreachable.name == key; });
    return taken ? KeyReach::keyTaken : KeyReach::reaches;
}

QString cannotReach(KeyReach reach, const QString &key, Microphone microphone)
{
    const auto then = [](const QString &title, const QString &way) { return title + QStringLiteral(" — ") + way; };
    switch (reach) {
    case KeyReach::reaches:
        return {};
    case KeyReach::keyTaken:
        return then(Copy::unreachableTitle.arg(key), Copy::pickInSettings);
    case KeyReach::noHotkeys:
        return microphone == Microphone::atHand ? then(Copy::noneTitle, Copy::useMicrophone) : Copy::noneTitle;
    case KeyReach::refused:
        return then(Copy::declinedTitle, Copy::allowInShortcuts);
    case KeyReach::unassigned:
        return then(Copy::unassignedTitle, Copy::assignInShortcuts);
    }
    return {};
}

bool namesGnome(const QString &desktop)
{
    // Whole entries are compared, so "ubuntu:GNOME" splits into "ubuntu" and "GNOME" and passes,
    // while "GNOME-Classic" alone does not.
    const QStringList names = desktop.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    return std::any_of(names.begin(), names.end(), [](const QString &name) {
        return name.trimmed().compare(QLatin1String("GNOME"), Qt::CaseInsensitive) == 0;
    });
}

QString sourceName(GlobalKeysState::Source source)
{
    switch (source) {
    case GlobalKeysState::Source::x11:
        return QStringLiteral("X11");
    case GlobalKeysState::Source::portal:
        return QStringLiteral("Desktop portal");
    case GlobalKeysState::Source::none:
        break;
    }
    return QStringLiteral("No key source");
}

QString availabilityText(Availability availability)
{
    switch (availability) {
    case Availability::unknown:
        return QStringLiteral("Still asking the desktop");
    case Availability::available:
        return QStringLiteral("Available");
    case Availability::unassigned:
        return QStringLiteral("Taken by the desktop without a key");
    case Availability::declined:
        return QStringLiteral("Refused");
    case Availability::none:
        break;
    }
    return QStringLiteral("Not offered by this desktop");
}

QString statusLine(const GlobalKeysState &state)
{
    QString status = availabilityText(state.availability);
    // Unreachable keys replace the availability text, so "Available" shows only with an empty
    // list. From X11, with Super and Right Alt in the list, the line reads "X11 — Super and Right
    // Alt never fire here"; with one key it ends in "never fires here".
    if ((state.availability == Availability::available || state.availability == Availability::unknown)
        && !state.unreachable.empty()) {
        QStringList keys;
        for (const auto &key : state.unreachable)
            keys << key.name;
        status = keys.size() == 1 ? Copy::neverFires.arg(keys.front())
                                  : Copy::neverFire.arg(keys.join(QStringLiteral(" and ")));
    }
    return sourceName(state.source) + QStringLiteral(" — ") + status;
}

QString reportLine(const GlobalKeysState &state)
{
    return QStringLiteral("Global keys: ") + statusLine(state);
}

} // namespace GlobalKeysRules

} // namespace quillstead
