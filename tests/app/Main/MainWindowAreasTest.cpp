#include "app/Main/MainWindowAreas.h"
#include "app/Main/Reminders/RemindersView.h"
#include "app/Main/Tasks/TasksView.h"
#include "app/Main/Tour/MainTourController.h"
#include "app/Main/Tour/MainTourOverlay.h"
#include "tests/app/Coordinator/CoordinatorFixture.h"
#include "tests/app/Main/Team/InviteFixtures.h"
#include "tests/support/WidgetTexts.h"

#include <QDialog>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

using namespace quillstead;
using namespace quillstead::test;

namespace {

// A started coordinator whose account has seen the education sheet, a tour controller of its own,
// and the window built with the application's own areas.
class MainWindowAreas : public ::testing::Test
{
protected:
    // The started coordinator; null when it never got to idle.
    AppCoordinator *start()
    {
        coordinator = f.startIdle();
        f.defaults().set(QStringLiteral("Quillstead.education.dictationHotkeyShown"), true);
        return coordinator;
    }
    std::unique_ptr<MainAppView> show()
    {
        auto view = std::make_unique<MainAppView>(*coordinator, mainWindowAreas());
        view->resize(1280, 860);
        view->show();
        return view;
    }

    CoordinatorFixture f;
    AppCoordinator *coordinator = nullptr;
    MainTourController tour{nullptr, [](const QString &, const AnalyticsProperties &) {}};
    SharedInstance<MainTourController>::ScopedOverride installed{&tour};
};

// The window built with the application's own areas: a first-time viewer gets the tour over the
// whole content after the pause, in the assistant thread, and the invite sheet is the real one.
TEST_F(MainWindowAreas, TheTourShowsOverTheWindowAndTheInviteSheetIsReal)
{
    ASSERT_TRUE(start());
    auto view = show();
    coordinator->chat().selectThread(QStringLiteral("elsewhere"));
    f.env.clock.clock.advance(MainAppView::tourStartDelay);
    ASSERT_TRUE(processEventsUntil([&] { return tour.isRunning(); }));

    auto *overlay = view->findChild<MainTourOverlay *>();
    ASSERT_TRUE(overlay);
    EXPECT_TRUE(overlay->isVisible());
    EXPECT_EQ(overlay->geometry(), view->rect());
    EXPECT_EQ(coordinator->chat().currentThreadId(), ChatSession::assistantId);

    view->openInviteSheet();
    auto *sheet = view->findChild<QDialog *>(QStringLiteral("inviteSheetDialog"));
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->accessibleName(), QStringLiteral("Invite a friend"));
    sheet->close();
}

// Every label text of a widget, joined.
QString shownWords(const QWidget *widget)
{
    return labelTexts(*widget).join(u' ');
}

TEST_F(MainWindowAreas, TheTourNamesBothHotKeysAndFollowsTheirChanges)
{
    ASSERT_TRUE(start());
    auto view = show();
    f.env.clock.clock.advance(MainAppView::tourStartDelay);
    ASSERT_TRUE(processEventsUntil([&] { return tour.isRunning(); }));
    auto *overlay = view->findChild<MainTourOverlay *>();
    ASSERT_TRUE(overlay && overlay->card());
    const QString welcome = shownWords(overlay->card());
    EXPECT_TRUE(welcome.contains(QStringLiteral("Right Alt"))) << qPrintable(welcome);
    EXPECT_TRUE(welcome.contains(QStringLiteral("Right Super"))) << qPrintable(welcome);

    f.voice->onDictationKeyLabelChanged(QStringLiteral("F5"));
    EXPECT_EQ(coordinator->dictationKeyLabel(), QStringLiteral("F5"));
    ASSERT_TRUE(processEventsUntil([&] { return overlay->card() && shownWords(overlay->card()).contains(u"F5"); }));
    EXPECT_TRUE(shownWords(overlay->card()).contains(QStringLiteral("Right Alt")));
}

// The conversation header's "Invite team" opens the sheet of the kind the account's status names;
// signing out forgets it.
TEST_F(MainWindowAreas, TheHeadersInviteOpensTheSheetOfTheAccountsKind)
{
    InviteBackend backend; // before the coordinator: its team client reads the address once
    ASSERT_TRUE(start());
    ASSERT_TRUE(f.settleUntil([&] { return coordinator->inviteKind().has_value(); }));
    EXPECT_EQ(coordinator->inviteKind(), QStringLiteral("team"));

    auto view = show();
    auto *header = view->mainPane()
                       ->screen(ChatViewModel::AppView::thread)
                       ->findChild<QAbstractButton *>(QStringLiteral("inviteHeaderButton"));
    ASSERT_TRUE(header);
    EXPECT_TRUE(header->isVisibleTo(view.get()));
    header->click();
    auto *sheet = view->findChild<QDialog *>(QStringLiteral("inviteSheetDialog"));
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->accessibleName(), QStringLiteral("Invite your team"));
    sheet->close();

    view.reset();
    f.auth->signOut();
    ASSERT_TRUE(f.settleUntil([&] { return coordinator->phase().is(CoordinatorPhase::Case::onboarding); }));
    EXPECT_FALSE(coordinator->inviteKind());
}

} // namespace

// The reminders and tasks panes are made afresh each time they become active, so their filters start
// over; the one left behind is gone with the work it started.
TEST_F(MainWindowAreas, TheRemindersAndTasksPanesStartOverEachTime)
{
    ASSERT_TRUE(start());
    auto view = show();
    coordinator->chat().selectReminders();
    auto *reminders = view->findChild<RemindersView *>();
    ASSERT_TRUE(reminders);
    reminders->setFilter(RemindersFilter::done);
    coordinator->chat().selectTasks();
    ASSERT_TRUE(view->findChild<TasksView *>());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(view->findChild<RemindersView *>());
    coordinator->chat().selectReminders();
    ASSERT_TRUE(view->findChild<RemindersView *>());
    EXPECT_EQ(view->findChild<RemindersView *>()->filter(), RemindersFilter::today);
}
