#pragma once

// Whether the hot keys reach Ondi from every window, as the running key source answers it, and what
// the hot-key settings, onboarding and diagnostics say about it.

#include "platform/Input/GlobalKeySource.h"

#include <QString>

#include <optional>

namespace quillstead {

struct GlobalKeysState
{
    using Availability = GlobalKeySource::Availability;
    using Source = GlobalKeySource::Kind;

    Source source = Source::none;
    Availability availability = Availability::unknown;
    // XDG_CURRENT_DESKTOP, for the wording only ("KDE", "ubuntu:GNOME").
    QString desktop;

    bool operator==(const GlobalKeysState &) const = default;
};

namespace GlobalKeysRules {

struct Notice
{
    QString title;
    QString body;
    bool operator==(const Notice &) const = default;
};

// What a screen says while the keys do not serve; none while they do or the desktop is still being
// asked (a start-up moment, nothing to warn about).
std::optional<Notice> notice(const GlobalKeysState &state);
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
} // namespace GlobalKeysCopy

} // namespace quillstead
