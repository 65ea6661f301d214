/*
 * Drives the connection sheet through a full set of grants and through a close by the user,
 * counting the two callbacks it is given. Scripted grants and a temporary database path replace
 * the real permissions, and a manual clock lets the tests step through the probe and the delayed
 * close without waiting.
 */
#include "app/Main/MessagesConnectSheet.h"

#include "core/Services/Config/SharedInstance.h"
#include "tests/support/ManualClock.h"
#include "tests/support/ScriptedMessagesGrants.h"
#include "tests/support/TempFixtures.h"
#include "tests/support/WaitForTask.h"

#include <QDialog>
#include <QFile>
#include <QPointer>
#include <gtest/gtest.h>

namespace quillstead {
namespace {

using namespace std::chrono_literals;

// Catch-up's connection sheet is the Messages permissions sheet: the last grant reports the
// connection and closes it shortly after; any close, that one or the user's, is reported once.
class MessagesConnectSheetTest : public ::testing::Test
{
protected:
    // Runs before the fixture's members are destroyed, so detached tasks finish while the objects
    // they may use still exist.
    void TearDown() override { EXPECT_TRUE(test::settleDetachedTasks()); }
    QDialog *present()
    {
        sheet.present(
            &host, [this] { ++connected; }, [this] { ++closed; });
        return host.findChild<QDialog *>(QStringLiteral("imessagePermissionsDialog"));
    }

    // The order of these members matters: the permissions take the defaults, the automation and
    // the database path, and the sheet takes the permissions, so each is built after what it uses
    // and destroyed before it.
    test::ScopedTempDefaults defaults;
    test::ScopedManualClock clock;
    test::TempDir dir;
    QString database = dir.filePath(QStringLiteral("chat.db"));
    std::shared_ptr<test::GrantingAutomation> automation = std::make_shared<test::GrantingAutomation>();
    test::ScriptedContactsStanding contacts;
    SharedInstance<ContactsAccess>::ScopedOverride contactsInstalled{&contacts};
    IMessagePermissions permissions{{automation, std::make_unique<test::NoSettings>(), database}, defaults.store()};
    MessagesConnectSheet sheet{permissions, clock.clock};
    QWidget host;
    int connected = 0;
    int closed = 0;
};

TEST_F(MessagesConnectSheetTest, TheLastGrantConnectsAndTheSheetClosesOnce)
{
    host.show();
    QPointer<QDialog> dialog = present();
    ASSERT_FALSE(dialog.isNull());
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(permissions.isPolling());

    // An empty file is enough here. It and both scripted grants are in place before the clock
    // moves, so the next probe can find them together.
    QFile file(database);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    automation->grants = true;
    contacts.status = 3;
    // The permissions' own once-a-second probe finds the grants.
    ASSERT_TRUE(test::processEventsUntil([&] {
        clock.clock.advance(1s);
        return connected == 1;
    }));
    // The close comes later than the connection report, so the clock must move on again, a further
    // 100 ms each time the condition is checked.
    ASSERT_TRUE(test::processEventsUntil([&] {
        clock.clock.advance(100ms);
        return closed == 1;
    }));
    EXPECT_EQ(connected, 1);
    // Runs the dialog's deferred deletion now, which turns the QPointer null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dialog.isNull());
    EXPECT_FALSE(permissions.isPolling());
}

TEST_F(MessagesConnectSheetTest, ClosedByTheUserReportsOnlyTheClose)
{
    host.show();
    QPointer<QDialog> dialog = present();
    ASSERT_FALSE(dialog.isNull());
    dialog->reject();
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(connected, 0);
}

} // namespace
} // namespace quillstead
