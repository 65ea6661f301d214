/*
 * Keeps the settings sheet's tabs in one constant table and converts between enum values and their
 * names. Lookups from a tab index the table directly, while fromRawValue() searches it and gives
 * none for an unknown name. The list of tabs is made from the same rows, so the table's order is
 * also the listed order. A smaller pair of functions converts the two memory view sources.
 */
#include "core/Services/Config/SettingsTabs.h"

#include <array>

namespace quillstead {

namespace {

struct TabRow
{
    SettingsTab tab;
    const char *raw;
    const char *title;
    const char *symbol;
};

// A new tab needs its row at the same position as its enumerator, and a larger array size. A size
// above the number of rows would leave trailing rows with null texts.
constexpr std::array<TabRow, 12> rows{{
    {SettingsTab::general, "general", "General", "slider.horizontal.3"},
    {SettingsTab::hotkeys, "hotkeys", "Hotkeys", "keyboard"},
    {SettingsTab::model, "model", "Model", "brain"},
    {SettingsTab::dictation, "dictation", "Dictation", "waveform"},
    {SettingsTab::memory, "memory", "What Ondi knows", "sparkles"},
    {SettingsTab::omi, "omi", "Omi device", "dot.radiowaves.left.and.right"},
    {SettingsTab::vault, "vault", "Vault", "lock.shield.fill"},
    {SettingsTab::crons, "crons", "Scheduled helpers", "clock.arrow.circlepath"},
    {SettingsTab::catchupFilters, "catchupFilters", "Catchup filters", "eye.slash"},
    {SettingsTab::voiceProfile, "voiceProfile", "Voice profile", "person.wave.2"},
    {SettingsTab::reminders, "reminders", "Scheduled reminders", "bell"},
    {SettingsTab::about, "about", "About", "info.circle"},
}};

// The rows are in declaration order, so a tab's value is its row.
const TabRow &row(SettingsTab tab)
{
    return rows[size_t(tab)];
}

} // namespace

namespace SettingsTabs {

const QList<SettingsTab> &all()
{
    // Built on the first call and kept, so the returned reference stays valid.
    static const QList<SettingsTab> tabs = [] {
        QList<SettingsTab> list;
        for (const TabRow &r : rows)
            list.append(r.tab);
        return list;
    }();
    return tabs;
}

QString rawValue(SettingsTab tab)
{
    return QString::fromLatin1(row(tab).raw);
}

std::optional<SettingsTab> fromRawValue(const QString &raw)
{
    for (const TabRow &r : rows) {
        if (raw == QLatin1String(r.raw))
            return r.tab;
    }
    return std::nullopt;
}

QString title(SettingsTab tab)
{
    return QString::fromUtf8(row(tab).title);
}

QString symbol(SettingsTab tab)
{
    return QString::fromLatin1(row(tab).symbol);
}

} // namespace SettingsTabs

QString memoryViewSourceRawValue(MemoryViewSource source)
{
    // Anything but digest is written as "settings".
    return source == MemoryViewSource::digest ? QStringLiteral("digest") : QStringLiteral("settings");
}

std::optional<MemoryViewSource> memoryViewSourceFromRawValue(const QString &raw)
{
    if (raw == QLatin1String("settings"))
        return MemoryViewSource::settings;
    if (raw == QLatin1String("digest"))
        return MemoryViewSource::digest;
    return std::nullopt;
}

} // namespace quillstead
