/*
 * Tests one reminder row by itself: its looks, its completion with an undo window, its menus, its
 * time editor and its two animations. The fixture builds a row whose callbacks only count or store
 * what they are told, so a test compares those records with what it clicked. Completion depends on
 * the manual clock, which must be advanced and then followed by settle() before the count is read.
 * Animations are moved by setting their current time, so no test waits in real time.
 */
#include "app/Main/Reminders/ReminderRow.h"

#include "app/Main/Design/GlyphButton.h"
#include "app/Main/Design/ScreenMotion.h"
#include "core/Services/Async/Async.h"
#include "tests/support/AccessibleNameAudit.h"
#include "tests/support/ManualClock.h"
#include "tests/support/RecordingAnalytics.h"
#include "tests/support/ScopedTransitions.h"
#include "ui/DesignTokens.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QGraphicsEffect>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTimeZone>
#include <QVariantAnimation>
#include <gtest/gtest.h>

using namespace quillstead;
using namespace quillstead::Reminders;

namespace {

// Lets work that became due when the clock was advanced, and events posted by that work, run
// before the next check. The number of passes is fixed.
void settle()
{
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}

// The smallest reminder a row needs, on the push channel. Fields not set here, such as kind and
// sources, keep their defaults, and tests fill them in where they matter; an empty fire date
// stands for a reminder without a time.
Reminder reminder(std::optional<QDateTime> fire, Status status = Status::active)
{
    Reminder r;
    r.id = QStringLiteral("r1");
    r.title = QStringLiteral("Stretch");
    r.fireDate = fire;
    r.status = status;
    r.channel = Channel::push;
    return r;
}

// Searches depth first, so an entry is found in a submenu too, and the first match in menu order
// wins. Returns null when no entry has the text.
QAction *action(QMenu *menu, const QString &text)
{
    for (QAction *a : menu->actions()) {
        // The entry's own text is compared before its submenu is entered, so an entry that opens a
        // submenu can be found by name as well.
        if (a->text() == text)
            return a;
        if (a->menu())
            if (QAction *inner = action(a->menu(), text))
                return inner;
    }
    return nullptr;
}

// Holds what the rows report. The row changes nothing here but these records, so an untouched
// counter proves that a callback did not run.
class ReminderRowTest : public ::testing::Test
{
protected:
    // Animation is off unless a test asks for it, so looks can be read right after a click.
    std::unique_ptr<ReminderRow> make(Reminder r, bool animate = false)
    {
        ReminderRow::Callbacks callbacks;
        callbacks.onComplete = [this] { ++completions; };
        callbacks.onSnooze = [this](qint64 seconds) { snoozes.append(seconds); };
        callbacks.onEditTime = [this](QDateTime date) { editedTimes.append(date); };
        callbacks.onEditChannel = [this](QString channel) { channels.append(channel); };
        callbacks.onDelete = [this] { ++deletes; };
        return std::make_unique<ReminderRow>(std::move(r), std::move(callbacks), nullptr, animate);
    }

    test::ScopedManualClock time;
    int completions = 0;
    int deletes = 0;
    QList<qint64> snoozes;
    QList<QDateTime> editedTimes;
    QStringList channels;
};

} // namespace

TEST_F(ReminderRowTest, CompletionWaitsOutTheUndoWindow)
{
    auto row = make(reminder(time.clock.now().addSecs(3600)));
    row->completeButton()->click();
    EXPECT_TRUE(row->pendingComplete());
    EXPECT_TRUE(row->showsCompleted());
    EXPECT_EQ(row->completeButton()->toolTip(), QStringLiteral("Undo"));
    // The window is 3000 ms and its edge is tested from both sides: at 2999 ms nothing has been
    // reported, and one more millisecond reports the completion once.
    time.clock.advance(std::chrono::milliseconds(2999));
    settle();
    EXPECT_EQ(completions, 0);
    time.clock.advance(std::chrono::milliseconds(1));
    settle();
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(row->pendingComplete());
}

TEST_F(ReminderRowTest, ASecondClickOrTheRowsEndDropsTheCompletion)
{
    auto row = make(reminder(time.clock.now().addSecs(3600)));
    row->completeButton()->click();
    // The second click falls inside the undo window, so it takes the completion back, and no time
    // passing later may report it.
    row->completeButton()->click();
    EXPECT_FALSE(row->pendingComplete());
    EXPECT_FALSE(row->showsCompleted());
    EXPECT_EQ(row->completeButton()->toolTip(), QStringLiteral("Mark complete"));
    time.clock.advance(std::chrono::seconds(5));
    settle();
    EXPECT_EQ(completions, 0);

    // Now the row is destroyed with a completion pending. The clock then passes the window, and
    // the callback must not run for a row that is gone.
    row->completeButton()->click();
    row.reset();
    time.clock.advance(std::chrono::seconds(5));
    settle();
    EXPECT_EQ(completions, 0);
}

// Drives a change to its end the way the event loop would, and says whether one ran.
bool finish(MotionValue *motion, int expectedMs, const char *name)
{
    // Not running means the value was set at once. False is an expected answer here: callers
    // compare it with whether the case should move.
    if (!motion->isRunning())
        return false;
    EXPECT_EQ(motion->animation()->duration(), expectedMs) << name;
    EXPECT_EQ(motion->animation()->easingCurve(), Transitions::easeInOut()) << name;
    // Jumping to the full duration applies the end value and stops the animation, so no real time
    // has to pass.
    motion->animation()->setCurrentTime(expectedMs);
    EXPECT_FALSE(motion->isRunning()) << name;
    return true;
}

// Runs one script over three cases: complete, undo, unfold, fold. The end state must be the same
// in each; what differs is whether an animation ran on the way, which needs both the animate flag
// and a row on screen.
TEST_F(ReminderRowTest, TheCompletedLookAndTheDetailMoveOnlyWhenAnimated)
{
    const struct
    {
        const char *name;
        bool animate;
        bool shown;
        bool moves;
    } cases[] = {
        {"animated and on screen", true, true, true},
        {"not animated (reduced motion)", false, true, false},
        {"animated but not on screen", true, false, false},
    };
    for (const auto &c : cases) {
        auto row = make(reminder(time.clock.now().addSecs(3600)), c.animate);
        // Being asked to animate is not enough: a hidden row must jump straight to its end values.
        row->setVisible(c.shown);
        EXPECT_EQ(row->completedLook()->value(), 0) << c.name;

        row->completeButton()->click();
        // The target is 1 at once even where the value still has to travel, so it can be read
        // before the animation is finished.
        EXPECT_EQ(row->completedLook()->target(), 1) << c.name;
        EXPECT_EQ(finish(row->completedLook(), ReminderRow::completedMs, c.name), c.moves) << c.name;
        EXPECT_EQ(row->completedLook()->value(), 1) << c.name;
        EXPECT_TRUE(row->titleLabel()->font().strikeOut()) << c.name;
        EXPECT_EQ(row->titleLabel()->palette().color(QPalette::WindowText).rgb(), AppColor::muted().rgb()) << c.name;
        EXPECT_EQ(row->completeButton()->look().fill.rgba(), AppColor::muted2().rgba()) << c.name;

        // Undone half-way: back from where it is, to the open look.
        row->completeButton()->click();
        // Stops in the middle of the way back from 1 to 0, and only where an animation exists to
        // be moved. The finish below still expects the full duration.
        if (c.moves)
            row->completedLook()->animation()->setCurrentTime(ReminderRow::completedMs / 2);
        EXPECT_EQ(finish(row->completedLook(), ReminderRow::completedMs, c.name), c.moves) << c.name;
        EXPECT_EQ(row->completedLook()->value(), 0) << c.name;
        EXPECT_FALSE(row->titleLabel()->font().strikeOut()) << c.name;
        EXPECT_EQ(row->titleLabel()->palette().color(QPalette::WindowText).rgb(), AppColor::fg().rgb()) << c.name;

        // The detail's visibility is asked relative to the row, so the answer also holds in the
        // case where the row itself is hidden.
        row->chevronButton()->click();
        EXPECT_TRUE(row->detail()->isVisibleTo(row.get())) << c.name << ": in at once, then fades and unfolds";
        EXPECT_EQ(finish(row->detailReveal(), ReminderRow::detailMs, c.name), c.moves) << c.name;
        EXPECT_EQ(row->detail()->graphicsEffect(), nullptr) << c.name << ": opaque, no effect left";
        // The height is limited while the detail unfolds. The limit must be lifted at the end, or
        // later content would be cut off.
        EXPECT_EQ(row->detail()->maximumHeight(), QWIDGETSIZE_MAX) << c.name;

        row->chevronButton()->click();
        EXPECT_FALSE(row->expanded()) << c.name;
        // While folding, an animated detail has to stay visible until its fade ends; without
        // animation it is hidden by the click itself. So visibility equals the moves column here.
        EXPECT_EQ(row->detail()->isVisibleTo(row.get()), c.moves) << c.name << ": out only once faded";
        EXPECT_EQ(finish(row->detailReveal(), ReminderRow::detailMs, c.name), c.moves) << c.name;
        EXPECT_FALSE(row->detail()->isVisibleTo(row.get())) << c.name;
        EXPECT_EQ(row->detail()->maximumHeight(), QWIDGETSIZE_MAX) << c.name;
    }
}

// Motion plays when transitions are on and the desktop does not ask for less. Either one alone is
// enough to stop it, as the last two cases show.
TEST(ScreenMotion, PlaysOnlyWithTransitionsAndNoReducedMotion)
{
    const struct
    {
        const char *name;
        bool transitions;
        bool reduced;
        bool plays;
    } cases[] = {
        {"both allow", true, false, true},
        {"the desktop asks for less motion", true, true, false},
        {"transitions off", false, false, false},
    };
    for (const auto &c : cases) {
        test::ScopedTransitions transitions(c.transitions);
        // The motion setting is read through a callback, so the test supplies the answer and does
        // not depend on the desktop it runs on.
        ScreenMotion motion{[reduced = c.reduced] { return reduced; }};
        // Replaces the shared instance for this pass. It is declared after the motion it points
        // to, so it is removed before that object is destroyed.
        SharedInstance<ScreenMotion>::ScopedOverride installed(&motion);
        EXPECT_EQ(ScreenMotion::plays(), c.plays) << c.name;
    }
}

TEST_F(ReminderRowTest, CompletedAndOverdueLooks)
{
    // The fire time is a minute past, which would make an open reminder overdue; the completed
    // status must win over it.
    auto done = make(reminder(time.clock.now().addSecs(-60), Status::completed));
    done->completeButton()->click();
    EXPECT_FALSE(done->pendingComplete()) << "a completed reminder ignores the circle";
    EXPECT_FALSE(done->isOverdue());
    EXPECT_TRUE(done->titleLabel()->font().strikeOut());
    EXPECT_EQ(done->completeButton()->toolTip(), QStringLiteral("Mark complete"));
    // The border stays the plain hairline, although the time has passed.
    EXPECT_EQ(done->borderColour(), AppColor::hairline());
    // Nothing is left to put off: a done reminder offers no Snooze, an open one does.
    auto *doneSnooze = done->findChild<QWidget *>(QStringLiteral("reminderSnooze"));
    ASSERT_TRUE(doneSnooze);
    EXPECT_FALSE(doneSnooze->isVisibleTo(done.get()));

    // Same fire time as above but still active, so the difference between the two rows comes from
    // the status alone.
    auto late = make(reminder(time.clock.now().addSecs(-60)));
    EXPECT_TRUE(late->isOverdue());
    const QColor wait = AppColor::badgeWaitFg();
    // Compared by rgb(), which leaves out alpha, so the border may use the colour at another
    // opacity.
    EXPECT_EQ(late->borderColour().rgb(), wait.rgb());
    EXPECT_EQ(late->timeLabel()->palette().color(QPalette::WindowText), wait);
    EXPECT_TRUE(late->findChild<QWidget *>(QStringLiteral("reminderSnooze"))->isVisibleTo(late.get()));
    // Overdue follows the stored status, which a pending completion has not changed yet, so the
    // row looks completed and overdue at once.
    late->completeButton()->click();
    EXPECT_TRUE(late->isOverdue()) << "a pending completion keeps the overdue border";
    EXPECT_TRUE(late->showsCompleted());
}

TEST_F(ReminderRowTest, BadgesPillsAndDetail)
{
    Reminder recurring = reminder(time.clock.now().addSecs(3600));
    recurring.kind = Kind::recurring;
    recurring.recurrence = QStringLiteral("Weekdays");
    recurring.status = Status::snoozed;
    // Two sources give a pill with the count. The detail names them in order, "push" as
    // Notification and "apple" as Reminders list, joined by a middle dot.
    recurring.sources = {QStringLiteral("push"), QStringLiteral("apple")};
    auto row = make(recurring);
    ASSERT_NE(row->typeBadge(), nullptr);
    EXPECT_EQ(row->typeBadge()->text(), QStringLiteral("Recurring Weekdays"));
    ASSERT_NE(row->statusPill(), nullptr);
    EXPECT_EQ(row->statusPill()->text(), QStringLiteral("Snoozed"));
    ASSERT_NE(row->sourcesPill(), nullptr);
    EXPECT_EQ(row->sourcesPill()->text(), QStringLiteral("2 sources"));
    EXPECT_FALSE(row->detail()->isVisibleTo(row.get()));
    row->chevronButton()->click();
    EXPECT_TRUE(row->detail()->isVisibleTo(row.get()));
    EXPECT_EQ(row->detail()->findChild<QLabel *>(QStringLiteral("reminderSources"))->text(),
              QStringLiteral("Notification \u00B7 Reminders list"));

    // The opposite case: one-off, no fire time and a single source. Type badge, sources pill and
    // time label are not hidden but absent, so their accessors return null.
    Reminder quick = reminder(std::nullopt, Status::escalated);
    quick.sources = {QStringLiteral("apple")};
    auto plain = make(quick);
    EXPECT_EQ(plain->typeBadge(), nullptr);
    EXPECT_EQ(plain->sourcesPill(), nullptr);
    EXPECT_EQ(plain->statusPill()->text(), QStringLiteral("Escalated"));
    EXPECT_EQ(plain->timeLabel(), nullptr) << "no fire time, no time in the meta line";
    // One source is too few for the pill, but the detail still lists it.
    EXPECT_NE(plain->detail()->findChild<QLabel *>(QStringLiteral("reminderSources")), nullptr);
    EXPECT_TRUE(
        plain->detail()->findChild<QLabel *>(QStringLiteral("recipeType"))->text().contains(QStringLiteral("One-off")));
    // Without a fire time the "when" line shows an em dash in place of a date.
    EXPECT_TRUE(
        plain->detail()->findChild<QLabel *>(QStringLiteral("recipeWhen"))->text().contains(QStringLiteral("\u2014")));
    EXPECT_TRUE(test::everyInteractiveWidgetIsNamed(plain.get()));
}

TEST_F(ReminderRowTest, MenusReportFixedSecondsChannelsAndDelete)
{
    auto row = make(reminder(time.clock.now().addSecs(3600)));
    // Snoozes are plain lengths of time: 3600 is one hour, 86400 is 24 hours and 604800 is seven
    // times that. "Tomorrow" therefore means 24 hours on, not a set hour of the next day.
    action(row->snoozeMenu(), QStringLiteral("1 hour"))->trigger();
    action(row->snoozeMenu(), QStringLiteral("Tomorrow"))->trigger();
    action(row->snoozeMenu(), QStringLiteral("Next week"))->trigger();
    EXPECT_EQ(snoozes, (QList<qint64>{3600, 86400, 604800}));
    // The row is already on push, and choosing it again is still reported; the row does not filter
    // out an unchanged channel.
    action(row->rowMenu(), QStringLiteral("Push notification"))->trigger();
    action(row->rowMenu(), QStringLiteral("Calendar event"))->trigger();
    EXPECT_EQ(channels, (QStringList{QStringLiteral("push"), QStringLiteral("calendar")}))
        << "the current channel still reports";
    action(row->rowMenu(), QStringLiteral("Delete"))->trigger();
    EXPECT_EQ(deletes, 1);
}

TEST_F(ReminderRowTest, EditTimeOpensOnTheFireTimeAndSavesIt)
{
    const QDateTime inTwoDays = time.clock.now().addDays(2);
    auto row = make(reminder(inTwoDays));
    row->beginEditTime();
    ASSERT_NE(row->timePicker(), nullptr);
    // The picker may hold the time in another zone, so it is converted to UTC before the
    // comparison.
    EXPECT_EQ(row->timePicker()->dateTime().toUTC(), inTwoDays);
    // Saving untouched reports the original time unchanged and closes the editor.
    row->saveEditTime();
    EXPECT_FALSE(row->editingTime());
    EXPECT_EQ(editedTimes, QList<QDateTime>{inTwoDays});

    // Opened a second time and cancelled: the list keeps the one entry from the save.
    row->beginEditTime();
    row->cancelEditTime();
    EXPECT_EQ(editedTimes.size(), 1);
}
