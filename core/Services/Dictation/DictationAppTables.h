#pragma once

// The applications dictation treats apart, by identity: a Mac bundle identifier or, on Linux, the
// class of the window's WM_CLASS, side by side in one table each and compared without case (window
// classes are spelt as their programs please: "Slack", "teams-for-linux", "KeePassXC"). Terminals and
// their paste chords are InsertionTargetPolicy's.

#include <QStringView>

#include <array>
#include <string_view>

namespace quillstead::DictationAppTables {

struct Table
{
    const std::string_view *begin;
    const std::string_view *end;
};

bool contains(Table table, QStringView appId);

// Password stores: their windows are never read.
Table denylisted();
// Messaging applications: the window title names the recipient.
Table messagingApps();
// Mail applications whose compose window's To field names the recipient.
Table mailCompose();
// Chromium browsers: a typeable field gets a paste, not typed keys.
Table chromiumBrowsers();

} // namespace quillstead::DictationAppTables
