#include "platform/Desktop/TrayHostWatch.h"
#include "tests/support/FakeStatusNotifierWatcher.h"
#include "tests/support/FakeXEmbedTray.h"
#include "tests/support/TempFixtures.h"

#include <gtest/gtest.h>

namespace quillstead {
namespace {

using namespace std::chrono_literals;
using test::FakeStatusNotifierWatcher;

struct Followed
{
    explicit Followed(TrayHostWatch &watch)
    {
        QObject::connect(&watch, &TrayHostWatch::availabilityChanged, [this](bool available) { changes << available; });
    }
    QList<bool> changes;
};

// Run by CTest under dbus-run-session (QUILLSTEAD_PRIVATE_BUS), where the fake may take the watcher's name.
class TrayHostWatchOnPrivateBus : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("QUILLSTEAD_PRIVATE_BUS"))
            GTEST_SKIP() << "needs a private session bus (dbus-run-session)";
    }
};

// A panel that starts after the application: its watcher and host are followed as they come and go.
TEST_F(TrayHostWatchOnPrivateBus, FollowsAWatcherThatComesLateAndItsHost)
{
    TrayHostWatch watch(QDBusConnection::sessionBus(), {});
    Followed followed(watch);
    ASSERT_TRUE(test::processEventsUntil([&] { return watch.isAvailable().has_value(); }));
    EXPECT_EQ(watch.isAvailable(), false);

    FakeStatusNotifierWatcher panel(QStringLiteral("tray-late-panel"));
    ASSERT_TRUE(panel.serve());
    EXPECT_TRUE(test::processEventsUntil([&] { return watch.isAvailable() == true; }));

    panel.setHostRegistered(false);
    EXPECT_TRUE(test::processEventsUntil([&] { return watch.isAvailable() == false; }));
    panel.setHostRegistered(true);
    EXPECT_TRUE(test::processEventsUntil([&] { return watch.isAvailable() == true; }));

    panel.leave();
    EXPECT_TRUE(test::processEventsUntil([&] { return watch.isAvailable() == false; }));
    EXPECT_EQ(followed.changes, (QList<bool>{false, true, false, true, false}));
}

// A watcher with no host behind it shows no item (Qt's tray item would not register with it).
TEST_F(TrayHostWatchOnPrivateBus, AWatcherWithoutAHostIsNoTray)
{
    FakeStatusNotifierWatcher panel(QStringLiteral("tray-hostless-panel"), false);
    ASSERT_TRUE(panel.serve());
    TrayHostWatch watch(QDBusConnection::sessionBus(), {});
    ASSERT_TRUE(test::processEventsUntil([&] { return watch.isAvailable().has_value(); }));
    EXPECT_EQ(watch.isAvailable(), false);
}

// Without a session bus the X server's tray alone counts, followed as it comes and goes.
TEST(TrayHostWatch, AnXEmbedTrayCountsWithoutABus)
{
    auto tray = std::make_unique<test::FakeXEmbedTray>();
    test::FakeXEmbedTray *xembed = tray.get();
    TrayHostWatch watch(QDBusConnection(QStringLiteral("no bus")), std::move(tray));
    Followed followed(watch);
    EXPECT_EQ(watch.isAvailable(), false) << "known at once";
    xembed->setPresent(true);
    EXPECT_TRUE(test::processEventsUntil([&] { return watch.isAvailable() == true; }));
    xembed->setPresent(false);
    EXPECT_TRUE(test::processEventsUntil([&] { return watch.isAvailable() == false; }));
    EXPECT_EQ(followed.changes, (QList<bool>{true, false}));
}

} // namespace
} // namespace quillstead
