/*
 * Runs the feed-based update driver against a scripted loopback server. Each test queues
 * responses, starts a check and spins the event loop until the matching signal has arrived, then
 * looks at the signal's arguments, the available release and the delegate's records. The outcomes
 * covered are a newer release, nothing newer, a failed check and an empty feed address.
 */
#include "platform/Updates/UpdateDriver.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/TempFixtures.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace quillstead;

namespace {

// Notes what the driver asks of its delegate, so a test can tell showing an update apart from
// handing over an install.
class RecordingDelegate final : public UpdateDriverDelegate
{
public:
    int handOvers = 0;
    std::vector<std::pair<bool, bool>> shows;
    // The comma operator counts the call and then returns true; the install callback is dropped
    // without being run.
    bool willInstallUpdateOnQuit(std::function<void()>) override { return ++handOvers, true; }
    bool supportsGentleScheduledUpdateReminders() const override { return true; }
    void willHandleShowingUpdate(bool handle, bool userInitiated) override
    {
        shows.emplace_back(handle, userInitiated);
    }
};

// The newest release stands last, so a driver that took the first entry would report 0.9.0. Build
// 40 has two newer releases here, and build 42 has none.
const char *kFeed = R"({"releases":[{"version":"0.9.0","build":"41","url":"https://dl.example/0.9.0"},
                                     {"version":"1.0.0","build":"42","url":"https://dl.example/1.0.0"}]})";

} // namespace

TEST(FeedUpdateDriver, ReportsANewerReleaseAndInstallsNothing)
{
    test::LoopbackServer server;
    server.enqueue("GET", "/feed.json", test::ScriptedResponse::json(200, kFeed));
    FeedUpdateDriver driver(server.url(QStringLiteral("/feed.json")), QStringLiteral("40"));
    RecordingDelegate delegate;
    driver.setDelegate(&delegate);
    QSignalSpy found(&driver, &UpdateDriver::updateFound);

    driver.checkForUpdates();
    // Asserted rather than expected, because at(0) below needs a recorded signal.
    ASSERT_TRUE(test::processEventsUntil([&] { return found.count() == 1; }));
    EXPECT_EQ(found.at(0).at(0).value<UpdateRelease>().version, QStringLiteral("1.0.0"));
    // True because checkForUpdates counts as started by the user; the background check in the next
    // test reports false.
    EXPECT_TRUE(found.at(0).at(1).toBool());
    ASSERT_TRUE(driver.availableRelease());
    EXPECT_EQ(driver.availableRelease()->url, QUrl(QStringLiteral("https://dl.example/1.0.0")));
    EXPECT_EQ(delegate.shows, (std::vector<std::pair<bool, bool>>{{true, true}}));
    EXPECT_EQ(delegate.handOvers, 0);
}

TEST(FeedUpdateDriver, ReportsNothingNewerFailuresAndAMissingFeed)
{
    test::LoopbackServer server;
    server.enqueue("GET", "/feed.json", test::ScriptedResponse::json(200, kFeed));
    // Valid JSON with status 200, but the release has neither build nor url, which must count as a
    // failed check rather than as nothing newer.
    server.enqueue("GET", "/broken.json", test::ScriptedResponse::json(200, R"({"releases":[{"version":"x"}]})"));
    server.enqueue("GET", "/gone.json", test::ScriptedResponse::json(404, "{}"));

    FeedUpdateDriver current(server.url(QStringLiteral("/feed.json")), QStringLiteral("42"));
    QSignalSpy none(&current, &UpdateDriver::noUpdateFound);
    current.checkForUpdatesInBackground();
    ASSERT_TRUE(test::processEventsUntil([&] { return none.count() == 1; }));
    EXPECT_FALSE(none.at(0).at(0).toBool());

    for (const char *path : {"/broken.json", "/gone.json"}) {
        // Build 1 is below both builds in the feed, so the absence of a release cannot come from
        // being up to date.
        FeedUpdateDriver failing(server.url(QString::fromLatin1(path)), QStringLiteral("1"));
        QSignalSpy failed(&failing, &UpdateDriver::checkFailed);
        failing.checkForUpdatesInBackground();
        ASSERT_TRUE(test::processEventsUntil([&] { return failed.count() == 1; })) << path;
        EXPECT_FALSE(failing.availableRelease()) << path;
    }

    FeedUpdateDriver unconfigured{QUrl(), QStringLiteral("1")};
    QSignalSpy failed(&unconfigured, &UpdateDriver::checkFailed);
    unconfigured.checkForUpdates();
    // Checked without spinning the event loop: with no address, the failure must be signalled
    // before checkForUpdates returns.
    EXPECT_EQ(failed.count(), 1);
    // The one request is the first driver's.
    EXPECT_EQ(server.count("GET", "/feed.json"), 1);
}
