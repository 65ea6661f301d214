/*
 * Tests the reminders screen together with a real store, over an in-memory notification center and
 * calendar. Reminders are put into the center as pending notifications, show() refreshes the store
 * and opens the view, and the tests then read chips, strip, list and form as a user would see
 * them. Creating and completing run the other way, from a form or row through the store to the
 * center's requests. Work finishes on the event loop, so checks come after settle() or a bounded
 * wait. The last test covers the separate list of scheduled notifications, which reads the center
 * directly.
 */
#include "app/Main/Reminders/RemindersView.h"

#include "app/Main/Design/AccentPillButton.h"
#include "app/Main/Design/GlyphButton.h"
#include "app/Main/Design/ScreenSectionHead.h"
#include "app/Main/Reminders/NewReminderForm.h"
#include "app/Main/Reminders/ReminderRow.h"
#include "app/Main/Reminders/ScheduledRemindersView.h"
#include "app/Services/LocalSources/EventKitService.h"
#include "app/Services/Reminders/RemindersStore.h"
#include "core/Actions/Appliers/LocalNotificationCenter.h"
#include "platform/Calendar/InMemoryCalendarStore.h"
#include "tests/support/AccessibleNameAudit.h"
#include "tests/support/ActiveWindow.h"
#include "tests/support/CutTexts.h"
#include "tests/support/ManualClock.h"
#include "tests/support/ScopedScreenMotion.h"
#include "tests/support/TempFixtures.h"
#include "tests/support/WaitForTask.h"
#include "ui/Announcer.h"
#include "ui/ScreenTitle.h"

#include <QApplication>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace quillstead;
using namespace quillstead::Reminders;

namespace {

// Runs a fixed number of event loop passes, so that a refresh or a rebuilt list, and the events
// these post in turn, are handled before the widgets are read.
void settle()
{
    for (int i = 0; i < 8; ++i)
        QApplication::processEvents();
}

// Keeps the order of the rows, so comparing the result checks the sorting as well as the content.
QStringList titles(const QList<ReminderRow *> &rows)
{
    QStringList out;
    for (ReminderRow *row : rows)
        out.append(row->reminder().title);
    return out;
}

class RemindersViewTest : public ::testing::Test
{
protected:
    // Builds the store on the fixture's own fakes and clock. Notifications are authorized from the
    // start; tests that need a refusal get it from refuseOneOff.
    RemindersViewTest()
    {
        center.status = LocalNotificationCenter::AuthorizationStatus::authorized;
        RemindersStore::Environment environment;
        environment.notifications = &center;
        environment.eventKit = &eventKit;
        environment.clock = &time.clock;
        environment.zone = QTimeZone::systemTimeZone();
        // One-off creates come back into the fixture, which counts them and decides their outcome.
        // The lambda only starts the static coroutine and passes the fixture as a parameter.
        environment.oneOff = [this](ReminderProposalPayload payload) { return schedule(this, std::move(payload)); };
        store = std::make_unique<RemindersStore>(std::move(environment));
    }

    // The reminder action's local path: a pending notification at the time, or a refusal.
    static QCoro::Task<ReminderProposalPayload> schedule(RemindersViewTest *self, ReminderProposalPayload payload)
    {
        // Counted before the refusal is decided, so a failed attempt counts too: one refusal and
        // one success leave 2.
        ++self->oneOffs;
        if (self->refuseOneOff) {
            payload.status = ProposalStatus::failed;
            // This text travels back in the payload and is what the screen's error line must show.
            payload.errorMessage = QStringLiteral("Notifications are off.");
            co_return payload;
        }
        // The counter also makes the identifier unique: the first attempt would be "reminder-1",
        // the second "reminder-2".
        self->addPending(QStringLiteral("reminder-%1").arg(self->oneOffs), payload.message,
                         QDateTime::fromString(payload.whenIso, Qt::ISODate));
        payload.status = ProposalStatus::applied;
        co_return payload;
    }

    // Adds a notification in the form the store reads back as a push reminder. Call it before
    // show() or a refresh, since it changes the center and not the store.
    void addPending(const QString &id, const QString &title, const QDateTime &fire)
    {
        LocalNotificationRequest request;
        request.identifier = id;
        // The notification's title is a fixed word; the reminder's own text goes into the body and
        // becomes the title of the row.
        request.title = QStringLiteral("Reminder");
        request.body = title;
        // The kind marks the request as a reminder. The last test adds a request without it, and
        // that one is left out of the scheduled list.
        request.userInfo = {{NotificationKeys::kind, NotificationKeys::kindReminder},
                            {NotificationKeys::channel, Channel::push},
                            {NotificationKeys::body, title}};
        request.trigger = fire;
        center.requests.append(request);
    }

    std::unique_ptr<RemindersView> show()
    {
        // The store is refreshed to the end before the view exists, so the first layout already
        // has the reminders added so far.
        test::waitForTask(store->refresh());
        RemindersView::Environment environment;
        environment.store = store.get();
        environment.ensureAccess = [this] { ++accessAsks; };
        auto view = std::make_unique<RemindersView>(environment);
        view->resize(900, 700);
        view->show();
        settle();
        return view;
    }

    int chipCount(RemindersView &view, RemindersFilter filter)
    {
        // A chip's text is a label, two spaces and a number, so "Today  2" gives 2. A text without
        // a number reads as 0.
        return view.chip(filter)->text().section(QStringLiteral("  "), 1).toInt();
    }

    test::ScopedTempDefaults defaults;
    test::ScopedManualClock time;
    InMemoryLocalNotificationCenter center;
    EventKitService eventKit{std::make_unique<InMemoryCalendarStore>()};
    // Declared after the clock, the center and the calendar service it points to, so it is
    // destroyed before them.
    std::unique_ptr<RemindersStore> store;
    int oneOffs = 0;
    bool refuseOneOff = false;
    int accessAsks = 0;
};

} // namespace

TEST_F(RemindersViewTest, ANewScreenWithNothingShowsTodaysEmptyState)
{
    auto view = show();
    EXPECT_EQ(view->filter(), RemindersFilter::today);
    EXPECT_TRUE(view->chip(RemindersFilter::today)->isChecked());
    for (RemindersFilter filter : ReminderViewRules::filters())
        EXPECT_EQ(chipCount(*view, filter), 0);
    // The subtitle and the eyebrow state the same two counts in the same order; the eyebrow puts
    // the screen's name in front.
    EXPECT_EQ(view->head()->subtitleLabel()->text(), QStringLiteral("0 due today \u00B7 0 active"));
    const auto *eyebrow = view->findChild<QLabel *>(QStringLiteral("remindersEyebrow"));
    ASSERT_NE(eyebrow, nullptr);
    EXPECT_EQ(eyebrow->text(), QStringLiteral("Reminders \u00B7 0 due today \u00B7 0 active")) << "the head's order";
    EXPECT_EQ(ScreenTitle::of(*view), QStringLiteral("Reminders")) << "said as the screen opens";
    const auto *empty = view->listArea()->findChild<QLabel *>(QStringLiteral("remindersEmptyText"));
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->text(), QStringLiteral("Nothing due today."));
    EXPECT_TRUE(view->needsAttentionStrip()->isHidden());
    EXPECT_EQ(accessAsks, 1) << "each showing asks for access and refreshes";
    EXPECT_TRUE(test::everyInteractiveWidgetIsNamed(view.get()));
}

// The column is as wide as the screen allows up to its limit, whether the window is short (the page
// scrolls) or tall: its texts are laid out at the width they were measured for.
TEST_F(RemindersViewTest, TheEmptyScreenShowsItsTextsWholeShortOrTall)
{
    auto view = show();
    // Covers short, roomy, wide and narrow windows. Each resize is followed by settle(), so the
    // texts are measured after the new layout.
    for (const QSize size : {QSize(900, 160), QSize(900, 700), QSize(1400, 300), QSize(520, 300)}) {
        view->resize(size);
        settle();
        EXPECT_EQ(test::cutTexts(*view), QStringList()) << size.width() << "×" << size.height();
    }
}

TEST_F(RemindersViewTest, OverdueRemindersStandInTheStripNotTheTodayList)
{
    const QDateTime now = time.clock.now();
    // One reminder for each place: past due, later today and tomorrow. Each filter below must pick
    // out its own share of these three.
    addPending(QStringLiteral("a"), QStringLiteral("Hour ago"), now.addSecs(-3600));
    addPending(QStringLiteral("b"), QStringLiteral("Later today"), now.addSecs(600));
    addPending(QStringLiteral("c"), QStringLiteral("Tomorrow"), now.addDays(1));
    auto view = show();
    ASSERT_FALSE(view->needsAttentionStrip()->isHidden());
    EXPECT_EQ(view->stripCount()->text(), QStringLiteral("1 overdue"));
    EXPECT_EQ(titles(view->stripRows()), QStringList{QStringLiteral("Hour ago")});
    EXPECT_EQ(titles(view->listRows()), QStringList{QStringLiteral("Later today")});
    // The chip says 2 while the list has one row, because the overdue reminder is due today as
    // well but is shown in the strip.
    EXPECT_EQ(chipCount(*view, RemindersFilter::today), 2) << "the chip counts before the strip takes its share";

    // Changing the filter rebuilds the list but not the strip, which stays in view under Upcoming.
    view->chip(RemindersFilter::upcoming)->click();
    EXPECT_EQ(titles(view->listRows()), QStringList{QStringLiteral("Tomorrow")});
    const auto *day = view->listArea()->findChild<QLabel *>(QStringLiteral("remindersDayLabel"));
    ASSERT_NE(day, nullptr);
    EXPECT_EQ(day->text(), QStringLiteral("Tomorrow"));
    EXPECT_FALSE(view->needsAttentionStrip()->isHidden());

    view->chip(RemindersFilter::all)->click();
    EXPECT_EQ(view->listRows().size(), 3) << "All keeps the overdue one in the list too";
    // Done is the filter that hides the strip, although the overdue reminder still exists.
    view->chip(RemindersFilter::done)->click();
    EXPECT_TRUE(view->needsAttentionStrip()->isHidden());
}

TEST_F(RemindersViewTest, TheComposerOpensFreshAndCancelCallsNothing)
{
    auto view = show();
    view->newReminderButton()->click();
    ASSERT_NE(view->form(), nullptr);
    EXPECT_TRUE(view->newReminderButton()->isHidden());
    NewReminderForm *first = view->form();
    // Typed text makes a replaced form noticeable: the second button must leave this form open,
    // and the form opened after cancelling must start empty.
    first->titleField()->setText(QStringLiteral("Typed before"));
    view->heroAddButton()->click();
    EXPECT_EQ(view->form(), first) << "the hero's button leaves an open form alone";
    first->cancelButton()->click();
    // The closed form is gone after the event loop has run, so the null check waits for it.
    settle();
    EXPECT_EQ(view->form(), nullptr);
    EXPECT_FALSE(view->newReminderButton()->isHidden());
    view->heroAddButton()->click();
    EXPECT_EQ(view->form()->titleField()->text(), QString());
    EXPECT_EQ(oneOffs, 0);
}

// The form opens under the list, out of sight: the focus goes into it and it is said; it closes with the
// focus going back to the button that opens it, not to the top of the window.
TEST_F(RemindersViewTest, TheFormTakesTheFocusAsItOpensAndGivesItBackAsItCloses)
{
    auto view = show();
    // Keyboard focus is given to widgets of an active window, so without this the focus checks
    // would say nothing.
    ASSERT_TRUE(test::showActive(*view));
    view->heroAddButton()->setFocus();
    view->heroAddButton()->click();
    ASSERT_NE(view->form(), nullptr);
    EXPECT_EQ(QApplication::focusWidget(), view->form()->titleField());
    // The announcer collects texts before it speaks, so the last announcement is read once the
    // gathering is over.
    ASSERT_TRUE(test::processEventsUntil([&] { return !view->announcer().isGathering(); }));
    EXPECT_EQ(view->announcer().lastAnnouncement(), QStringLiteral("New reminder"));

    view->form()->cancelButton()->click();
    settle();
    // The form was opened from the hero's button, yet the focus goes to the New reminder button,
    // which is visible again now that the form is closed.
    EXPECT_EQ(QApplication::focusWidget(), view->newReminderButton());
}

TEST_F(RemindersViewTest, ACreateClosesTheFormAndAFailureKeepsItWithTheStoresError)
{
    auto view = show();
    view->newReminderButton()->click();
    view->form()->titleField()->setText(QStringLiteral("Stretch"));
    view->form()->channelSegment(Channel::push)->click();
    // The first attempt is refused. The payload comes back as failed, and that must keep the form
    // open with its text and show the store's message.
    refuseOneOff = true;
    view->form()->addButton()->click();
    settle();
    ASSERT_NE(view->form(), nullptr);
    EXPECT_FALSE(view->errorLine()->isHidden());
    EXPECT_EQ(view->errorLine()->text(), QStringLiteral("Notifications are off."));

    refuseOneOff = false;
    // Pressed again with nothing retyped: the title and channel kept from the failed attempt are
    // enough for this create to succeed.
    view->form()->addButton()->click();
    EXPECT_TRUE(test::processEventsUntil([&] { return view->form() == nullptr; }, 2000));
    // One refused attempt and one applied; the list below still shows a single reminder, as the
    // refusal added no request.
    EXPECT_EQ(oneOffs, 2);
    EXPECT_EQ(view->errorLine()->text(), QStringLiteral("Notifications are off.")) << "the screen never clears it";
    view->chip(RemindersFilter::all)->click();
    EXPECT_EQ(titles(view->listRows()), QStringList{QStringLiteral("Stretch")});
}

TEST_F(RemindersViewTest, ARowsCompletionReachesTheStoreByItsId)
{
    addPending(QStringLiteral("a"), QStringLiteral("Later today"), time.clock.now().addSecs(600));
    auto view = show();
    ASSERT_EQ(view->listRows().size(), 1);
    view->listRows().first()->completeButton()->click();
    // Moves exactly to the end of the undo window, when the row reports its completion and the
    // store takes over.
    time.clock.advance(ReminderRow::undoWindow);
    // An empty center shows that the store found the right request through the row's id and
    // removed it.
    EXPECT_TRUE(test::processEventsUntil([&] { return center.requests.isEmpty(); }, 2000));
    view->chip(RemindersFilter::done)->click();
    EXPECT_EQ(titles(view->listRows()), QStringList{QStringLiteral("Later today")});
}

TEST_F(RemindersViewTest, RowsAnimateUnlessTheDesktopAsksForLessMotion)
{
    addPending(QStringLiteral("a"), QStringLiteral("Later today"), time.clock.now().addSecs(600));
    // Both passes use the same pending reminder, so the first must leave it untouched for the
    // second to find its one row.
    for (const bool reduced : {false, true}) {
        // Set before the view is shown, because the rows are built during show() and take their
        // animation setting then.
        test::ScopedScreenMotion motion(reduced);
        auto view = show();
        ASSERT_EQ(view->listRows().size(), 1);
        ReminderRow *row = view->listRows().first();
        row->completeButton()->click();
        EXPECT_EQ(row->completedLook()->isRunning(), !reduced) << "reduced " << reduced;
        row->chevronButton()->click();
        EXPECT_EQ(row->detailReveal()->isRunning(), !reduced) << "reduced " << reduced;
        row->completeButton()->click(); // undone: nothing reaches the store
    }
}

TEST_F(RemindersViewTest, AWeekdaysPushReminderBecomesFiveRequestsAndOneRow)
{
    auto view = show();
    view->newReminderButton()->click();
    NewReminderForm *form = view->form();
    form->titleField()->setText(QStringLiteral("Stretch"));
    // Tomorrow's date makes 07:30 lie in the future whatever hour the clock shows.
    const QDateTime local = time.clock.now().toLocalTime().addDays(1);
    form->whenPicker()->setDateTime(QDateTime(local.date(), QTime(7, 30), local.timeSpec()));
    form->setRecurrence(ReminderViewRules::Recurrence::weekdays);
    form->channelSegment(Channel::push)->click();
    form->addButton()->click();
    EXPECT_TRUE(test::processEventsUntil([&] { return view->form() == nullptr; }, 2000));
    // Each weekday from Monday to Friday has a repeating request of its own, which makes five.
    EXPECT_EQ(center.requests.size(), 5);
    EXPECT_EQ(oneOffs, 0) << "a repeating push reminder is a notification group, not a one-off";
    view->chip(RemindersFilter::all)->click();
    const QList<ReminderRow *> rows = view->listRows();
    // The store joins the five requests into one reminder again, so the list has one row and its
    // badge names the recurrence.
    ASSERT_EQ(rows.size(), 1);
    ASSERT_NE(rows.first()->typeBadge(), nullptr);
    EXPECT_EQ(rows.first()->typeBadge()->text(), QStringLiteral("Recurring Weekdays"));

    rows.first()->completeButton()->click();
    // The row stands for the whole group, so a single completion has to clear all five requests
    // from the center.
    time.clock.advance(ReminderRow::undoWindow);
    EXPECT_TRUE(test::processEventsUntil([&] { return center.requests.isEmpty(); }, 2000))
        << "completing removes every request of the group";
}

TEST_F(RemindersViewTest, TheScheduledListShowsWaitingReminderNotificationsOnly)
{
    // Built on the center alone, without the store. Nothing is loaded until the view is shown, so
    // progress is visible first.
    ScheduledRemindersView empty(&center);
    EXPECT_FALSE(empty.loaded());
    EXPECT_FALSE(empty.progress()->isHidden());
    empty.show();
    EXPECT_TRUE(test::processEventsUntil([&] { return empty.loaded(); }, 2000));
    EXPECT_TRUE(empty.progress()->isHidden());
    EXPECT_FALSE(empty.emptyText()->isHidden());

    // Added in the wrong order on purpose: "Later" comes first here but must be listed after
    // "Sooner".
    addPending(QStringLiteral("b"), QStringLiteral("Later"), time.clock.now().addDays(2));
    addPending(QStringLiteral("a"), QStringLiteral("Sooner"), time.clock.now().addDays(1));
    LocalNotificationRequest other;
    other.identifier = QStringLiteral("catchup-1");
    // Due in a minute, sooner than both reminders, so it would be the first item if it were not
    // filtered out.
    other.trigger = time.clock.now().addSecs(60);
    center.requests.append(other);
    // The view does not follow the center by itself here; the new requests are read through the
    // refresh button.
    empty.refreshButton()->click();
    EXPECT_TRUE(test::processEventsUntil([&] { return empty.items().size() == 2; }, 2000));
    EXPECT_EQ(empty.items().first().body, QStringLiteral("Sooner"));
    EXPECT_TRUE(empty.emptyText()->isHidden());
    EXPECT_EQ(empty.list()->findChildren<QLabel *>(QStringLiteral("scheduledReminderChannel")).first()->text(),
              QStringLiteral("Notification"));
    EXPECT_TRUE(test::everyInteractiveWidgetIsNamed(&empty));
}
