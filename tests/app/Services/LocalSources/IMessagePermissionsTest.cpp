#include "app/Services/LocalSources/IMessagePermissions.h"

#include "core/Services/Config/Defaults.h"
#include "core/Services/Config/SharedInstance.h"
#include "platform/Desktop/SystemSettingsOpener.h"
#include "platform/Messages/MessagesAutomation.h"
#include "tests/support/ManualClock.h"
#include "tests/support/TempFixtures.h"
#include "tests/support/WaitForTask.h"

#include <QFile>
#include <QSemaphore>

#include <atomic>

#include <gtest/gtest.h>

namespace quillstead {
namespace {

using State = IMessagePermissions::State;

struct ScriptedAutomation final : MessagesAutomation
{
    bool probeGrants = false;
    std::optional<ScriptError> scriptError;
    std::atomic<int> probes = 0;
    int launches = 0;
    // Set: each probe waits on the pool thread for a release, so the test sees it in flight.
    QSemaphore *gate = nullptr;
    bool probeSilently() override
    {
        ++probes;
        if (gate)
            gate->acquire();
        return probeGrants;
    }
    std::optional<ScriptError> runPermissionScript() override { return scriptError; }
    bool isMessagesRunning() override { return false; }
    void launchHidden() override { ++launches; }
};

struct RecordingSettings final : SystemSettingsOpener
{
    QStringList *opened;
    explicit RecordingSettings(QStringList *into)
        : opened(into)
    {
    }
    void open(const QString &address) override { opened->append(address); }
};

struct ScriptedContacts final : ContactsAccess
{
    int status = 0;
    int requests = 0;
    int authorizationStatus() override { return status; }
    QCoro::Task<void> requestAccessAndSync() override
    {
        ++requests;
        status = 3;
        co_return;
    }
};

class IMessagePermissionsTest : public ::testing::Test
{
protected:
    test::ScopedTempDefaults defaults;
    test::ScopedManualClock clock;
    test::TempDir dir;
    QString database = dir.filePath(QStringLiteral("chat.db"));
    std::shared_ptr<ScriptedAutomation> owned = std::make_shared<ScriptedAutomation>();
    ScriptedAutomation *automation = owned.get();
    QStringList opened;
    ScriptedContacts contacts;
    SharedInstance<ContactsAccess>::ScopedOverride contactsInstalled{&contacts};

    std::unique_ptr<IMessagePermissions> make()
    {
        return std::make_unique<IMessagePermissions>(
            IMessagePermissions::Parts{owned, std::make_unique<RecordingSettings>(&opened), database},
            Defaults::shared());
    }
    void TearDown() override { EXPECT_TRUE(test::settleDetachedTasks()); }
};

TEST_F(IMessagePermissionsTest, ADatabaseThatAppearsIsGrantedAndRemembered)
{
    auto model = make();
    // The model goes before its probe ends: the probe's automation outlives it.
    auto early = make();
    early.reset();
    EXPECT_EQ(model->fullDiskAccess(), State::notGranted);
    EXPECT_FALSE(Defaults::shared().boolean(IMessagePermissions::everConnectedKey).value_or(false));
    QFile file(database);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    model->refresh();
    EXPECT_EQ(model->fullDiskAccess(), State::granted);
    EXPECT_TRUE(Defaults::shared().boolean(IMessagePermissions::everConnectedKey).value_or(false));
}

TEST_F(IMessagePermissionsTest, OneSilentProbeAtATimeAndARefusedScriptWins)
{
    automation->probeGrants = true;
    contacts.status = 3;
    QSemaphore gate;
    automation->gate = &gate;
    auto model = make();
    EXPECT_TRUE(model->automationProbeInFlight());
    model->refresh();
    model->refresh();
    // More than one, so a second probe started by mistake would not hang the test.
    gate.release(4);
    ASSERT_TRUE(test::processEventsUntil([&] { return !model->automationProbeInFlight(); }));
    automation->gate = nullptr;
    EXPECT_EQ(automation->probes, 1);
    EXPECT_EQ(model->automation(), State::granted);
    EXPECT_TRUE(Defaults::shared().boolean(IMessagePermissions::everGrantedAutomationKey).value_or(false));

    automation->scriptError = MessagesAutomation::ScriptError{-1743, QStringLiteral("not allowed")};
    model->requestAutomation();
    EXPECT_EQ(model->automation(), State::notGranted);
    // Remembered from before, so the scan may still send.
    EXPECT_TRUE(model->automationAndContactsGranted());
}

TEST_F(IMessagePermissionsTest, TheLinuxAutomationNeverGrants)
{
    auto model = std::make_unique<IMessagePermissions>(
        IMessagePermissions::Parts{MessagesAutomation::create(), std::make_unique<RecordingSettings>(&opened),
                                   database},
        Defaults::shared());
    ASSERT_TRUE(test::processEventsUntil([&] { return !model->automationProbeInFlight(); }));
    EXPECT_EQ(model->automation(), State::notGranted);
    model->requestAutomation();
    EXPECT_EQ(model->automation(), State::notGranted);
    EXPECT_FALSE(Defaults::shared().boolean(IMessagePermissions::everGrantedAutomationKey).value_or(false));
}

TEST_F(IMessagePermissionsTest, ContactsStatesPanesAndPolling)
{
    struct Row
    {
        int status;
        State state;
        bool denied;
    };
    auto model = make();
    for (const Row &row : std::vector<Row>{{0, State::notGranted, false},
                                           {1, State::notGranted, true},
                                           {2, State::notGranted, true},
                                           {3, State::granted, false},
                                           {4, State::granted, false}}) {
        contacts.status = row.status;
        model->refresh();
        EXPECT_EQ(model->contacts(), row.state) << row.status;
        EXPECT_EQ(model->contactsDenied(), row.denied) << row.status;
    }

    contacts.status = 2;
    model->requestContacts();
    EXPECT_EQ(opened, QStringList{IMessagePermissions::contactsPane});
    EXPECT_EQ(contacts.requests, 0);
    contacts.status = 0;
    model->requestContacts();
    ASSERT_TRUE(test::settleDetachedTasks());
    EXPECT_EQ(contacts.requests, 1);
    EXPECT_EQ(model->contacts(), State::granted);

    model->openFullDiskAccessSettings();
    EXPECT_EQ(opened.last(), IMessagePermissions::fullDiskAccessPane);

    model->startPolling();
    model->startPolling();
    EXPECT_TRUE(model->isPolling());
    EXPECT_EQ(automation->launches, 1);
    model->stopPolling();
    model->stopPolling();
    EXPECT_FALSE(model->isPolling());
}

TEST_F(IMessagePermissionsTest, PollingReprobesEverySecondOnTheClockUntilStoppedOrGone)
{
    auto model = make();
    model->startPolling();
    ASSERT_TRUE(test::processEventsUntil([&] { return clock.clock.pendingSleeps() == 1; }));
    EXPECT_EQ(model->fullDiskAccess(), State::notGranted);
    QFile file(database);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    clock.clock.advance(std::chrono::milliseconds(999));
    QCoreApplication::processEvents();
    EXPECT_EQ(model->fullDiskAccess(), State::notGranted) << "before the second is up";
    clock.clock.advance(std::chrono::milliseconds(1));
    ASSERT_TRUE(test::processEventsUntil([&] { return model->fullDiskAccess() == State::granted; }));
    ASSERT_TRUE(test::processEventsUntil([&] { return clock.clock.pendingSleeps() == 1; })) << "the next second";

    // Stopped: the wait ends and nothing probes again.
    model->stopPolling();
    ASSERT_TRUE(test::processEventsUntil([&] { return clock.clock.pendingSleeps() == 0; }));
    ASSERT_TRUE(QFile::remove(database));
    clock.clock.advance(std::chrono::seconds(5));
    QCoreApplication::processEvents();
    EXPECT_EQ(model->fullDiskAccess(), State::granted);

    // Destroyed while polling: the destructor ends the wait.
    model->startPolling();
    ASSERT_TRUE(test::processEventsUntil([&] { return clock.clock.pendingSleeps() == 1; }));
    model.reset();
    ASSERT_TRUE(test::processEventsUntil([&] { return clock.clock.pendingSleeps() == 0; }));
    clock.clock.advance(std::chrono::seconds(2));
    QCoreApplication::processEvents();
}

} // namespace
} // namespace quillstead
