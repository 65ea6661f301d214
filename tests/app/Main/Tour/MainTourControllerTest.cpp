#include "app/Main/Tour/MainTourController.h"

#include "tests/support/TempFixtures.h"

#include <gtest/gtest.h>

namespace quillstead {
namespace {

struct Event
{
    QString name;
    AnalyticsProperties properties;
};

class MainTourControllerTest : public ::testing::Test
{
protected:
    test::ScopedTempDefaults defaults;
    std::vector<Event> events;
    MainTourController controller{&defaults.store(),
                                  [this](const QString &name, const AnalyticsProperties &properties) {
                                      events.push_back({name, properties});
                                  }};

    int index() const { return controller.run() ? controller.run()->index : -1; }
};

TEST(TourSeenStore, KeysTheMainTourPerAccountAndTheHelpersTourPerDevice)
{
    const struct
    {
        const char *row;
        TourID tour;
        std::optional<QString> account;
        QString key;
    } rows[] = {
        {"padded id", TourID::main, QStringLiteral("  user-7 \n"), QStringLiteral("main.tour.v1.seen.user-7")},
        {"absent id", TourID::main, std::nullopt, QStringLiteral("main.tour.v1.seen")},
        {"blank id", TourID::main, QStringLiteral(" \t\n"), QStringLiteral("main.tour.v1.seen")},
        {"helpers with account", TourID::helpers, QStringLiteral("user-7"), QStringLiteral("helpers.tour.v1.seen")},
        {"helpers without", TourID::helpers, std::nullopt, QStringLiteral("helpers.tour.v1.seen")},
    };
    for (const auto &row : rows)
        EXPECT_EQ(TourSeenStore::key(row.tour, row.account), row.key) << row.row;
}

TEST(TourRun, AnEmptyScriptStartsFinished)
{
    EXPECT_EQ(TourRun::start(TourID::main, 0), (TourRun{TourID::main, 0, 0, true}));
    EXPECT_EQ(TourRun::start(TourID::main, -3), (TourRun{TourID::main, 0, 0, true}));
    EXPECT_EQ(TourRun::start(TourID::helpers, 4), (TourRun{TourID::helpers, 4, 0, false}));
}

TEST(MainTourScript, SplicesTheKeyLabelsBetweenBoldMarkers)
{
    const auto steps = MainTourScript::steps(QStringLiteral("Right Alt"), QStringLiteral("Fn"));
    ASSERT_EQ(steps.size(), 8u);
    EXPECT_FALSE(steps.front().anchor);
    EXPECT_TRUE(steps.front().body.contains(QStringLiteral("Hold **Right Alt** anywhere to ask, or hold **Fn** to")));
    EXPECT_EQ(steps.back().anchor, TourAnchor::composer);
    EXPECT_EQ(steps.back().body, QStringLiteral("Type here, or hold **Right Alt** to talk. Ondi takes it from there."));
}

TEST(MainTourScript, AKeyThatNeverReachesOndiIsNotOneToHold)
{
    const QString assistant = QStringLiteral("Right Alt");
    const QString dictation = QStringLiteral("Right Super");
    const struct
    {
        const char *row;
        HeldKeysReach reach;
        QString welcome;
        QString composer;
    } rows[] = {
        {"the assistant key",
         {KeyReach::keyTaken, KeyReach::reaches},
         "Hold **Right Super** to dictate into any app. **Right Alt** can't reach Ondi here — pick another in "
         "Settings → Hotkeys.",
         "Type here, or click the microphone to talk. Ondi takes it from there."},
        {"the dictation key",
         {KeyReach::reaches, KeyReach::keyTaken},
         "Hold **Right Alt** anywhere to ask. **Right Super** can't reach Ondi here — pick another in Settings → "
         "Hotkeys.",
         "Type here, or hold **Right Alt** to talk. Ondi takes it from there."},
        {"both",
         {KeyReach::keyTaken, KeyReach::keyTaken},
         "Your hotkeys can't reach Ondi here — pick others in Settings → Hotkeys.",
         "Type here, or click the microphone to talk. Ondi takes it from there."},
        {"the desktop refused the hotkeys",
         {KeyReach::refused, KeyReach::refused},
         "Your desktop refused the hotkeys — allow Ondi in its Shortcuts settings.",
         "Type here, or click the microphone to talk. Ondi takes it from there."},
        {"the desktop took them without a key",
         {KeyReach::unassigned, KeyReach::unassigned},
         "Your desktop hasn't set a key for Ondi yet — assign one in its Shortcuts settings.",
         "Type here, or click the microphone to talk. Ondi takes it from there."},
        {"the desktop offers none",
         {KeyReach::noHotkeys, KeyReach::noHotkeys},
         "Hotkeys can't reach Ondi on this desktop — use the microphone button.",
         "Type here, or click the microphone to talk. Ondi takes it from there."},
    };
    for (const auto &row : rows) {
        const auto steps = MainTourScript::steps(assistant, dictation, row.reach);
        EXPECT_TRUE(steps.front().body.contains(row.welcome)) << row.row << ": " << steps.front().body.toStdString();
        EXPECT_EQ(steps.back().body, row.composer) << row.row;
    }
}

TEST_F(MainTourControllerTest, AutoStartsOnlyForAFirstTimeViewerWithNothingInTheWay)
{
    const QString account = QStringLiteral("acct-1");
    const struct
    {
        const char *row;
        bool onboardingComplete;
        bool blocked;
        bool seen;
        bool running;
        bool starts;
    } rows[] = {
        {"first time", true, false, false, false, true},
        {"onboarding open", false, false, false, false, false},
        {"education sheet raised", true, true, false, false, false},
        {"already seen", true, false, true, false, false},
        {"a run is active", true, false, false, true, false},
    };
    for (const auto &row : rows) {
        controller.skip(); // ends the previous row's run, which marks the account
        defaults.store().remove(TourSeenStore::key(TourID::main, account));
        if (row.seen)
            defaults.store().set(TourSeenStore::key(TourID::main, account), true);
        if (row.running)
            controller.begin(account);
        controller.advance(); // a running row is at index 1 now, so a restart would show
        const auto before = controller.run();
        events.clear();

        EXPECT_EQ(controller.maybeAutoStart(row.onboardingComplete, row.blocked, account), row.starts) << row.row;
        if (row.starts) {
            EXPECT_EQ(index(), 0) << row.row;
            ASSERT_EQ(events.size(), 1u) << row.row;
            EXPECT_EQ(events[0].name, QStringLiteral("tour_started")) << row.row;
        } else {
            EXPECT_EQ(controller.run(), before) << row.row;
            EXPECT_TRUE(events.empty()) << row.row;
        }
    }
}

TEST_F(MainTourControllerTest, AnotherAccountWithoutTheFlagStillGetsTheTour)
{
    defaults.store().set(TourSeenStore::key(TourID::main, QStringLiteral("a")), true);
    EXPECT_FALSE(controller.maybeAutoStart(true, false, QStringLiteral("a")));
    EXPECT_TRUE(controller.maybeAutoStart(true, false, QStringLiteral("b")));
}

TEST_F(MainTourControllerTest, FinishingAndSkippingReportWhereTheyEndedAndMarkTheAccount)
{
    const struct
    {
        const char *row;
        int advances; // before the ending call
        bool skip;
        int stepIndex;
    } rows[] = {
        {"finish from the last step", 7, false, 7},
        {"skip from the welcome card", 0, true, 0},
        {"skip at the fourth step", 3, true, 3},
    };
    for (const auto &row : rows) {
        const QString account = QString::fromLatin1(row.row);
        controller.begin(QStringLiteral(" ") + account + QStringLiteral("\n"));
        for (int i = 0; i < row.advances; ++i)
            controller.advance();
        events.clear();
        row.skip ? controller.skip() : controller.advance();

        EXPECT_FALSE(controller.run()) << row.row;
        ASSERT_EQ(events.size(), 1u) << row.row;
        EXPECT_EQ(events[0].name, QStringLiteral("tour_completed")) << row.row;
        const AnalyticsProperties expected{{QStringLiteral("tour_id"), QStringLiteral("main")},
                                           {QStringLiteral("step_index"), row.stepIndex},
                                           {QStringLiteral("step_count"), 8},
                                           {QStringLiteral("skipped"), row.skip}};
        EXPECT_EQ(events[0].properties, expected) << row.row;
        EXPECT_EQ(defaults.store().boolean(QStringLiteral("main.tour.v1.seen.") + account), true) << row.row;
    }
}

TEST_F(MainTourControllerTest, OperationsWithoutARunOrBeforeTheFirstStepChangeNothing)
{
    int changes = 0;
    QObject::connect(&controller, &MainTourController::runChanged, [&changes] { ++changes; });
    controller.advance();
    controller.back();
    controller.skip();
    EXPECT_FALSE(controller.run());
    EXPECT_EQ(changes, 0);

    controller.begin(QStringLiteral("a"));
    events.clear();
    changes = 0;
    controller.back();
    EXPECT_EQ(index(), 0);
    EXPECT_EQ(changes, 0);
    EXPECT_TRUE(events.empty());

    controller.advance();
    controller.advance();
    controller.back();
    EXPECT_EQ(index(), 1);
}

TEST_F(MainTourControllerTest, AStartOnRequestIgnoresTheFlagButNotARunningTour)
{
    defaults.store().set(TourSeenStore::key(TourID::main, QStringLiteral("a")), true);
    controller.replay(QStringLiteral("a"));
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].properties.value(QStringLiteral("step_count")), 8);

    controller.advance();
    controller.replay(QStringLiteral("a"));
    EXPECT_EQ(index(), 1);
    EXPECT_EQ(events.size(), 1u);
}

TEST_F(MainTourControllerTest, OnBeginRunsBeforeTheRunAppearsOncePerStart)
{
    std::vector<bool> runPresentAtBegin;
    controller.setOnBegin([&] { runPresentAtBegin.push_back(controller.run().has_value()); });
    controller.maybeAutoStart(true, false, QStringLiteral("a"));
    controller.skip();
    controller.replay(QStringLiteral("a"));
    EXPECT_EQ(runPresentAtBegin, (std::vector<bool>{false, false}));
}

} // namespace
} // namespace quillstead
