#pragma once

// The vocabulary of the settings sheet: its tabs in navigation order with their titles and symbols,
// where a memory view was opened from, and the request with which any part of the application asks
// for the sheet at a tab.

#include <QList>
#include <QString>

#include <optional>

namespace quillstead {

enum class SettingsTab {
    general,
    hotkeys,
    model,
    dictation,
    memory,
    omi,
    vault,
    crons,
    catchupFilters,
    voiceProfile,
    reminders,
    about,
};

namespace SettingsTabs {

// All twelve, in the order the sheet lists them.
const QList<SettingsTab> &all();
// The case name ("catchupFilters"); also the tab's id.
QString rawValue(SettingsTab tab);
// Exact, case-sensitive: "General" and "" give none.
std::optional<SettingsTab> fromRawValue(const QString &raw);
QString title(SettingsTab tab);
// The platform symbol name of the tab's icon.
QString symbol(SettingsTab tab);

} // namespace SettingsTabs

enum class MemoryViewSource { settings, digest };

QString memoryViewSourceRawValue(MemoryViewSource source);
std::optional<MemoryViewSource> memoryViewSourceFromRawValue(const QString &raw);

struct SettingsSheetRequest
{
    SettingsTab tab = SettingsTab::general;
    MemoryViewSource memorySource = MemoryViewSource::settings;
    bool operator==(const SettingsSheetRequest &) const = default;
};

} // namespace quillstead
