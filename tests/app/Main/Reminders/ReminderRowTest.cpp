#include "app/Main/Reminders/ReminderRow.h"

#include "app/Main/Design/GlyphButton.h"
#include "core/Services/Async/Async.h"
#include "tests/support/AccessibleNameAudit.h"
#include "tests/support/ManualClock.h"
#include "tests/support/RecordingAnalytics.h"
#include "ui/DesignTokens.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTimeZone>
#include <gtest/gtest.h>

using namespace quillstead;
using namespace quillstead::Reminders;

namespace {

void settle()
{
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}

QDateTime at(const char *text)
{
    return QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate).toUTC();
}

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

QAction *action(QMenu *menu, const QString &text)
{
    for (QAction *a : menu->actions()) {
        if (a->text() == text)
            return a;
        if (a->menu())
            if (QAction *inner = action(a->menu(), text))
                return inner;
    }
    return nullptr;
}

class ReminderRowTest : public ::testing::Test
{
protected:
    std::unique_ptr<ReminderRow> make(Reminder r)
    {
        ReminderRow::Callbacks callbacks;
        callbacks.onComplete = [this] { ++completions; };
        callbacks.onSnooze = [this](qint64 seconds) { snoozes.append(seconds); };
        callbacks.onEditTime = [this](QDateTime date) { editedTimes.append(date); };
        callbacks.onEditChannel = [this](QString channel) { channels.append(channel); };
        callbacks.onDelete = [this] { ++deletes; };
        return std::make_unique<ReminderRow>(std::move(r), std::move(callbacks));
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
    row->completeButton()->click();
    EXPECT_FALSE(row->pendingComplete());
    EXPECT_FALSE(row->showsCompleted());
    EXPECT_EQ(row->completeButton()->toolTip(), QStringLiteral("Mark complete"));
    time.clock.advance(std::chrono::seconds(5));
    settle();
    EXPECT_EQ(completions, 0);

    row->completeButton()->click();
    row.reset();
    time.clock.advance(std::chrono::seconds(5));
    settle();
    EXPECT_EQ(completions, 0);
}

TEST_F(ReminderRowTest, CompletedAndOverdueLooks)
{
    auto done = make(reminder(time.clock.now().addSecs(-60), Status::completed));
    done->completeButton()->click();
    EXPECT_FALSE(done->pendingComplete()) << "a completed reminder ignores the circle";
    EXPECT_FALSE(done->isOverdue());
    EXPECT_TRUE(done->titleLabel()->font().strikeOut());
    EXPECT_EQ(done->completeButton()->toolTip(), QStringLiteral("Mark complete"));
    EXPECT_EQ(done->borderColour(), AppColor::hairline());

    auto late = make(reminder(time.clock.now().addSecs(-60)));
    EXPECT_TRUE(late->isOverdue());
    const QColor wait = AppColor::badgeWaitFg();
    EXPECT_EQ(late->borderColour().rgb(), wait.rgb());
    EXPECT_EQ(late->timeLabel()->palette().color(QPalette::WindowText), wait);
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
              QStringLiteral("push \u00B7 apple"));

    Reminder quick = reminder(std::nullopt, Status::escalated);
    quick.sources = {QStringLiteral("apple")};
    auto plain = make(quick);
    EXPECT_EQ(plain->typeBadge(), nullptr);
    EXPECT_EQ(plain->sourcesPill(), nullptr);
    EXPECT_EQ(plain->statusPill()->text(), QStringLiteral("Escalated"));
    EXPECT_EQ(plain->timeLabel(), nullptr) << "no fire time, no time in the meta line";
    EXPECT_NE(plain->detail()->findChild<QLabel *>(QStringLiteral("reminderSources")), nullptr);
    EXPECT_TRUE(
        plain->detail()->findChild<QLabel *>(QStringLiteral("recipeType"))->text().contains(QStringLiteral("One-off")));
    EXPECT_TRUE(
        plain->detail()->findChild<QLabel *>(QStringLiteral("recipeWhen"))->text().contains(QStringLiteral("\u2014")));
    EXPECT_TRUE(test::everyInteractiveWidgetIsNamed(plain.get()));
}

TEST_F(ReminderRowTest, MenusReportFixedSecondsChannelsAndDelete)
{
    auto row = make(reminder(time.clock.now().addSecs(3600)));
    action(row->snoozeMenu(), QStringLiteral("1 hour"))->trigger();
    action(row->snoozeMenu(), QStringLiteral("Tomorrow"))->trigger();
    action(row->snoozeMenu(), QStringLiteral("Next week"))->trigger();
    EXPECT_EQ(snoozes, (QList<qint64>{3600, 86400, 604800}));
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
    EXPECT_EQ(row->timePicker()->dateTime().toUTC(), inTwoDays);
    row->saveEditTime();
    EXPECT_FALSE(row->editingTime());
    EXPECT_EQ(editedTimes, QList<QDateTime>{inTwoDays});

    row->beginEditTime();
    row->cancelEditTime();
    EXPECT_EQ(editedTimes.size(), 1);
}
