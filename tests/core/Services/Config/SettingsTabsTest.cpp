/*
 * Pins the settings tabs, their texts and the raw-value parsers to literal strings, so that a
 * changed order, title or symbol fails on the row it concerns. It also fixes the default and the
 * equality of a settings sheet request.
 */
#include "core/Services/Config/SettingsTabs.h"

#include <gtest/gtest.h>

using namespace quillstead;

namespace {

TEST(SettingsTabs, TwelveTabsInNavigationOrderWithTheirTexts)
{
    struct Row
    {
        SettingsTab tab;
        const char *raw, *title, *symbol;
    };
    const Row rows[] = {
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
    };
    // Comes first and stops the test on a mismatch, because the loop indexes both lists with the
    // same i.
    ASSERT_EQ(SettingsTabs::all().size(), std::size(rows));
    for (size_t i = 0; i < std::size(rows); ++i) {
        const Row &row = rows[i];
        SCOPED_TRACE(row.raw);
        // The row's position is part of the check: moving a tab fails here even if its texts are
        // right.
        EXPECT_EQ(SettingsTabs::all()[qsizetype(i)], row.tab);
        EXPECT_EQ(SettingsTabs::rawValue(row.tab), QLatin1String(row.raw));
        EXPECT_EQ(SettingsTabs::fromRawValue(QLatin1String(row.raw)), row.tab);
        EXPECT_EQ(SettingsTabs::title(row.tab), QString::fromUtf8(row.title));
        EXPECT_EQ(SettingsTabs::symbol(row.tab), QLatin1String(row.symbol));
    }
}

// Parsing folds no case: "catchupfilters" differs from "catchupFilters" in one letter and gives no
// tab. Unknown and empty text yield no value instead of a default.
TEST(SettingsTabs, RawValuesMatchExactly)
{
    EXPECT_EQ(SettingsTabs::fromRawValue(QStringLiteral("General")), std::nullopt);
    EXPECT_EQ(SettingsTabs::fromRawValue(QString()), std::nullopt);
    EXPECT_EQ(SettingsTabs::fromRawValue(QStringLiteral("catchupfilters")), std::nullopt);
    EXPECT_EQ(memoryViewSourceFromRawValue(QStringLiteral("digest")), MemoryViewSource::digest);
    EXPECT_EQ(memoryViewSourceFromRawValue(QStringLiteral("Digest")), std::nullopt);
    EXPECT_EQ(memoryViewSourceRawValue(MemoryViewSource::settings), QStringLiteral("settings"));
}

TEST(SettingsTabs, ARequestStartsAtGeneralFromTheSettingsAndComparesBothFields)
{
    const SettingsSheetRequest initial;
    // The outer parentheses keep the comma between the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(initial, (SettingsSheetRequest{SettingsTab::general, MemoryViewSource::settings}));
    // The tab is the same on both sides, so the source alone has to make the requests differ.
    EXPECT_NE((SettingsSheetRequest{SettingsTab::memory, MemoryViewSource::digest}),
              (SettingsSheetRequest{SettingsTab::memory, MemoryViewSource::settings}));
}

} // namespace
