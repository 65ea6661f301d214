/*
 * Runs the general settings panel over its live model and a local backend to see how a refused
 * write is shown and later cleared. A click on the footer switch passes through the model and the
 * account store to the backend, and the answer comes back to the note for that setting. The
 * backend has to be started first, because its address goes into the configuration.
 */
#include "app/Services/Account/UserSettingsStore.h"
#include "app/Services/Contacts/ToneSyncUploader.h"
#include "app/Settings/Panels/GeneralSettingsModel.h"
#include "app/Settings/Panels/GeneralSettingsPanel.h"
#include "app/Settings/SettingsSyncNote.h"
#include "core/Services/Config/AppConfig.h"
#include "core/Services/Contacts/ContactMemory.h"
#include "tests/support/ScopedAppConfig.h"
#include "tests/support/ScriptedTokenProvider.h"
#include "tests/support/TempFixtures.h"
#include "tools/devbackend/AccountRoutes.h"
#include "tools/devbackend/DevBackend.h"

#include <QCheckBox>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <gtest/gtest.h>

using namespace quillstead;

// The general panel over the live stores and the stand-in backend: a footer the account refuses
// stays as chosen here and says it was not saved, until a later write is stored.
TEST(GeneralSettingsBackend, ARefusedFooterWriteShowsTheNotSavedLine)
{
    test::ScopedTempDefaults defaults;
    test::ScopedTokenProvider tokens;
    test::TempDir dir;
    devbackend::DevBackend backend;
    ASSERT_TRUE(backend.start());
    test::ScopedAppConfig config({{AppConfig::ContactsApiBaseUrl, backend.baseUrl()}});
    UserSettingsStore store(defaults.store());
    ContactMemory memory(dir.filePath(QStringLiteral("contacts.sqlite")));
    ToneSyncUploader tone(defaults.store(), memory, dir.filePath(QStringLiteral("chat.db")));
    LiveGeneralSettingsModel model(defaults.store(), store, tone);
    GeneralSettingsPanel panel(model, [] {});
    panel.resize(560, 640);
    panel.show();
    SettingsSyncNote *note = panel.noteFor(UserSettingsFields::emailFooterEnabled);
    ASSERT_TRUE(panel.emailFooterSwitch()->isChecked()) << "on until chosen otherwise";

    devbackend::refuseUserSettingsField(backend, QStringLiteral("email_footer_enabled"), 403);
    QCheckBox *footer = panel.emailFooterSwitch();
    // Aimed near the left edge, where the box is drawn, because a check box stretched wider than
    // its text ignores clicks in the empty part, where the default centre point could fall.
    QTest::mouseClick(footer, Qt::LeftButton, {}, QPoint(8, footer->height() / 2));
    ASSERT_TRUE(test::processEventsUntil([&] { return note->isVisible(); }));
    EXPECT_FALSE(footer->isChecked()) << "the control keeps the value chosen";
    EXPECT_EQ(defaults.store().boolean(UserSettingsKeys::emailFooterEnabled), false) << "stored on this computer";
    EXPECT_FALSE(panel.noteFor(UserSettingsFields::toneConsentEnabled)->isVisible());

    // Status 0 lifts the refusal, so the next write can be stored.
    devbackend::refuseUserSettingsField(backend, QStringLiteral("email_footer_enabled"), 0);
    QTest::mouseClick(footer, Qt::LeftButton, {}, QPoint(8, footer->height() / 2));
    ASSERT_TRUE(test::processEventsUntil([&] { return !note->isVisible(); }));
    const auto requests = backend.requests();
    ASSERT_FALSE(requests.empty());
    // The switch was on and the first click turned it off, so the second sends true. The whole
    // object is compared: the body may carry no other field.
    EXPECT_EQ(QJsonDocument::fromJson(QByteArray::fromStdString(requests.back().body)).object(),
              (QJsonObject{{"email_footer_enabled", true}}));
    // Detached writes must end before the closing brace destroys the store and the backend they
    // use.
    EXPECT_TRUE(test::settleDetachedTasks());
}
