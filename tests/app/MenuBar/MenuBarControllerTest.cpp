/*
 * Exercises the shared tray controller end to end: placing the popup, opening and closing it,
 * carrying out commands, and following a tray host that comes and goes. TrayRun installs the
 * controller over an idle coordinator, replaces the actions that would reach outside with ones
 * that append to a list, and undoes all of this when it ends. Tests then toggle the panel or
 * perform a command and compare that list with the expected order of effects. Time comes from a
 * manual clock, so the pause after a close is stepped through exactly. Tray changes arrive through
 * the event loop and are waited for.
 */
#include "app/MenuBar/MenuBarController.h"
#include "app/Services/Desktop/MainWindowOpener.h"
#include "platform/Desktop/TrayHostWatch.h"
#include "tests/app/Coordinator/CoordinatorFixture.h"
#include "tests/support/FakeStatusNotifierWatcher.h"
#include "tests/support/FakeXEmbedTray.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QSystemTrayIcon>
#include <gtest/gtest.h>

using namespace quillstead;
using namespace quillstead::test;
using namespace std::chrono_literals;
using Command = MenuBarContent::Command;

namespace {

TEST(MenuBarController, PlacesThePopupOnTheScreen)
{
    const QRect screen(0, 0, 1920, 1080);
    const QSize popup(280, 400);
    struct Row
    {
        const char *name;
        QRect icon;
        QPoint cursor;
        QPoint at;
    };
    // The popup hangs from the icon's lower edge, or stands on its upper edge where there is no
    // room below: 1056 - 400 = 656. It is then held inside the screen, so its left is at most 1920
    // - 280 = 1640 and its top at most 1080 - 400 = 680. An empty icon rectangle means the cursor
    // is used instead.
    const Row rows[] = {
        {"under an icon in a top panel", QRect(1500, 0, 24, 24), {}, QPoint(1500, 24)},
        {"moved left at the screen's right edge", QRect(1900, 0, 20, 24), {}, QPoint(1640, 24)},
        {"above an icon in a bottom panel", QRect(1500, 1056, 24, 24), {}, QPoint(1500, 656)},
        {"at the cursor when the host reports no geometry", QRect(), QPoint(300, 200), QPoint(300, 200)},
        {"a cursor near the corner keeps the popup inside", QRect(), QPoint(1910, 1070), QPoint(1640, 680)},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(MenuBarController::popupPosition(row.icon, row.cursor, popup, screen), row.at);
    }
}

// The controller installed over an idle coordinator; main-window opens are counted.
struct TrayRun
{
    // The tray host is the X server's tray, played by `xembed`; by default none at start. With a bus,
    // also the StatusNotifier watcher there.
    explicit TrayRun(bool trayAtStart = false, QDBusConnection bus = QDBusConnection(QStringLiteral("no bus")))
    {
        auto tray = std::make_unique<test::FakeXEmbedTray>(trayAtStart);
        // The plain pointer is taken before the move below, which leaves `tray` null. Tests use it
        // to make the tray come and go.
        xembed = tray.get();
        // Set before install, so that the controller starts out with the fake host and not with
        // the desktop's own.
        controller().setTrayHostWatch(new TrayHostWatch(bus, std::move(tray)));
        coordinator = f.startIdle();
        // With no windows to find, opening the main window falls through to the bring-to-front
        // action below, where it is recorded.
        MainWindowOpener::setWindowSource([] { return QList<QWidget *>(); });
        MainWindowOpener::setBringToFront([this] {
            // The sign-in state is noted at the moment of opening, which lets a test tell whether
            // sign-out ran before or after the window was opened.
            opens << (coordinator->auth().isSignedIn() ? QStringLiteral("main") : QStringLiteral("main, signed out"));
        });
        MainWindowOpener::setOpenDiagnosticsAction([this] { opens << QStringLiteral("diagnostics"); });
        MenuBarController::Callbacks callbacks;
        callbacks.checkForUpdates = [this] { opens << QStringLiteral("update check"); };
        callbacks.quit = [this] { opens << QStringLiteral("quit"); };
        // A failed start leaves the coordinator null. Install is skipped then, and each test
        // asserts the pointer before going on.
        if (coordinator)
            controller().install(*coordinator, callbacks);
    }
    ~TrayRun()
    {
        // The controller and the opener's hooks outlive this object, and the hooks capture `this`,
        // so they are cleared here. The controller is reset first, while the fixture and its
        // coordinator still exist: members are destroyed after this body has run.
        controller().resetForTesting();
        MainWindowOpener::setWindowSource({});
        MainWindowOpener::setBringToFront({});
        MainWindowOpener::setOpenDiagnosticsAction({});
    }
    static MenuBarController &controller() { return MenuBarController::shared(); }
    // An icon 24 high at the top of the screen, so the popup opens at (100, 24).
    void open() { controller().togglePanel(QRect(100, 0, 24, 24)); }

    CoordinatorFixture f;
    AppCoordinator *coordinator = nullptr;
    test::FakeXEmbedTray *xembed = nullptr; // owned by the controller's watch
    QStringList opens;
};

TEST(MenuBarController, ThePopupIsBuiltWhenFirstOpenedAndASecondInstallChangesNothing)
{
    TrayRun run;
    ASSERT_TRUE(run.coordinator);
    EXPECT_TRUE(run.controller().isInstalled());
    EXPECT_FALSE(run.controller().popup()) << "nothing of the popup is built before it opens";
    run.open();
    QWidget *popup = run.controller().popup();
    ASSERT_TRUE(popup);
    // No callbacks are passed this time. The popup built by the first install must survive, not be
    // replaced.
    run.controller().install(*run.coordinator);
    EXPECT_EQ(run.controller().popup(), popup);
    EXPECT_TRUE(popup->windowFlags() & Qt::Popup);
}

TEST(MenuBarController, AClickRightAfterAnyCloseLeavesThePopupClosed)
{
    TrayRun run;
    ASSERT_TRUE(run.coordinator);
    ManualClock &clock = run.f.env.clock.clock;
    run.open();
    ASSERT_TRUE(run.controller().isPopupShown());
    EXPECT_EQ(run.controller().popup()->pos(), QPoint(100, 24));

    // The press outside (on the icon) closed it; the icon's click follows at once.
    run.controller().closePopup();
    // The pause lasts 250 ms from the close: clicks at 100 ms and at 249 ms are ignored, and the
    // one at 250 ms opens the popup. An ignored click does not start the pause afresh, or the last
    // one, 1 ms after its forerunner, would be ignored too.
    clock.advance(100ms);
    run.open();
    EXPECT_FALSE(run.controller().isPopupShown());
    clock.advance(149ms);
    run.open();
    EXPECT_FALSE(run.controller().isPopupShown());
    clock.advance(1ms);
    run.open();
    EXPECT_TRUE(run.controller().isPopupShown());
    // A second click on an open popup closes it.
    run.open();
    EXPECT_FALSE(run.controller().isPopupShown());
}

TEST(MenuBarController, CommandsCloseThePopupThenAct)
{
    TrayRun run;
    ASSERT_TRUE(run.coordinator);
    AppCoordinator &coordinator = *run.coordinator;
    // A request for another tab is left pending, so the check after the loop shows that the
    // settings command replaced it with the general tab.
    coordinator.setSettingsSheetRequest(SettingsSheetRequest{SettingsTab::memory, MemoryViewSource::digest});

    struct Row
    {
        Command command;
        QStringList opens;
    };
    // The lists hold effects in order: an update check opens the main window first and then asks,
    // whereas diagnostics opens its own window alone. Sign-out comes last because the coordinator
    // stays signed out afterwards, and every later opening would be noted as "main, signed out".
    const Row rows[] = {
        {Command::openMain, {"main"}},
        {Command::settings, {"main"}},
        {Command::checkForUpdates, {"main", "update check"}},
        {Command::diagnostics, {"diagnostics"}},
        {Command::help, {"main"}},
        {Command::signOut, {"main, signed out"}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(int(row.command));
        run.opens.clear();
        // The row before has just closed the popup. One second is well past the 250 ms in which a
        // click is ignored.
        run.f.env.clock.clock.advance(1s);
        run.open();
        ASSERT_TRUE(run.controller().isPopupShown());
        run.controller().perform(row.command);
        EXPECT_FALSE(run.controller().isPopupShown());
        EXPECT_EQ(run.opens, row.opens);
    }
    // Checked after the loop, so the requests made by the settings and help commands must also
    // outlast the commands that follow them.
    EXPECT_EQ(coordinator.settingsSheetRequest(),
              (SettingsSheetRequest{SettingsTab::general, MemoryViewSource::settings}));
    EXPECT_TRUE(coordinator.showSettingsSheet());
    EXPECT_TRUE(coordinator.showHelpSheet());

    // Quit does not close the popup first.
    run.opens.clear();
    run.f.env.clock.clock.advance(1s);
    run.open();
    run.controller().perform(Command::quit);
    EXPECT_EQ(run.opens, QStringList{QStringLiteral("quit")});
    EXPECT_TRUE(run.controller().isPopupShown());
}

TEST(MenuBarController, ARecentThreadIsSelectedAndTheWindowOpened)
{
    TrayRun run;
    ASSERT_TRUE(run.coordinator);
    ChatViewModel &chat = run.coordinator->chat();
    const std::optional<ChatSession> project = chat.createProject(QStringLiteral("Launch"));
    ASSERT_TRUE(project);
    // Moves the selection off the new project, so the final check on the current thread can hold
    // only if the click selected it.
    chat.selectThread(ChatSession::assistantId);
    run.open();
    const QList<QAbstractButton *> rows
        = run.controller().content()->findChildren<QAbstractButton *>(QStringLiteral("menuRecentThread"));
    // Found by name and not by position, so other threads in the fixture do not matter.
    const auto launch = std::find_if(rows.cbegin(), rows.cend(), [](const QAbstractButton *row) {
        return row->accessibleName() == QStringLiteral("Launch");
    });
    ASSERT_NE(launch, rows.cend());
    (*launch)->click();
    EXPECT_FALSE(run.controller().isPopupShown());
    EXPECT_EQ(chat.currentThreadId(), project->id);
    EXPECT_EQ(run.opens, QStringList{QStringLiteral("main")});
}

TEST(MenuBarController, TheContextMenuOffersTheSameCommands)
{
    TrayRun run;
    ASSERT_TRUE(run.coordinator);
    QStringList items;
    // A separator has no text of its own and is entered as a dash, which keeps its place in the
    // comparison.
    for (QAction *action : run.controller().contextMenu()->actions()) {
        // iconText() is the text as the menu shows it, shortcut marks taken out.
        items << (action->isSeparator() ? QStringLiteral("—") : action->iconText());
        // A single & in a menu text marks the next character as a shortcut. The one in "Help &
        // Feedback…" must be doubled to be shown as itself.
        EXPECT_TRUE(QKeySequence::mnemonic(action->text()).isEmpty()) << qPrintable(action->text());
    }
    EXPECT_EQ(items,
              (QStringList{"Open Ondi", "Settings…", "Check for Updates…", "Diagnostics…", "Help & Feedback…",
                           "Sign Out", "—", "Quit"}));
    EXPECT_FALSE(MenuBarController::trayIconImage().isNull());
}

// A tray that starts after the application (an X server's tray started late): the item appears then,
// and only from then on does closing the window keep the application.
TEST(MenuBarController, TheTrayItemAppearsWhenTheTrayStartsLate)
{
    TrayRun run;
    ASSERT_TRUE(run.coordinator);
    EXPECT_FALSE(run.controller().trayIcon());
    EXPECT_TRUE(QApplication::quitOnLastWindowClosed());

    run.xembed->setPresent(true);
    // The change of host is noticed through the event loop, so the test waits for up to two
    // seconds instead of looking at once.
    ASSERT_TRUE(processEventsUntil([&] { return run.controller().trayIcon() != nullptr; }, 2000));
    EXPECT_TRUE(run.controller().trayIcon()->isVisible());
    EXPECT_FALSE(QApplication::quitOnLastWindowClosed());
    // This flag belongs to the whole application, not to the run. It is put back because other
    // tests here expect it to be true at their start.
    QApplication::setQuitOnLastWindowClosed(true);
}

// After "Sign out" the panel and the context menu offer what a signed-out person can do.
TEST(MenuBarController, AfterSignOutThePanelOffersSignIn)
{
    TrayRun run;
    ASSERT_TRUE(run.coordinator);
    run.open();
    run.controller().perform(Command::signOut);
    ASSERT_FALSE(run.coordinator->auth().isSignedIn());
    // Signing out closed the popup, so the clock has to pass the pause before a click can open it
    // again.
    run.f.env.clock.clock.advance(1s);
    run.open();
    ASSERT_TRUE(run.controller().isPopupShown());
    const MenuBarContent *content = run.controller().content();
    EXPECT_EQ(content->findChild<QLabel *>(QStringLiteral("menuPhaseTitle"))->text(), QStringLiteral("Signed out"));
    EXPECT_FALSE(
        content->findChild<QAbstractButton *>(QStringLiteral("menuCommand") + QString::number(int(Command::signOut))));
    QStringList items;
    QMenu *menu = run.controller().contextMenu();
    // Qt emits this just before a menu is shown. The menu is never shown here, so the signal is
    // sent by hand.
    Q_EMIT menu->aboutToShow();
    for (QAction *action : menu->actions())
        items << (action->isSeparator() ? QStringLiteral("—") : action->iconText());
    EXPECT_EQ(items, (QStringList{"Sign In…", "Check for Updates…", "Diagnostics…", "—", "Quit"}));

    run.opens.clear();
    // The first entry is now "Sign In…". It opens the main window and does not itself sign anyone
    // in, hence the "signed out" in the note.
    menu->actions().constFirst()->trigger();
    EXPECT_EQ(run.opens, QStringList{QStringLiteral("main, signed out")});
}

// With a tray at start, closing the window keeps the process. A tray host that goes away takes the tray
// item with it: the window comes back and closing it quits, until the host is there again.
TEST(MenuBarController, WhenTheTrayHostGoesTheWindowComesBack)
{
    struct Row
    {
        const char *name;
        void (*place)(QWidget &window);
    };
    // The first row does nothing: a widget that was never shown stands for a closed window.
    const Row rows[] = {
        {"the window closed", [](QWidget &) {}},
        {"the window minimised", [](QWidget &window) { window.showMinimized(); }},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        TrayRun run(true);
        ASSERT_TRUE(run.coordinator);
        ASSERT_TRUE(run.controller().trayIcon());
        EXPECT_FALSE(QApplication::quitOnLastWindowClosed());
        QWidget main;
        main.setWindowTitle(QStringLiteral("Ondi"));
        row.place(main);
        // Replaces the empty source set by TrayRun. The opener now finds a real window and shows
        // it, so the bring-to-front action is not called and `opens` stays empty.
        MainWindowOpener::setWindowSource([&main] { return QList<QWidget *>{&main}; });

        run.xembed->setPresent(false);
        EXPECT_TRUE(processEventsUntil([&] { return MainWindowOpener::isMainShown(); }, 2000));
        EXPECT_TRUE(QApplication::quitOnLastWindowClosed());
        EXPECT_TRUE(run.opens.isEmpty()) << "the window itself was found";

        // The host's return must undo both effects: the item is visible again, and closing the
        // window no longer quits.
        run.xembed->setPresent(true);
        EXPECT_TRUE(processEventsUntil([] { return !QApplication::quitOnLastWindowClosed(); }, 2000));
        EXPECT_TRUE(run.controller().trayIcon()->isVisible());
        QApplication::setQuitOnLastWindowClosed(true);
    }
}

// Run by CTest under dbus-run-session (QUILLSTEAD_PRIVATE_BUS), where the fake may take the watcher's name.
// A panel that starts after the application (autostart at login): its tray item appears then, and
// closing the window keeps the application only while the item can be seen.
TEST(MenuBarControllerOnPrivateBus, TheTrayItemAppearsWhenThePanelStartsLate)
{
    if (qEnvironmentVariableIsEmpty("QUILLSTEAD_PRIVATE_BUS"))
        GTEST_SKIP() << "needs a private session bus (dbus-run-session)";
    // The X server's tray stays absent throughout, so an item can appear only by way of the
    // watcher on the bus.
    TrayRun run(false, QDBusConnection::sessionBus());
    ASSERT_TRUE(run.coordinator);
    QApplication::processEvents();
    EXPECT_FALSE(run.controller().trayIcon());
    EXPECT_TRUE(QApplication::quitOnLastWindowClosed());

    FakeStatusNotifierWatcher panel(QStringLiteral("menu-bar-late-panel"));
    // Serving has to succeed first; without a watcher on the bus the wait below could only time
    // out.
    ASSERT_TRUE(panel.serve());
    ASSERT_TRUE(processEventsUntil([&] { return run.controller().trayIcon() != nullptr; }));
    EXPECT_TRUE(run.controller().trayIcon()->isVisible());
    EXPECT_FALSE(QApplication::quitOnLastWindowClosed());

    panel.leave();
    EXPECT_TRUE(processEventsUntil([] { return QApplication::quitOnLastWindowClosed(); }));
    // No window source is set in this test, so the returning window shows up as a recorded call,
    // unlike in the test above where a real window is found.
    EXPECT_EQ(run.opens, QStringList{QStringLiteral("main")}) << "the window comes back with the item gone";
    QApplication::setQuitOnLastWindowClosed(true);
}

} // namespace
