/*
 * Tests the root view as a whole over a real coordinator: which screen is shown, the sheets that
 * open over it, the strips above it, and when its refresh hooks run. RootRun brings the
 * coordinator to idle, records calls to the window's hooks and then creates the view, so anything
 * a test changes in the hooks or settings must come before show(). Time comes from the fixture's
 * manual clock, and animations end at once unless a test turns them on. Work that finishes on a
 * later turn is awaited by pumping events. The last tests build the coordinator by hand, because
 * they need their own token or a store registered before the view exists.
 */
#include "app/Main/MainAppView.h"
#include "app/Main/AccessibilityBanner.h"
#include "app/Main/KeyringBanner.h"
#include "app/Main/LegalNotice.h"
#include "app/Main/LinkNotOpenedBanner.h"
#include "app/Main/StorageBanner.h"
#include "app/Main/Thread/ThreadHeader.h"
#include "app/Main/Thread/ThreadPane.h"
#include "app/Services/Desktop/ExternalOpener.h"
#include "app/Services/Scheduled/ScheduledStore.h"
#include "core/Services/Config/SharedInstance.h"
#include "tests/app/Coordinator/CoordinatorFixture.h"
#include "tests/support/ActiveWindow.h"
#include "tests/support/CutTexts.h"
#include "tests/support/LogCapture.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/ScopedTransitions.h"
#include "tests/support/ScriptedTokenProvider.h"
#include "tests/support/WaitForTask.h"
#include "ui/Announcer.h"
#include "ui/OpacityFade.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTextDocument>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <gtest/gtest.h>

using namespace quillstead;
using namespace quillstead::test;
using namespace std::chrono_literals;
using View = ChatViewModel::AppView;

namespace {

TEST(RefreshThrottle, LetsOneRefreshThroughPerInterval)
{
    struct Row
    {
        const char *name;
        std::optional<qint64> last;
        qint64 now;
        bool accepted;
    };
    const Row rows[] = {
        {"the first refresh always runs", std::nullopt, 0, true},
        {"exactly the interval later", 10'000, 12'000, true},
        {"a moment earlier", 10'000, 11'999, false},
        {"at the same instant", 10'000, 10'000, false},
    };
    // The interval is inclusive: 12,000 less 10,000 is exactly 2000 and passes, while 11,999 falls
    // one short and is refused.
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        RefreshThrottle throttle{2000, row.last};
        EXPECT_EQ(throttle.accept(row.now), row.accepted);
        // A refused call must leave the stored time alone. If it moved, a steady run of early
        // calls would push the next refresh back for ever.
        EXPECT_EQ(throttle.lastMs, row.accepted ? std::optional<qint64>(row.now) : row.last);
    }
}

// An idle, onboarded account and a root view over it, with the other areas' hooks recorded.
// Transitions land at once unless a test plays them.
struct RootRun
{
    // Hooks are filled before any view exists, so the calls made by the first display are recorded
    // too. The coordinator may come back null, which is why each test asserts it first.
    RootRun()
    {
        coordinator = f.startIdle();
        slots.refreshScheduled = [this] { calls << QStringLiteral("scheduled"); };
        slots.refreshReminders = [this] { calls << QStringLiteral("reminders"); };
        slots.refreshExternalTasks = [this] { calls << QStringLiteral("externalTasks"); };
        slots.runExternalTaskPolling = [this] { calls << QStringLiteral("polling"); };
        slots.refreshIntegrations = [this](bool force) { integrationChecks << force; };
        // The callback that starts the tour is kept rather than run, so a test decides when the
        // tour begins.
        slots.maybeAutoStartTour
            = [this](bool onboarded, bool blocked, std::optional<QString> account, std::function<void()> onBegin) {
                  tourStarts.append({onboarded, blocked, account});
                  beginTour = std::move(onBegin);
              };
    }
    // Each call builds another root view over the same coordinator and hooks, which lets a test
    // act out signing in again.
    std::unique_ptr<MainAppView> show()
    {
        auto view = std::make_unique<MainAppView>(*coordinator, slots);
        view->resize(1280, 860);
        view->show();
        return view;
    }
    ManualClock &clock() { return f.env.clock.clock; }

    struct TourStart
    {
        bool onboarded, blocked;
        std::optional<QString> account;
    };
    // The first member, so transitions are off before the fixture is built and are restored only
    // after it is gone.
    ScopedTransitions still{false};
    CoordinatorFixture f;
    AppCoordinator *coordinator = nullptr;
    MainWindowSlots slots;
    QStringList calls;
    QList<bool> integrationChecks;
    QList<TourStart> tourStarts;
    // Empty until the tour hook has run. Calling it earlier would throw.
    std::function<void()> beginTour;
};

TEST(MainAppView, BadgeRefreshesShareOneThrottle)
{
    RootRun run;
    ASSERT_TRUE(run.coordinator);
    auto view = run.show();
    // The first display runs these three, and checks the integrations without force.
    EXPECT_EQ(run.calls, (QStringList{"scheduled", "reminders", "polling"}));
    EXPECT_EQ(run.integrationChecks, QList<bool>{false});

    // Active again within two seconds of the first display: nothing at all.
    run.calls.clear();
    // One millisecond short of two seconds since the display, so the throttle still refuses.
    run.clock().advance(1999ms);
    view->refreshBadgeSources(true);
    EXPECT_TRUE(run.calls.isEmpty());

    // A wall clock set back does not hold the refresh: the interval is measured monotonically.
    run.clock().setNow(run.clock().now().addDays(-1));
    // This last millisecond completes the two seconds. Had the interval been taken from the wall
    // clock, the day just subtracted would have made it negative and held the refresh back.
    run.clock().advance(1ms);
    view->refreshBadgeSources(true);
    EXPECT_EQ(run.calls, (QStringList{"reminders", "scheduled", "externalTasks"}));

    // Shown again: no second throttle, and the polling start is the store's to refuse.
    run.calls.clear();
    view->hide();
    view->show();
    // The clock has not moved since the last refresh. Showing the window again still runs the
    // scheduled refresh and the polling start, but not the reminders.
    EXPECT_EQ(run.calls, (QStringList{"scheduled", "polling"}));
}

TEST(MainAppView, EachActiveViewShowsItsScreenAndLogsIt)
{
    RootRun run;
    ASSERT_TRUE(run.coordinator);
    auto view = run.show();
    EXPECT_TRUE(qobject_cast<ThreadPane *>(view->mainPane()->currentWidget()));
    struct Row
    {
        View view;
        const char *name;
        // Null for the thread, which has a real screen and so no placeholder name to compare.
        const char *placeholder;
    };
    const Row rows[] = {{View::catchup, "catchup", "catchupPlaceholder"},
                        {View::reminders, "reminders", "remindersPlaceholder"},
                        {View::tasks, "tasks", "tasksPlaceholder"},
                        {View::helpers, "helpers", "helpersPlaceholder"},
                        {View::thread, "thread", nullptr}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // A new capture for each row, started just before the switch, so the check below sees that
        // switch alone and would catch a second render.
        LogCapture log("com.quillstead.main-pane");
        run.coordinator->chat().setActiveView(row.view);
        QWidget *shown = view->mainPane()->currentWidget();
        EXPECT_EQ(shown, view->mainPane()->screen(row.view));
        if (row.placeholder) {
            EXPECT_EQ(shown->objectName(), QString::fromLatin1(row.placeholder));
        }
        EXPECT_EQ(log.messages(), QStringList{QStringLiteral("MainPane render: activeView=") + row.name});
    }
    // Fills the width the sidebar leaves.
    EXPECT_EQ(view->mainPane()->geometry().right(), view->width() - 1);
    // QRect::right() is the last pixel inside, hence the added one. A sidebar 260 wide at x 0 has
    // its right edge at 259, and the pane then starts at 260.
    EXPECT_EQ(view->mainPane()->x(), view->sidebar()->geometry().right() + 1);
}

TEST(MainAppView, ANewScreenIsSaidByItsHeadingWhileTheFocusStaysOnWhatChoseIt)
{
    RootRun run;
    ASSERT_TRUE(run.coordinator);
    auto view = run.show();
    // Keyboard focus is reported only in an active window, so without this the focus check in the
    // loop would have nothing to compare.
    ASSERT_TRUE(showActive(*view));
    Announcer &announcer = view->mainPane()->announcer();
    const struct
    {
        View view;
        QString heading;
    } rows[] = {{View::catchup, QStringLiteral("Catchup")},
                {View::tasks, QStringLiteral("Tasks")},
                {View::reminders, QStringLiteral("Reminders")}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.heading.toStdString());
        // Focus is put back on the sidebar for each row, as if the person had chosen the screen
        // from there.
        view->sidebar()->setFocus();
        run.coordinator->chat().setActiveView(row.view);
        // The announcer gathers text for a while before it speaks. Reading the last announcement
        // sooner could return the one from the row before.
        ASSERT_TRUE(processEventsUntil([&] { return !announcer.isGathering(); }));
        EXPECT_EQ(announcer.lastAnnouncement(), row.heading);
        EXPECT_EQ(QApplication::focusWidget(), view->sidebar());
    }
}

TEST(MainAppView, TheNewProjectSheetCreatesATrimmedProject)
{
    RootRun run;
    ASSERT_TRUE(run.coordinator);
    auto view = run.show();
    ChatViewModel &chat = run.coordinator->chat();
    EXPECT_FALSE(view->newProjectSheet());
    chat.setShowNewProjectSheet(true);
    NewProjectSheet *sheet = view->newProjectSheet();
    ASSERT_TRUE(sheet);
    // The sheet covers the whole view, not just its card, so input meant for the window behind
    // cannot slip past its edges.
    EXPECT_EQ(sheet->geometry(), view->rect());
    sheet->nameField()->setText(QStringLiteral("  Website redesign "));
    QTest::keyClick(sheet->nameField(), Qt::Key_Return);
    EXPECT_FALSE(chat.showNewProjectSheet());
    // With transitions off, the view lets go of the sheet in the same call that creates the
    // project.
    EXPECT_FALSE(view->newProjectSheet());
    EXPECT_EQ(chat.currentThread().title, QStringLiteral("Website redesign"));

    // Opened again: a fresh, empty sheet.
    chat.setShowNewProjectSheet(true);
    ASSERT_TRUE(view->newProjectSheet());
    // The old pointer is only compared here, never followed, since its sheet has been closed.
    EXPECT_NE(view->newProjectSheet(), sheet);
    EXPECT_TRUE(view->newProjectSheet()->nameField()->text().isEmpty());
    view->newProjectSheet()->dismiss();
    EXPECT_FALSE(chat.showNewProjectSheet());
}

TEST(MainAppView, TheNewProjectSheetFadesInAndOutAndTurnsBackMidFade)
{
    RootRun run;
    ASSERT_TRUE(run.coordinator);
    // Overrides the setting held by RootRun for this test only. Being declared later it is undone
    // first, which puts the outer setting back in the right order.
    ScopedTransitions playing(true);
    auto view = run.show();
    ChatViewModel &chat = run.coordinator->chat();
    chat.setShowNewProjectSheet(true);
    // A QPointer turns null when the sheet is deleted, so the checks further down can tell a sheet
    // that is gone from one that is merely hidden.
    QPointer<NewProjectSheet> sheet = view->newProjectSheet();
    ASSERT_TRUE(sheet);
    QVariantAnimation *fade = sheet->fade()->animation();
    EXPECT_EQ(fade->objectName(), QStringLiteral("newProjectSheetFade"));
    EXPECT_EQ(fade->state(), QAbstractAnimation::Running);
    EXPECT_EQ(sheet->fade()->opacity(), 0.0) << "comes in from nothing";
    // Moving the animation's own time to its end finishes the fade without any real waiting.
    fade->setCurrentTime(fade->duration());
    EXPECT_EQ(sheet->fade()->opacity(), 1.0);

    // Lowered: still there until the fade ends, and clicks on its card reach the window below.
    sheet->dismiss();
    EXPECT_FALSE(chat.showNewProjectSheet());
    // The request is already withdrawn, yet the view keeps the sheet until its fade is over.
    EXPECT_EQ(view->newProjectSheet(), sheet);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_TRUE(sheet->isLeaving());
    // The sheet fills the view, so a point in its coordinates is the same point in the view's and
    // can be used for the hit test.
    const QPoint onCard = sheet->card()->geometry().center();
    QWidget *hit = view->childAt(onCard);
    EXPECT_TRUE(hit && hit != sheet && !sheet->isAncestorOf(hit));
    // A sheet on its way out must not hold the focus, or typing would go into a field that is
    // about to vanish.
    EXPECT_FALSE(sheet->isAncestorOf(QApplication::focusWidget()));
    // The easing curve need not give 0.5 half-way, so the test asks only for a value strictly
    // between the ends.
    fade->setCurrentTime(fade->duration() / 2);
    const qreal halfWay = sheet->fade()->opacity();
    EXPECT_GT(halfWay, 0.0);
    EXPECT_LT(halfWay, 1.0);

    // Raised again half-way: the same sheet turns back from where it is, and takes input again.
    chat.setShowNewProjectSheet(true);
    EXPECT_EQ(view->newProjectSheet(), sheet);
    EXPECT_EQ(view->findChildren<NewProjectSheet *>().size(), 1);
    // Equal to the value read before the turn: the fade goes on from where it stood and does not
    // jump to either end.
    EXPECT_EQ(sheet->fade()->opacity(), halfWay);
    EXPECT_FALSE(sheet->isLeaving());
    EXPECT_TRUE(sheet->isAncestorOf(view->childAt(onCard)));
    fade->setCurrentTime(fade->duration());
    // Deletions put off with deleteLater() are not carried out while the test runs outside an
    // event loop. Sending them here makes sure that a removal left over from the first fade would
    // show up as a lost sheet.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(sheet) << "the first fade's removal was dropped";
    EXPECT_EQ(sheet->fade()->opacity(), 1.0);

    // Lowered and left to finish: gone.
    chat.setShowNewProjectSheet(false);
    fade->setCurrentTime(fade->duration());
    // The view forgets the sheet as soon as the fade ends, while the object itself lives until the
    // deferred deletion is sent on the next line.
    EXPECT_FALSE(view->newProjectSheet());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(sheet);
}

TEST(MainAppView, ClosingTheIntegrationsSheetRechecksWithForce)
{
    RootRun run;
    ASSERT_TRUE(run.coordinator);
    auto view = run.show();
    run.coordinator->openIntegrations(QStringLiteral("Slack"), true);
    // Held in a QPointer because the next request replaces this sheet, and the test then checks
    // that it was really deleted.
    QPointer<QDialog> first = view->integrationsSheet();
    ASSERT_TRUE(first);
    // A new request replaces the open sheet; the replaced one's closing keeps the new request.
    run.coordinator->openIntegrations(QStringLiteral("Google"), true);
    QDialog *sheet = view->integrationsSheet();
    ASSERT_TRUE(sheet);
    EXPECT_NE(sheet, first.data());
    // Carries out the replaced sheet's deletion first. The checks that follow then prove that its
    // end did not clear the request that took its place.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(first);
    ASSERT_TRUE(run.coordinator->integrationsSheetRequest());
    // The request was made with "Google", and the provider is held in lower case.
    EXPECT_EQ(run.coordinator->integrationsSheetRequest()->provider, QStringLiteral("google"));
    sheet->reject();
    EXPECT_FALSE(run.coordinator->integrationsSheetRequest());
    // Two sheets were closed, but only one forced check follows the unforced one from the first
    // display. Replacing a sheet does not count as closing it.
    EXPECT_EQ(run.integrationChecks, (QList<bool>{false, true}));
}

// The body wraps at the sheet's width, centred: every line of it shows, whatever the key is called;
// where the key never reaches Ondi it says why rather than to hold it, and where no hotkey reaches
// Ondi on this desktop it names nothing to hold.
TEST(MainAppView, TheEducationSheetShowsItsWholeBody)
{
    const struct
    {
        KeyReach reach;
        const char *says; // none: "Hold <key>"
    } rows[] = {
        {KeyReach::reaches, nullptr},
        {KeyReach::keyTaken, "can't reach Ondi here — pick another in Settings → Hotkeys. Then hold it and speak"},
        {KeyReach::refused, "Your desktop refused the hotkeys — allow Ondi in its Shortcuts settings. Then hold"},
        {KeyReach::unassigned,
         "Your desktop hasn't set a key for Ondi yet — assign one in its Shortcuts settings. "
         "Then hold it and speak"},
        {KeyReach::noHotkeys, "Hotkeys can't reach Ondi on this desktop."},
    };
    for (const auto &row : rows) {
        const bool reaches = row.reach == KeyReach::reaches;
        // The names differ in length, so the body wraps at different places and a line cut off for
        // just one of them is still found.
        for (const QString &key : {QStringLiteral("Fn"), QStringLiteral("Right Ctrl"), QStringLiteral("Right Super")}) {
            SCOPED_TRACE(key.toStdString() + (row.says ? std::string(", ") + row.says : std::string()));
            std::unique_ptr<QDialog> sheet(makeDictationEducationSheet(key, row.reach, nullptr));
            // The unique_ptr owns the sheet, so it must not also delete itself on closing.
            sheet->setAttribute(Qt::WA_DeleteOnClose, false);
            // The sheet is laid out as if shown but puts no window on the screen, so its sizes are
            // real without disturbing the desktop.
            sheet->setAttribute(Qt::WA_DontShowOnScreen);
            sheet->show();
            QCoreApplication::processEvents();
            EXPECT_EQ(cutTexts(*sheet), QStringList());
            const auto *body = sheet->findChild<QLabel *>(QStringLiteral("educationBody"));
            ASSERT_TRUE(body);
            EXPECT_LE(body->width(), 360);
            // The body is rich text. Turning it into plain text first lets a sentence match even
            // where tags split it.
            QTextDocument read;
            read.setHtml(body->text());
            // Tests both directions at once: the text opens with "Hold" and the key's name where
            // the key reaches the app, and must not do so in the other cases.
            EXPECT_EQ(read.toPlainText().startsWith(QStringLiteral("Hold ") + key), reaches)
                << read.toPlainText().toStdString();
            if (row.says)
                EXPECT_TRUE(read.toPlainText().contains(QString::fromUtf8(row.says)))
                    << read.toPlainText().toStdString();
            // Case is ignored so that neither "Hold" at the start of a sentence nor "hold" inside
            // one gets by.
            if (row.reach == KeyReach::noHotkeys)
                EXPECT_FALSE(read.toPlainText().contains(QStringLiteral("hold"), Qt::CaseInsensitive));
            // A key is drawn only where it is the one to hold, or to pick again.
            const auto *keycap = sheet->findChild<QLabel *>(QStringLiteral("educationKeycap"));
            ASSERT_TRUE(keycap);
            // The label is always created and only its visibility changes. It is hidden where
            // there is no key to name, because hotkeys do not work here or none has been assigned.
            EXPECT_EQ(keycap->isVisible(), row.reach != KeyReach::noHotkeys && row.reach != KeyReach::unassigned);
        }
    }
}

TEST(MainAppView, TheEducationSheetShowsOnceAndHoldsTheTourBack)
{
    RootRun run;
    ASSERT_TRUE(run.coordinator);
    const QString key = QStringLiteral("Quillstead.education.dictationHotkeyShown");
    // The sheet shows only while this flag is unset, so it is cleared before the view is built.
    run.f.defaults().remove(key);
    auto view = run.show();
    ASSERT_TRUE(view->educationSheet());
    EXPECT_TRUE(view->educationSheet()->isVisible());
    // Written before the sheet shows.
    EXPECT_EQ(run.f.defaults().boolean(key), true);

    // The tour is offered only after a delay on the manual clock, so time is moved by exactly that
    // much before waiting for the hook.
    run.clock().advance(MainAppView::tourStartDelay);
    ASSERT_TRUE(processEventsUntil([&] { return !run.tourStarts.isEmpty(); }));
    EXPECT_TRUE(run.tourStarts[0].onboarded);
    // The tour hook is still called while the sheet is open, but is told that something is in the
    // way.
    EXPECT_TRUE(run.tourStarts[0].blocked);
    EXPECT_EQ(run.tourStarts[0].account, CoordinatorFixture::sub);
    // Leaves the assistant's thread first, so the check below proves that beginning the tour
    // brings it back and not that it was there all along.
    run.coordinator->chat().selectThread(QStringLiteral("elsewhere"));
    run.beginTour();
    EXPECT_EQ(run.coordinator->chat().currentThreadId(), ChatSession::assistantId);

    view->educationSheet()->findChild<QAbstractButton *>(QStringLiteral("educationGotIt"))->click();
    // A new root view (signed in again, say) never shows it again.
    view.reset();
    auto again = run.show();
    EXPECT_FALSE(again->educationSheet());
    run.clock().advance(MainAppView::tourStartDelay);
    // The list still holds the first view's entry, so the second view's call is the one that makes
    // it two.
    ASSERT_TRUE(processEventsUntil([&] { return run.tourStarts.size() == 2; }));
    EXPECT_FALSE(run.tourStarts[1].blocked);
}

TEST(MainAppView, TheLegalNoticeReadsAndWritesTheAccountsKey)
{
    RootRun run;
    ASSERT_TRUE(run.coordinator);
    // The key carries the account's id, so an acknowledgement by one account does not hide the
    // card from another.
    const QString key = QStringLiteral("legal.notice.seenVersion.") + CoordinatorFixture::sub;
    run.f.defaults().set(key, QStringLiteral("2020-01-01"));
    auto view = run.show();
    LegalNoticeBanner *notice = view->legalNotice();
    ASSERT_TRUE(notice->isShowing());
    EXPECT_TRUE(notice->isVisible());
    // The last pixel column is the width less one, and the margin takes 16 more: 1280 - 1 - 16 =
    // 1263, at 72 from the top.
    EXPECT_EQ(notice->geometry().topRight(), QPoint(view->width() - 1 - 16, 72));
    notice->findChild<QAbstractButton *>(QStringLiteral("legalNoticeDismiss"))->click();
    EXPECT_EQ(run.f.defaults().string(key), LegalNoticeModel::currentVersion);
    EXPECT_FALSE(notice->isVisible());

    // Seen already: a new root view shows nothing.
    auto again = run.show();
    // The first view is still alive here. The second one stays quiet because the dismissal was
    // written to settings and not just kept in the first view.
    EXPECT_FALSE(again->legalNotice()->isVisible());
}

TEST(MainAppView, TheAccessibilityBannerFollowsThePermissions)
{
    // Earlier tests' failed writes would show the storage strip between the banner and the sidebar.
    StorageHealth health;
    // The view looks the storage service up as a shared instance, so the override has to be in
    // place before RootRun builds anything.
    SharedInstance<StorageHealth>::ScopedOverride installed(&health);
    RootRun run;
    ASSERT_TRUE(run.coordinator);
    // Switched off after start-up: the service drops the grant on the third failed check in a row.
    run.f.probes.accessibilityEnabled = false;
    // Fewer than three refreshes would leave the grant standing, and the banner would have nothing
    // to warn about.
    for (int check = 0; check < 3; ++check)
        run.coordinator->permissions().refresh();
    auto view = run.show();
    // Shown: the banner refreshed the permissions.
    EXPECT_EQ(view->accessibilityBanner()->face(), AccessibilityBanner::Face::warning);
    EXPECT_GT(view->accessibilityBanner()->height(), 0);
    // The strip takes real room and pushes the sidebar down instead of covering it.
    EXPECT_EQ(view->sidebar()->y(), view->accessibilityBanner()->geometry().bottom() + 1);

    run.f.probes.accessibilityEnabled = true;
    run.coordinator->permissions().refresh();
    // Only the warning has to be gone. The banner may still show another face after the grant
    // returns.
    EXPECT_NE(view->accessibilityBanner()->face(), AccessibilityBanner::Face::warning);
}

// A write that cannot reach the disk shows the strip over the window; once a try succeeds it goes,
// and a damaged file's notice stays until the person dismisses it.
TEST(MainAppView, TheStorageBannerTellsWhatCannotBeSavedAndGoesWhenItIs)
{
    // A health object of its own keeps failures noted elsewhere in the run out of this strip,
    // which must start out hidden.
    StorageHealth health;
    SharedInstance<StorageHealth>::ScopedOverride installed(&health);
    RootRun run;
    ASSERT_TRUE(run.coordinator);
    auto view = run.show();
    StorageBanner *banner = view->storageBanner();
    EXPECT_FALSE(banner->isShowing());
    EXPECT_EQ(banner->height(), 0);

    test::TempDir dir;
    const QString path = dir.filePath(QStringLiteral("absent/assistant.json"));
    // The retry makes the missing folder and returns no value for success or a message for
    // failure. It captures the path by copy because it runs later and on another thread.
    health.noteFailed(path, QStringLiteral("cannot write"), [path] {
        return QDir().mkpath(QFileInfo(path).absolutePath()) ? std::nullopt
                                                             : std::optional<QString>(QStringLiteral("still"));
    });
    ASSERT_TRUE(processEventsUntil([&] { return banner->isShowing(); }));
    const auto *title = banner->findChild<QLabel *>(QStringLiteral("storageBannerTitle"));
    EXPECT_TRUE(title->text().startsWith(QStringLiteral("Ondi can't save"))) << title->text().toStdString();
    auto *action = banner->findChild<QAbstractButton *>(QStringLiteral("storageBannerAction"));
    EXPECT_EQ(action->text(), QStringLiteral("Try again"));
    EXPECT_EQ(action->accessibleName(), QStringLiteral("Try saving again"));
    ASSERT_TRUE(processEventsUntil([&] { return banner->height() > 0; })); // laid out on the next turn
    EXPECT_EQ(view->sidebar()->y(), banner->y() + banner->height());

    // Noted while the failed write is still on show. The strip keeps the failure up until the
    // retry succeeds, and only then turns to the damaged file.
    health.noteDamaged({dir.filePath(QStringLiteral("schedule.json")), dir.filePath(QStringLiteral("schedule.json.d")),
                        QStringLiteral("your reminders"), 1});
    action->click(); // the try runs off the window's thread
    // Title and action are the same widgets throughout. Only their texts change, so the pointers
    // found earlier stay good.
    ASSERT_TRUE(processEventsUntil([&] { return title->text().startsWith(QStringLiteral("Ondi couldn't read")); }));
    EXPECT_EQ(action->text(), QStringLiteral("OK"));
    action->click();
    // Waits for the height as well, since the strip has to give its room back and not merely
    // become invisible.
    ASSERT_TRUE(processEventsUntil([&] { return !banner->isShowing() && banner->height() == 0; }));
}

// A link that no browser took is not lost in silence: the strip says so, shows it and copies it.
TEST(MainAppView, ALinkNoBrowserOpenedIsShownWithAWayToCopyIt)
{
    const struct
    {
        const char *opener;
        const QString &sentence;
    } rows[] = {
        {"/bin/false", LinkNotOpenedCopy::failed},              // the opener found no browser
        {"/nonexistent/xdg-open", LinkNotOpenedCopy::noOpener}, // nothing to open pages with
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.opener);
        // One opener for each row, installed before the view is built, so the view and the static
        // call below use the same one.
        ExternalOpener opener{QString::fromLatin1(row.opener)};
        SharedInstance<ExternalOpener>::ScopedOverride installed(&opener);
        RootRun run;
        ASSERT_TRUE(run.coordinator);
        auto view = run.show();
        LinkNotOpenedBanner *banner = view->linkNotOpenedBanner();
        EXPECT_FALSE(banner->isShowing());

        const QUrl link(QStringLiteral("https://example.com/docs/quarterly?page=2"));
        // Success here means only that the attempt was started. The failure becomes known later,
        // which is why the strip is awaited.
        ASSERT_TRUE(ExternalOpener::openWebLink(link));
        ASSERT_TRUE(processEventsUntil([&] { return banner->isShowing(); }));
        const auto *body = banner->findChild<QLabel *>(QStringLiteral("linkNotOpenedBody"));
        ASSERT_TRUE(body);
        EXPECT_EQ(body->text(), row.sentence);
        // The shown link leaves out the scheme to read more easily, while the copy checked below
        // must be the full address.
        EXPECT_EQ(banner->findChild<QLabel *>(QStringLiteral("linkNotOpenedLink"))->text(),
                  QStringLiteral("example.com/docs/quarterly?page=2"));
        ASSERT_TRUE(processEventsUntil([&] { return banner->height() > 0; }));

        // Cleared first, so a link left from the row before cannot satisfy the check.
        QGuiApplication::clipboard()->clear();
        auto *copy = banner->findChild<QAbstractButton *>(QStringLiteral("linkNotOpenedCopy"));
        ASSERT_TRUE(copy);
        EXPECT_EQ(copy->accessibleName(), LinkNotOpenedCopy::copyName);
        copy->click();
        EXPECT_EQ(QGuiApplication::clipboard()->text(), link.toString());
        // Copying also closes the strip, since the person now has what it was there to give.
        ASSERT_TRUE(processEventsUntil([&] { return !banner->isShowing() && banner->height() == 0; }));
    }
}

// The strip follows what the token store's keyring did, and Try again writes this run's tokens again.
TEST(MainAppView, TheKeyringStripFollowsTheKeyringAndTryAgainRemembersTheSignIn)
{
    RootRun run;
    ASSERT_TRUE(run.coordinator);
    run.f.env.keychain.setPersists(true);
    // Only writing fails. The store still keeps the token for this run, which is what the retry
    // later writes out.
    run.f.env.keychain.setWriteFailure(false, KeychainStatus::locked);
    auto view = run.show();
    KeyringBanner *strip = view->keyringBanner();
    run.f.env.store->save(QStringLiteral("refresh-2"), QStringLiteral("refresh_token"));
    // No events are pumped after the save, so the strip must follow the store's signal directly.
    ASSERT_TRUE(strip->isShowing());
    EXPECT_GT(strip->height(), 0);
    EXPECT_EQ(strip->y(), 0);

    // A status of 0 lifts the scripted failure, as unlocking the keyring would.
    run.f.env.keychain.setWriteFailure(false, 0);
    auto *tryAgain = strip->findChild<QAbstractButton *>(QStringLiteral("keyringTryAgain"));
    ASSERT_NE(tryAgain, nullptr);
    tryAgain->click();
    EXPECT_FALSE(strip->isShowing());
    // Looks in the keychain itself, not through the store, which would return the token from
    // memory even if it had never been written.
    EXPECT_EQ(run.f.env.keychain.peek(run.f.env.store->service(), QStringLiteral("refresh_token"), false),
              QByteArray("refresh-2"));
}

// In the window as built: from the sidebar's last control Tab reaches the conversation's header next,
// and after the thread and its composer comes back to the sidebar.
TEST(MainAppView, TabGoesFromTheSidebarToTheThreadsHeaderAndBackAfterTheComposer)
{
    RootRun run;
    ASSERT_TRUE(run.coordinator);
    QList<QPushButton *> sidebarButtons;
    // Replaces the real sidebar with two plain buttons, so the last control before the thread is
    // known. It must be set before show(), as the view asks for its sidebar while being built.
    run.slots.sidebar = [&sidebarButtons](AppCoordinator &, QWidget *parent) -> QWidget * {
        auto *sidebar = new QWidget(parent);
        auto *column = new QVBoxLayout(sidebar);
        for (const char *name : {"Chats", "Tasks"}) {
            sidebarButtons.append(new QPushButton(QLatin1String(name), sidebar));
            column->addWidget(sidebarButtons.last());
        }
        return sidebar;
    };
    auto view = run.show();
    ASSERT_TRUE(test::showActive(*view));
    auto *pane = view->findChild<ThreadPane *>();
    ASSERT_TRUE(pane);
    QCoreApplication::processEvents();
    // The first pass can queue work of its own, which the second one then handles before any key
    // is sent.
    QCoreApplication::processEvents();

    sidebarButtons.last()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(sidebarButtons.last(), Qt::Key_Tab);
    QCoreApplication::processEvents();
    QWidget *focus = QApplication::focusWidget();
    ASSERT_TRUE(focus);
    EXPECT_TRUE(pane->header()->isAncestorOf(focus)) << "after the sidebar: " << focus->metaObject()->className()
                                                     << " '" << focus->objectName().toStdString() << "'";

    bool passedComposer = false;
    // The limit of 100 steps ends the test with a failure if Tab is caught in a loop. Focus may
    // also become null, so that is checked before it is used.
    for (int i = 0; i < 100 && focus && !sidebarButtons.contains(focus); ++i) {
        // Once true it stays true. It is noted before the key press, so a composer that holds only
        // one stop is not missed.
        passedComposer = passedComposer || pane->composer()->isAncestorOf(focus);
        QTest::keyClick(focus, Qt::Key_Tab);
        QCoreApplication::processEvents();
        focus = QApplication::focusWidget();
        if (passedComposer && focus && !sidebarButtons.contains(focus)) {
            // After the composer, focus may move on inside it or leave the pane altogether. Going
            // back to another part of the thread would mean the order is wrong.
            EXPECT_TRUE(pane->composer()->isAncestorOf(focus) || !pane->isAncestorOf(focus))
                << "back in the thread after the composer: '" << focus->objectName().toStdString() << "'";
        }
    }
    // Without this, a Tab order that skipped the composer and returned straight to the sidebar
    // would pass.
    EXPECT_TRUE(passedComposer);
    EXPECT_TRUE(focus && sidebarButtons.contains(focus)) << "Tab never came back to the sidebar";
}

TEST(MainAppView, AnActivationProbesThePermissionsOnce)
{
    RootRun run;
    ASSERT_TRUE(run.coordinator);
    auto view = run.show();
    // Showing the first window may make the application active for real: that refresh runs first.
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    QCoreApplication::processEvents();
    const auto refreshes
        = [](const LogCapture &log) { return log.messages().filter(QStringLiteral("accessibility refresh")).size(); };
    // Capture starts only after the real activation has been dealt with, so its refresh is not
    // counted.
    LogCapture log("com.quillstead.perms");
    // Sends the signal by hand, as the application is already active and the desktop would not
    // report a change.
    Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationActive);
    ASSERT_TRUE(processEventsUntil([&] { return refreshes(log) > 0; }));
    // One more turn gives a second, unwanted refresh the chance to appear before the exact count
    // is checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(refreshes(log), 1);
}

} // namespace

namespace {

// Matches part of a label's text, so a word is found inside a longer sentence. Visibility is taken
// relative to the root, so labels on screens that are not current do not count.
bool showsText(const QWidget *root, const QString &text)
{
    for (const QLabel *label : root->findChildren<QLabel *>()) {
        if (label->isVisibleTo(root) && label->text().contains(text))
            return true;
    }
    return false;
}

TEST(MainAppView, TheFrontDoorGreetsBySignedInFirstName)
{
    CoordinatorFixture f;
    // The given name has spaces around it, and the token expires an hour ahead of the fixture's
    // clock so that it is accepted as current.
    f.env.store->save(makeJwt({{QStringLiteral("sub"), CoordinatorFixture::sub},
                               {QStringLiteral("given_name"), QStringLiteral(" Ada ")},
                               {QStringLiteral("exp"), f.env.nowSeconds() + 3600}}),
                      QStringLiteral("id_token"));
    f.env.store->save(QStringLiteral("refresh"), QStringLiteral("refresh_token"));
    // Must come before the coordinator is made and started, as an account that has not been
    // onboarded would not settle at idle.
    f.markOnboarded();
    AppCoordinator &coordinator = f.make();
    coordinator.start();
    ASSERT_TRUE(f.settleUntil([&] { return coordinator.phase().is(CoordinatorPhase::Case::idle); }));
    MainWindowSlots slots;
    MainAppView view(coordinator, slots);
    view.resize(1280, 860);
    view.show();
    // The greeting belongs to the assistant's thread, so that thread is chosen before looking for
    // the name.
    coordinator.chat().selectThread(ChatSession::assistantId);
    ASSERT_TRUE(processEventsUntil([&] { return showsText(&view, QStringLiteral("Ada")); }));
}

TEST(MainAppView, TheFrontDoorCountsTheHelpersThatRanForTheUser)
{
    CoordinatorFixture f;
    f.env.store->save(
        makeJwt({{QStringLiteral("sub"), CoordinatorFixture::sub}, {QStringLiteral("exp"), f.env.nowSeconds() + 3600}}),
        QStringLiteral("id_token"));
    f.env.store->save(QStringLiteral("refresh"), QStringLiteral("refresh_token"));
    f.markOnboarded();
    AppCoordinator &coordinator = f.make();
    coordinator.start();
    ASSERT_TRUE(f.settleUntil([&] { return coordinator.phase().is(CoordinatorPhase::Case::idle); }));
    test::ScopedTokenProvider tokens;
    LoopbackServer peer;
    // An hour before the fixture's clock and not the machine's, so the run counts as recent
    // whatever the real date is.
    const QString ranAt = f.env.clock.clock.now().addSecs(-3600).toString(Qt::ISODateWithMs);
    // Builds one job as the server would send it. The two jobs differ only in id and result: one
    // posted something, the other had nothing to report.
    const auto row = [&](const char *id, const char *result) {
        return QStringLiteral("{\"job_id\":\"%1\",\"name\":\"n\",\"cron_expr\":\"0 8 * * *\",\"timezone\":\"UTC\","
                              "\"prompt\":\"p\",\"enabled\":true,\"session_id\":\"s\",\"created_at\":\"c\","
                              "\"last_run_at\":\"%2\",\"last_run_result\":\"%3\"}")
            .arg(QLatin1String(id), ranAt, QLatin1String(result));
    };
    // Both jobs go in with a single arg() call. That replaces the two places in one step, so text
    // from the first job cannot be taken for a placeholder.
    const QString list = QStringLiteral("{\"jobs\":[%1,%2]}").arg(row("ran", "posted"), row("quiet", "nothing"));
    peer.enqueue("POST", "/v1/internal/cron-job", ScriptedResponse::json(200, list.toStdString()));
    CronJobsClient client(peer.url().toString());
    ScheduledStore scheduled(client);
    // Registered before the view is created, so the view finds this store and not another shared
    // one.
    SharedInstance<ScheduledStore>::ScopedOverride registered(&scheduled);
    MainWindowSlots slots;
    MainAppView view(coordinator, slots);
    view.resize(1280, 860);
    view.show();
    coordinator.chat().selectThread(ChatSession::assistantId);
    // Nothing has been fetched yet, so the phrase must be absent. This shows that it comes from
    // the refresh and is not fixed text.
    EXPECT_FALSE(showsText(&view, QStringLiteral("ran for you")));
    test::waitForTask(scheduled.refresh());
    // Both jobs were read, including the quiet one, so a reply that failed to parse is reported
    // here and not as a missing phrase below.
    ASSERT_EQ(scheduled.jobs().size(), 2);
    ASSERT_TRUE(processEventsUntil([&] { return showsText(&view, QStringLiteral("ran for you")); }));
}

} // namespace
