#include "app/Main/Integrations/IntegrationsSheet.h"
#include "app/Main/Integrations/AppleIMessageGroup.h"
#include "app/Main/Integrations/IntegrationGroups.h"
#include "app/Main/Integrations/PolicyProviderRow.h"
#include "app/Services/LocalSources/IMessagePermissions.h"
#include "core/Services/Config/AppConfig.h"
#include "core/Services/Config/Defaults.h"
#include "core/Services/Config/SharedInstance.h"
#include "platform/Desktop/SystemSettingsOpener.h"
#include "platform/Messages/MessagesAutomation.h"
#include "tests/support/AccessibleNameAudit.h"
#include "tests/support/ManualClock.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ScopedAppConfig.h"
#include "tests/support/ScopedPolicyStore.h"
#include "tests/support/ScriptedTokenProvider.h"
#include "tests/support/TempFixtures.h"
#include "tools/devbackend/DevBackend.h"

#include <QAbstractButton>
#include <QDialog>
#include <QFile>
#include <QScrollArea>
#include <QScrollBar>
#include <gtest/gtest.h>

namespace quillstead {
namespace {

using namespace std::chrono_literals;

// The flag is read on each probe, so a test can grant the permission half-way by setting it and
// refreshing. The permission script reports no error whatever the flag says.
struct GrantingAutomation final : MessagesAutomation
{
    bool grants = false;
    bool probeSilently() override { return grants; }
    std::optional<ScriptError> runPermissionScript() override { return std::nullopt; }
    bool isMessagesRunning() override { return false; }
    void launchHidden() override { }
};

// Swallows the request, so a test run never opens the desktop's settings window.
struct NoSettings final : SystemSettingsOpener
{
    void open(const QString &) override { }
};

struct GrantedContacts final : ContactsAccess
{
    int authorizationStatus() override { return 3; }
    QCoro::Task<void> requestAccessAndSync() override { co_return; }
};

// Only a visible button with exactly this text counts. The tests therefore read nullptr as "not
// offered now", even where a hidden button with the same text still exists.
QAbstractButton *button(QWidget *in, const QString &text)
{
    for (QAbstractButton *b : in->findChildren<QAbstractButton *>()) {
        if (b->text() == text && b->isVisible())
            return b;
    }
    return nullptr;
}

class IntegrationsSheetTest : public ::testing::Test
{
protected:
    IntegrationsSheetTest()
    {
        // The backend has to be running before its address is read into the configuration on the
        // next line.
        backend.start();
        config.emplace(QHash<QString, QString>{{AppConfig::IntegrationsApiBaseUrl, backend.baseUrl()}});
        // Opening for writing creates an empty file at the path the permissions object was given.
        // The QFile closes it when the constructor ends.
        QFile database(dir.filePath(QStringLiteral("chat.db")));
        database.open(QIODevice::WriteOnly);
    }
    void TearDown() override
    {
        // The sheet goes first, while the clock, client and catalogue it was given are still
        // alive.
        sheet.reset();
        test::processEventsUntil([&] {
            // A task asleep on the manual clock never wakes by itself, so waiting on events alone
            // would not end it. Each turn wakes sleepers by ten seconds, and a task that sleeps
            // again is caught on the next turn.
            if (clock.pendingSleeps() > 0)
                clock.advance(10s);
            return detachedTasksRunning() == 0;
        });
        // The result of the wait above is not looked at, so this line is what turns a task that
        // never ended into a failure.
        EXPECT_EQ(detachedTasksRunning(), 0);
    }

    IntegrationsSheet &show(std::optional<IntegrationsSheetRequest> request)
    {
        IntegrationsSheetController::Dependencies deps;
        deps.client = &client;
        deps.catalog = &catalog;
        deps.clock = &clock;
        deps.open = [this](const QUrl &address) { opened.append(address); };
        sheet = std::make_unique<IntegrationsSheet>(std::move(request), std::move(deps), policies.store, permissions);
        sheet->show();
        // Loaded once every catalogue group has left its first state.
        EXPECT_TRUE(test::processEventsUntil([&] {
            // A group that does not exist yet counts as not ready. With no entries the loop passes
            // straight through, and the check after it still holds the wait until the server's
            // catalogue is in.
            for (const IntegrationsCatalog::Entry &entry : catalog.entries()) {
                auto *group = sheet->group(entry.id);
                if (!group || group->rowState().kind == IntegrationRowState::Kind::unknown)
                    return false;
            }
            return catalog.loadedFromServer();
        }));
        return *sheet;
    }

    test::ScopedTempDefaults defaults;
    test::ScopedTokenProvider tokens;
    test::ScopedPolicyStore policies;
    test::TempDir dir;
    devbackend::DevBackend backend;
    // Optional because the override needs the backend's address, which is read only in the
    // constructor's body, after the members are built.
    std::optional<test::ScopedAppConfig> config;
    test::ManualClock clock;
    IntegrationsClient client;
    IntegrationsCatalogStore catalog{Defaults::shared(), [this] { return client.fetchCatalogData(); }};
    GrantedContacts contacts;
    // Declared after the object it points to, so the override is lifted before that object is
    // destroyed.
    SharedInstance<ContactsAccess>::ScopedOverride contactsInstalled{&contacts};
    // Shared with the permissions object below, which leaves the test a handle to change the grant
    // later.
    std::shared_ptr<GrantingAutomation> automation = std::make_shared<GrantingAutomation>();
    IMessagePermissions permissions{
        IMessagePermissions::Parts{automation, std::make_unique<NoSettings>(), dir.filePath(QStringLiteral("chat.db"))},
        Defaults::shared()};
    QList<QUrl> opened;
    std::unique_ptr<IntegrationsSheet> sheet;
};

TEST_F(IntegrationsSheetTest, ARequestRingsItsProviderAndScrollsToIt)
{
    IntegrationsSheet &view = show(IntegrationsSheetRequest{QUuid::createUuid(), QStringLiteral("zendesk"), false});
    EXPECT_EQ(view.size(), QSize(560, 620));
    ASSERT_TRUE(view.focusRing());
    EXPECT_EQ(view.focusRing()->parentWidget(), view.group(QStringLiteral("zendesk")));
    // The ring lies over the group, so it must let clicks through to the controls beneath it.
    EXPECT_TRUE(view.focusRing()->testAttribute(Qt::WA_TransparentForMouseEvents));
    view.scrollToFocus();
    const int focusTop = view.policyRow(QStringLiteral("zendesk"))->mapTo(view.scrollArea()->widget(), QPoint()).y();
    EXPECT_GT(focusTop, 0);
    // A scroll bar stops at its maximum. With a row at 900 and a maximum of 700 the expected value
    // is 700, and the row then sits below the top edge.
    EXPECT_EQ(view.scrollArea()->verticalScrollBar()->value(),
              std::min(focusTop, view.scrollArea()->verticalScrollBar()->maximum()));

    // Groups in the catalogue's order, the Apple group last.
    int previous = -1;
    for (const IntegrationsCatalog::Entry &entry : catalog.entries()) {
        const int top = view.policyRow(entry.id)->y();
        EXPECT_GT(top, previous) << entry.id.toStdString();
        previous = top;
    }
    EXPECT_GT(view.appleGroup()->y(), previous);
    EXPECT_TRUE(opened.isEmpty()); // no automatic connect was asked
    EXPECT_TRUE(test::everyInteractiveWidgetIsNamed(&view));
}

TEST_F(IntegrationsSheetTest, APlainSheetRingsNothingAndAConnectClickWaitsInItsGroup)
{
    IntegrationsSheet &view = show(std::nullopt);
    EXPECT_FALSE(view.focusRing());
    EXPECT_EQ(view.scrollArea()->verticalScrollBar()->value(), 0);

    ProviderGroupView *notion = view.group(QStringLiteral("notion"));
    ASSERT_TRUE(notion);
    QAbstractButton *connect = button(notion, QStringLiteral("Connect"));
    ASSERT_TRUE(connect);
    connect->click();
    // No events are pumped between the click and this check, so the address has to be handed over
    // within the click itself.
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].path(), QStringLiteral("/integrations/notion/authorize"));
    EXPECT_TRUE(notion->isConnecting());
    EXPECT_TRUE(notion->findChild<QWidget *>(QStringLiteral("waitingLine")));
    EXPECT_FALSE(button(notion, QStringLiteral("Connect")));
}

TEST_F(IntegrationsSheetTest, TheAppleGroupFollowsTheGrantsAndExplainsWhatThisComputerLacks)
{
    IntegrationsSheet &view = show(std::nullopt);
    AppleIMessageGroup *apple = view.appleGroup();
    QAbstractButton *connect = button(apple, QStringLiteral("Connect"));
    ASSERT_TRUE(connect);
    EXPECT_FALSE(button(apple, QStringLiteral("Manage permissions")));
    connect->click();
    // With the grant still off, Connect leads to an explanation. Accepting it closes the dialog
    // before the second half of the test.
    auto *dialog = view.findChild<QDialog *>(QStringLiteral("iMessageUnavailableDialog"));
    ASSERT_TRUE(dialog);
    dialog->accept();

    // Setting the flag changes nothing until refresh() probes again. The permissions settle first
    // and the group's buttons may follow on a later turn, hence two separate waits.
    automation->grants = true;
    permissions.refresh();
    ASSERT_TRUE(test::processEventsUntil([&] { return permissions.isFullyConnected(); }));
    ASSERT_TRUE(
        test::processEventsUntil([&] { return button(apple, QStringLiteral("Manage permissions")) != nullptr; }));
    EXPECT_FALSE(button(apple, QStringLiteral("Connect")));
    EXPECT_TRUE(apple->findChild<QWidget *>(QStringLiteral("connectedMark")));
}

} // namespace
} // namespace quillstead
