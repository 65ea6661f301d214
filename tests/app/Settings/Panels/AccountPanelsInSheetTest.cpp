/*
 * Opens the settings sheet over fake services, walks through four tabs and checks that each one
 * builds its own panel type. The fakes record their calls, which shows afterwards what each panel
 * asked for merely by being opened. A second sheet with no services registered must fall back to
 * the empty panel.
 */
#include "app/Settings/Panels/CatchupFiltersSettings.h"
#include "app/Settings/Panels/CronJobsSettingsView.h"
#include "app/Settings/Panels/VaultFavicon.h"
#include "app/Settings/Panels/VaultSettingsView.h"
#include "app/Settings/Panels/VoiceProfileSettings.h"
#include "app/Settings/SettingsPanelServices.h"
#include "app/Settings/SettingsSheet.h"
#include "core/Services/Async/Async.h"
#include "tests/support/FakeAccountPanelServices.h"

#include <QTest>
#include <gtest/gtest.h>

namespace quillstead {
namespace {

TEST(AccountPanelsInSheetTest, EachTabShowsItsPanelOverTheRegisteredServiceAndNoneWithout)
{
    // Keeps the vault panel from having an icon address to load. The setting is process-wide and
    // is put back at the end of the test.
    VaultFaviconCache::shared().setAddress([](const QString &) { return std::nullopt; });
    test::FakeVaultService vault;
    test::FakeScheduledHelpersService helpers;
    test::FakeCatchupFiltersService filters;
    test::FakeVoiceProfileService voice;
    SettingsPanelServices services;
    services.vault = &vault;
    services.scheduledHelpers = &helpers;
    services.catchupFilters = &filters;
    services.voiceProfile = &voice;
    {
        // The sheet lives in an inner scope and the fakes outside it, so the services outlast the
        // panels that use them.
        SettingsSheet sheet(SettingsSheetRequest{SettingsTab::vault, MemoryViewSource::settings}, settingsPanels(),
                            services);
        sheet.show();
        EXPECT_TRUE(qobject_cast<VaultSettingsView *>(sheet.panel()));
        sheet.selectTab(SettingsTab::crons);
        EXPECT_TRUE(qobject_cast<CronJobsSettingsView *>(sheet.panel()));
        sheet.selectTab(SettingsTab::catchupFilters);
        EXPECT_TRUE(qobject_cast<CatchupFiltersSettings *>(sheet.panel()));
        sheet.selectTab(SettingsTab::voiceProfile);
        EXPECT_TRUE(qobject_cast<VoiceProfileSettings *>(sheet.panel()));
        // Waits while the sheet still exists, so the calls started by the tabs are complete before
        // they are compared.
        EXPECT_TRUE(QTest::qWaitFor([] { return detachedTasksRunning() == 0; }, 5000));
    }
    // Opening the vault lists first and then audits. Helpers and filters list once, and the voice
    // profile asks for nothing until it is used.
    EXPECT_EQ(vault.calls, (QStringList{"list", "audit"}));
    EXPECT_EQ(helpers.calls, QStringList{"list"});
    EXPECT_EQ(filters.calls, QStringList{"list"});
    EXPECT_TRUE(voice.calls.isEmpty());

    // Default services hold no vault, so the same tab request as above gives the placeholder panel
    // instead.
    SettingsSheet bare(SettingsSheetRequest{SettingsTab::vault, MemoryViewSource::settings}, settingsPanels(),
                       SettingsPanelServices{});
    EXPECT_EQ(bare.panel()->objectName(), QStringLiteral("settingsEmptyPanel"));
    VaultFaviconCache::shared().setAddress(&VaultFaviconCache::iconAddress);
}

} // namespace
} // namespace quillstead
