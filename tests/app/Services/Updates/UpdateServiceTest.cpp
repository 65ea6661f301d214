/*
 * Runs an UpdateService against an in-memory driver and sleep monitor, so that checks, downloads
 * and installs are only counted. A handed-over update carries a closure; the service runs it when
 * the reported activity allows or the update gate is required. The gate and the service find each
 * other through SharedInstance overrides, which have to be in place before a test marks the gate.
 * The last test sends real requests to a loopback server to show that a 426 answer reaches the
 * gate.
 */
#include "app/Services/Updates/UpdateService.h"
#include "app/Services/Updates/ClientUpdateGate.h"
#include "core/Services/Config/SharedInstance.h"
#include "core/Services/Diagnostics/AppVersion.h"
#include "core/Services/Http/BackendHTTP.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/TempFixtures.h"

#include <gtest/gtest.h>

using namespace quillstead;

namespace {

// Names the positional fields for the tables below: voice or approval in progress, running turns,
// running operations, app in front, and seconds since the last input.
AutoUpdateActivity activity(bool busy, qint64 turns, qint64 operations, bool frontmost, double idle)
{
    return AutoUpdateActivity{busy, turns, operations, frontmost, idle};
}

class UpdateServiceTest : public ::testing::Test
{
protected:
    UpdateServiceTest()
    {
        service.setBringToFront([this] { ++broughtToFront; });
    }

    // Hands a downloaded update over and lets the deferred first try run.
    void downloadUpdate()
    {
        // True means the service took the update over. The closure is the install itself, so
        // installs goes up only when the service decides to run it.
        EXPECT_TRUE(driver.handOverDownloadedUpdate([this] { ++installs; }));
        QCoreApplication::processEvents();
    }

    ClientUpdateGate gate;
    InMemoryUpdateDriver driver;
    InMemorySleepWakeMonitor wake;
    // Holds the driver and the monitor declared above it, so they must be built before it and
    // destroyed after it.
    UpdateService service{driver, wake};
    // The overrides point at gate and service and come after them, so they are lifted before those
    // objects go away.
    SharedInstance<ClientUpdateGate>::ScopedOverride installedGate{&gate};
    SharedInstance<UpdateService>::ScopedOverride installedService{&service};
    int installs = 0;
    int broughtToFront = 0;
};

TEST_F(UpdateServiceTest, ConfiguresAndStartsTheDriverAndTheHourlyCheck)
{
    EXPECT_EQ(driver.starts, 1);
    EXPECT_TRUE(driver.automaticallyChecksForUpdates());
    EXPECT_TRUE(driver.automaticallyDownloadsUpdates());
    EXPECT_EQ(driver.updateCheckInterval(), std::chrono::seconds(3600));
    EXPECT_TRUE(service.checkTimer().isActive());
    // The timer counts in milliseconds: 3600 s × 1000 = 3,600,000.
    EXPECT_EQ(service.checkTimer().interval(), 3600 * 1000);
    EXPECT_TRUE(service.supportsGentleScheduledUpdateReminders());
}

TEST_F(UpdateServiceTest, WakeChecksOnlyWhileNothingWaits)
{
    wake.simulateWake();
    EXPECT_EQ(driver.backgroundChecks, 1);
    downloadUpdate();
    // With an update already waiting, neither a wake nor the hourly tick may ask the driver again,
    // so the count stays at 1.
    wake.simulateWake();
    service.checkInBackgroundUnlessPending(); // the hourly tick
    EXPECT_EQ(driver.backgroundChecks, 1);
}

// With no provider the activity is unknown, which counts as a refusal. The update is kept and the
// idle timer goes on, so a later try remains possible.
TEST_F(UpdateServiceTest, WithoutAnActivityProviderNothingInstalls)
{
    downloadUpdate();
    EXPECT_TRUE(service.hasPendingInstall());
    EXPECT_TRUE(service.idleTimerActive());
    service.tryInstall();
    EXPECT_EQ(installs, 0);
}

TEST_F(UpdateServiceTest, InstallsOnlyWhenTheActivityAllows)
{
    const struct
    {
        const char *name;
        AutoUpdateActivity now;
        // A required update overrides typing, turns and operations, but not the busy flag: the
        // last row is required and still does not install.
        bool required;
        bool installs;
    } rows[] = {
        {"frontmostTypedTenSecondsAgo", activity(false, 0, 0, true, 10), false, false},
        {"frontmostIdle300", activity(false, 0, 0, true, 300), false, true},
        {"backgroundAndQuiet", activity(false, 0, 0, false, 5), false, true},
        {"turnsRunning", activity(false, 2, 0, false, 900), false, false},
        {"uploadsRunning", activity(false, 0, 1, false, 900), false, false},
        {"voiceTurn", activity(true, 0, 0, false, 900), false, false},
        {"requiredWhileTyping", activity(false, 3, 1, true, 1), true, true},
        {"requiredDuringVoice", activity(true, 0, 0, false, 900), true, false},
    };
    for (const auto &row : rows) {
        // Each row gets its own gate, driver and service, so a required mark or a waiting update
        // cannot carry over into the next row.
        ClientUpdateGate rowGate;
        SharedInstance<ClientUpdateGate>::ScopedOverride installedRowGate(&rowGate);
        // Marked before the row's service is installed, so whatever the mark sets off goes to the
        // fixture's service. The row's own service meets the requirement when it tries to install.
        if (row.required)
            rowGate.markRequired();
        InMemoryUpdateDriver rowDriver;
        UpdateService rowService(rowDriver, wake);
        SharedInstance<UpdateService>::ScopedOverride installedRowService(&rowService);
        int rowInstalls = 0;
        rowService.setActivityProvider([&row] { return row.now; });
        rowDriver.handOverDownloadedUpdate([&rowInstalls] { ++rowInstalls; });
        QCoreApplication::processEvents(); // the deferred first try
        EXPECT_EQ(rowInstalls, row.installs ? 1 : 0) << row.name;
    }
}

TEST_F(UpdateServiceTest, TheIdleTimerStopsOnceNothingWaits)
{
    // The provider captures this by reference, so raising the idle time from 10 to 301 seconds is
    // seen by the next try without setting a new provider.
    AutoUpdateActivity now = activity(false, 0, 0, true, 10);
    service.setActivityProvider([&now] { return now; });
    downloadUpdate();
    EXPECT_EQ(installs, 0);
    now.secondsSinceUserInput = 301; // a later tick
    service.tryInstall();
    EXPECT_EQ(installs, 1);
}

TEST_F(UpdateServiceTest, ShowingAnUpdateBringsTheAppForwardUnlessTheUserAsked)
{
    driver.showUpdate(false);
    EXPECT_EQ(broughtToFront, 1);
    // True stands for an update the user asked for; the app is then not brought forward again and
    // the count stays at 1.
    driver.showUpdate(true);
    EXPECT_EQ(broughtToFront, 1);
}

TEST_F(UpdateServiceTest, TheGateIsSetOnceAndStartsOneInstallOrCheck)
{
    gate.markRequired();
    // Nothing is downloaded yet, so the first mark starts a background check. The second mark
    // changes nothing, hence one check and not two.
    gate.markRequired();
    EXPECT_TRUE(gate.required());
    EXPECT_EQ(driver.backgroundChecks, 1);

    // The first gate is already marked and would not act again, so the install path needs a fresh
    // one.
    ClientUpdateGate second;
    SharedInstance<ClientUpdateGate>::ScopedOverride installedSecond(&second);
    // Four turns, two operations and input just now: an ordinary update is held back, so the
    // install that follows can only come from the gate.
    service.setActivityProvider([] { return activity(false, 4, 2, true, 0); });
    downloadUpdate();
    EXPECT_EQ(installs, 0);
    second.markRequired(); // installs at once: only voice or approvals would hold it
    EXPECT_EQ(installs, 1);
    EXPECT_EQ(driver.backgroundChecks, 1);
}

TEST_F(UpdateServiceTest, BackendRequestsCarryTheClientHeaderAndA426RaisesTheGate)
{
    test::LoopbackServer server;
    server.enqueue("GET", "/v1/thing", test::ScriptedResponse::json(200, "{}"));
    server.enqueue("GET", "/v1/thing", test::ScriptedResponse::json(426, R"({"code":"client_update_required"})"));
    // Configures the shared HTTP object, which outlives this test; the configure call further down
    // takes the settings off again so that later tests do not send them.
    ClientUpdateGate::configureBackendHTTP();
    const HttpRequest request{.url = server.url(QStringLiteral("/v1/thing"))};
    EXPECT_EQ(QCoro::waitFor(BackendHTTP::shared().send(request)).status, 200);
    EXPECT_FALSE(gate.required());
    EXPECT_EQ(QCoro::waitFor(BackendHTTP::shared().send(request)).status, 426);
    // The gate may be raised after the response has been returned, so events are processed until
    // it is, instead of checking once.
    EXPECT_TRUE(test::processEventsUntil([this] { return gate.required(); }));
    const std::string expected = "linux/" + AppVersion::buildNumber().toStdString();
    EXPECT_EQ(server.requests().at(0).header("X-Ondi-Client"), expected);
    BackendHTTP::shared().configure(std::nullopt, {});

    EXPECT_EQ(ClientUpdateGate::clientHeaderValue(), QStringLiteral("linux/") + AppVersion::buildNumber());
    // The build's page, or none when it names none.
    if (const std::optional<QUrl> page = ClientUpdateGate::downloadURL()) {
        EXPECT_TRUE(page->isValid() && !page->scheme().isEmpty()) << page->toString().toStdString();
    }
}

} // namespace
