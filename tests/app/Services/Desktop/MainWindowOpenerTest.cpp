#include "app/Services/Desktop/MainWindowOpener.h"
#include "platform/Desktop/SingleInstance.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempFixtures.h"

#include <QDialog>
#include <QWidget>
#include <gtest/gtest.h>

#include <thread>

using namespace quillstead;
using namespace quillstead::test;
using Step = MainWindowOpener::RaiseStep;

namespace {

MainWindowCandidate window(const QString &title)
{
    return {title, true, false, false};
}
MainWindowCandidate panel(const QString &title)
{
    return {title, true, true, false};
}
MainWindowCandidate sheet(const QString &title)
{
    return {title, false, false, false};
}

struct SelectionRow
{
    const char *name;
    QList<MainWindowCandidate> windows;
    std::optional<qsizetype> main;
    std::optional<qsizetype> diagnostics;
};

TEST(MainWindowOpener, SelectsTheMainAndDiagnosticsWindows)
{
    const QString ondi = QStringLiteral("Ondi");
    const QString diag = QStringLiteral("Diagnostics");
    const SelectionRow rows[] = {
        {"no windows", {}, std::nullopt, std::nullopt},
        {"ondi after another window", {window("Settings"), window(ondi)}, 1, std::nullopt},
        {"no ondi: the first candidate", {window("Other"), window("Second")}, 0, std::nullopt},
        {"diagnostics alone is never the main window", {window(diag)}, std::nullopt, 0},
        {"the voice panel is never the main window", {panel(ondi), panel("Hud")}, std::nullopt, std::nullopt},
        {"a sheet cannot become main", {sheet(ondi), window("Plain")}, 1, std::nullopt},
        {"a diagnostics panel is not the diagnostics window", {panel(diag), window(diag)}, std::nullopt, 1},
        {"title compared exactly", {window("ondi"), window(ondi)}, 1, std::nullopt},
    };
    for (const SelectionRow &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(MainWindowOpener::selectMainWindow(row.windows), row.main);
        EXPECT_EQ(MainWindowOpener::selectDiagnosticsWindow(row.windows), row.diagnostics);
    }
}

TEST(MainWindowOpener, RaisePlan)
{
    struct Row
    {
        const char *name;
        bool hidden, miniaturized;
        QList<Step> steps;
    };
    const Row rows[] = {
        {"visible window", false, false, {Step::activateApp, Step::makeKeyAndOrderFront, Step::orderFrontRegardless}},
        {"miniaturised",
         false,
         true,
         {Step::activateApp, Step::deminiaturize, Step::makeKeyAndOrderFront, Step::orderFrontRegardless}},
        {"hidden",
         true,
         false,
         {Step::unhideApp, Step::activateApp, Step::makeKeyAndOrderFront, Step::orderFrontRegardless}},
        {"hidden and miniaturised",
         true,
         true,
         {Step::unhideApp, Step::activateApp, Step::deminiaturize, Step::makeKeyAndOrderFront,
          Step::orderFrontRegardless}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(MainWindowOpener::raisePlan(row.hidden, row.miniaturized), row.steps);
    }
}

TEST(MainWindowOpener, ReadsWidgetsAsCandidates)
{
    QWidget main;
    main.setWindowTitle(QStringLiteral("Ondi"));
    QWidget tool(nullptr, Qt::Tool);
    QDialog dialog;
    EXPECT_EQ(MainWindowOpener::candidateOf(main), window(QStringLiteral("Ondi")));
    EXPECT_TRUE(MainWindowOpener::candidateOf(tool).isPanel);
    EXPECT_FALSE(MainWindowOpener::candidateOf(dialog).canBecomeMain);
}

class OpenerWindows : public ::testing::Test
{
protected:
    void SetUp() override
    {
        MainWindowOpener::setWindowSource([this] { return windows; });
    }
    void TearDown() override
    {
        MainWindowOpener::setWindowSource({});
        MainWindowOpener::setBringToFront({});
        MainWindowOpener::setOpenDiagnosticsAction({});
    }
    QList<QWidget *> windows;
};

TEST_F(OpenerWindows, RaisesAMinimisedMainWindow)
{
    QWidget main;
    main.setWindowTitle(QStringLiteral("Ondi"));
    main.showMinimized();
    windows = {&main};
    int fallbacks = 0;
    MainWindowOpener::setBringToFront([&] { ++fallbacks; });
    EXPECT_TRUE(MainWindowOpener::openMain());
    EXPECT_TRUE(main.isVisible());
    EXPECT_FALSE(main.isMinimized());
    EXPECT_EQ(fallbacks, 0);
}

TEST_F(OpenerWindows, WithOnlyTheDiagnosticsWindowTheMainActionRuns)
{
    QWidget diagnostics;
    diagnostics.setWindowTitle(QStringLiteral("Diagnostics"));
    windows = {&diagnostics};
    int mainOpens = 0;
    MainWindowOpener::setBringToFront([&] { ++mainOpens; });
    EXPECT_TRUE(MainWindowOpener::openMain());
    EXPECT_EQ(mainOpens, 1);
    EXPECT_FALSE(diagnostics.isVisible());

    EXPECT_TRUE(MainWindowOpener::openDiagnostics());
    EXPECT_TRUE(diagnostics.isVisible());
}

TEST_F(OpenerWindows, NeitherWindowNorActionLogsTheError)
{
    LogCapture log("com.quillstead.app");
    EXPECT_FALSE(MainWindowOpener::openMain());
    EXPECT_FALSE(MainWindowOpener::openDiagnostics());
    const QStringList messages = log.messages();
    EXPECT_TRUE(messages.contains(QStringLiteral("MainWindowOpener: no main window and no registered action")));
    EXPECT_TRUE(messages.contains(QStringLiteral("MainWindowOpener: no diagnostics window and no registered action")));
}

TEST_F(OpenerWindows, ARegisteredWindowIsShownWhenSelectionFindsNone)
{
    auto *gone = new QWidget;
    MainWindowOpener::registerDiagnostics(gone);
    delete gone;
    EXPECT_TRUE(MainWindowOpener::openDiagnostics()); // the action ran and found nothing to show

    QWidget diagnostics;
    MainWindowOpener::registerDiagnostics(&diagnostics);
    EXPECT_TRUE(MainWindowOpener::openDiagnostics());
    EXPECT_TRUE(diagnostics.isVisible());
}

TEST_F(OpenerWindows, TheMainWindowIsShownOnlyOnTheScreen)
{
    struct Row
    {
        const char *name;
        void (*place)(QWidget &window);
        bool shown;
    };
    const Row rows[] = {
        {"closed", [](QWidget &) {}, false},
        {"shown", [](QWidget &window) { window.show(); }, true},
        {"minimised", [](QWidget &window) { window.showMinimized(); }, false},
        {"closed again", [](QWidget &window) { window.show(), window.close(); }, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        QWidget main;
        main.setWindowTitle(QStringLiteral("Ondi"));
        QWidget diagnostics;
        diagnostics.setWindowTitle(QStringLiteral("Diagnostics"));
        diagnostics.show();
        windows = {&diagnostics, &main};
        row.place(main);
        EXPECT_EQ(MainWindowOpener::isMainShown(), row.shown);
    }
    windows.clear();
    EXPECT_FALSE(MainWindowOpener::isMainShown()) << "no main window at all";
}

// The running instance's channel with the window raise the application wires to it: a later start,
// from the launcher or for a sign-in callback, finds the closed or minimised window and brings it back.
TEST_F(OpenerWindows, ALaterStartBringsTheMainWindowForward)
{
    struct Row
    {
        const char *name;
        QStringList arguments;
        bool minimised;
    };
    const Row rows[] = {
        {"a start from the launcher, the window closed", {}, false},
        {"a start from the launcher, the window minimised", {}, true},
        {"a start for a callback, the window closed", {QStringLiteral("quillstead://auth?code=1")}, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        test::TempDir dir;
        const QString path = dir.filePath(QStringLiteral("q.sock"));
        SingleInstance running(path);
        ASSERT_TRUE(running.listenOrForward({}));
        MainWindowOpener::bringForwardOnLaterStarts(running);
        QStringList handedOver;
        QObject::connect(&running, &SingleInstance::messageReceived, [&](const QString &m) { handedOver << m; });

        QWidget main;
        main.setWindowTitle(QStringLiteral("Ondi"));
        if (row.minimised)
            main.showMinimized();
        windows = {&main};

        bool laterListens = true;
        std::thread later([&] { laterListens = SingleInstance(path).listenOrForward(row.arguments); });
        const bool forward = test::processEventsUntil(
            [&] { return MainWindowOpener::isMainShown() && handedOver.size() == row.arguments.size(); }, 3000);
        later.join();
        EXPECT_TRUE(forward);
        EXPECT_FALSE(laterListens) << "the later start ends";
        EXPECT_TRUE(main.isVisible());
        EXPECT_FALSE(main.isMinimized());
        EXPECT_EQ(handedOver, row.arguments);
    }
}

} // namespace
