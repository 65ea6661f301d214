/*
 * Drives the new reminder form through its widgets and setters and checks what it hands to its
 * create callback. The fixture records each call and leaves its answer open, so a test can look at
 * the form while the create is still running and then complete it with success or failure. After
 * an answer, settle() runs the event loop so the form can react before the next check. The manual
 * clock supplies the time for the default fire date, and recorded analytics show whether a
 * creation was reported.
 */
#include "app/Main/Reminders/NewReminderForm.h"

#include "core/Services/Async/Async.h"
#include "core/Services/Async/Completion.h"
#include "core/Services/Coding/DateTexts.h"
#include "tests/support/AccessibleNameAudit.h"
#include "tests/support/ManualClock.h"
#include "tests/support/RecordingAnalytics.h"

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

// Several passes are needed because handling one event can post another, as when a completed task
// resumes its waiter. The count is fixed, so this waits for no particular condition.
void settle()
{
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}

} // namespace

namespace {

class NewReminderFormTest : public ::testing::Test
{
protected:
    // The arguments of one create, exactly as the form passed them; no cron means a one-off
    // reminder.
    struct Call
    {
        QString title;
        QDateTime fireDate;
        std::optional<QString> cron;
        QString channel;
    };

    std::unique_ptr<NewReminderForm> make()
    {
        // Records the call first, then returns a task that stays suspended until the test
        // completes the matching entry in pending.
        auto create = [this](QString title, QDateTime fireDate, std::optional<QString> cron, QString channel) {
            calls.append({title, fireDate, cron, channel});
            return answer(&pending);
        };
        return std::make_unique<NewReminderForm>([this] { ++cancels; }, create);
    }
    // A static coroutine that takes the list as a parameter. Parameters are kept in the
    // coroutine's frame, while a lambda's captures are not, so the create lambda calls this and is
    // not a coroutine itself.
    static QCoro::Task<bool> answer(QList<Completion<bool>> *pending)
    {
        Completion<bool> done;
        // The list gets a copy and the original is awaited below; completing the copy wakes the
        // waiter, so the two share their state.
        pending->append(done);
        co_return co_await done.wait();
    }

    test::ScopedManualClock time;
    test::ScopedRecordingAnalytics analytics;
    QList<Call> calls;
    QList<Completion<bool>> pending;
    int cancels = 0;
};

} // namespace

TEST_F(NewReminderFormTest, FreshDefaultsAndTheBlankTitle)
{
    auto form = make();
    EXPECT_EQ(form->titleField()->text(), QString());
    // Compared within a minute either way, so a default rounded to the minute still passes.
    EXPECT_LE(qAbs(form->fireDate().secsTo(time.clock.now().addSecs(3600))), 60) << "one hour ahead";
    EXPECT_EQ(form->recurrence(), ReminderViewRules::Recurrence::none);
    EXPECT_EQ(form->channel(), Channel::appleReminders);
    EXPECT_TRUE(form->channelSegment(Channel::appleReminders)->isChecked());
    EXPECT_FALSE(form->caveatRow()->isHidden());
    EXPECT_FALSE(form->addButton()->isEnabled());
    // Spaces and a line break count as blank, so the button stays disabled.
    form->titleField()->setText(QStringLiteral("  \n "));
    EXPECT_FALSE(form->addButton()->isEnabled());
    // Calls submit directly, past the disabled button: the form must refuse a blank title by
    // itself.
    form->submit();
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_TRUE(test::everyInteractiveWidgetIsNamed(form.get()));
}

TEST_F(NewReminderFormTest, RemindersListChannelCreatesOneOffButReportsTheChoice)
{
    auto form = make();
    form->titleField()->setText(QStringLiteral("  Stretch  "));
    // The Reminders list channel is still selected by default. The form warns about the recurrence
    // and passes no cron, yet analytics report the "daily" that was chosen.
    form->setRecurrence(ReminderViewRules::Recurrence::daily);
    EXPECT_TRUE(form->caveatLabel()->text().startsWith(QStringLiteral("Recurring")));
    form->addButton()->click();
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0].title, QStringLiteral("Stretch"));
    EXPECT_EQ(calls[0].cron, std::nullopt);
    // The event is checked after this answer, because a creation is reported once it has
    // succeeded.
    pending.takeFirst().complete(true);
    settle();
    const auto events = analytics.sink->named(QStringLiteral("reminder_created"));
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(events[0].properties.value(QStringLiteral("recurrence")).toString(), QStringLiteral("daily"));
    EXPECT_EQ(events[0].properties.value(QStringLiteral("channel")).toString(), Channel::appleReminders);
}

TEST_F(NewReminderFormTest, CalendarPassesTheCronAndShowsNoCaveat)
{
    auto form = make();
    form->titleField()->setText(QStringLiteral("Stand-up"));
    form->channelSegment(Channel::calendar)->click();
    form->setRecurrence(ReminderViewRules::Recurrence::weekdays);
    EXPECT_TRUE(form->caveatRow()->isHidden());
    form->submit();
    ASSERT_EQ(calls.size(), 1);
    const QDateTime local = calls[0].fireDate.toTimeZone(QTimeZone::systemTimeZone());
    // The cron has the minute first, in local time and without zero padding: a fire time of 09:05
    // local gives "5 9 * * 1-5", Monday to Friday.
    EXPECT_EQ(calls[0].cron, QStringLiteral("%1 %2 * * 1-5").arg(local.time().minute()).arg(local.time().hour()));
    EXPECT_EQ(calls[0].channel, Channel::calendar);
    // Answered, so the create does not outlive the test (a later test waits for every detached task).
    pending.takeFirst().complete(true);
    settle();
}

TEST_F(NewReminderFormTest, AFailedCreateKeepsTheFormAndADoublePressMakesOne)
{
    auto form = make();
    form->titleField()->setText(QStringLiteral("Stretch"));
    form->addButton()->click();
    EXPECT_FALSE(form->addButton()->isEnabled()) << "disabled while the create runs";
    // The first create is still unanswered, so this second submit must add no call; the size below
    // stays 1.
    form->submit();
    EXPECT_EQ(calls.size(), 1);
    // A false answer is a failed create: the button comes back, the typed title stays and no event
    // is recorded.
    pending.takeFirst().complete(false);
    settle();
    EXPECT_TRUE(form->addButton()->isEnabled());
    EXPECT_EQ(form->titleField()->text(), QStringLiteral("Stretch"));
    EXPECT_TRUE(analytics.sink->named(QStringLiteral("reminder_created")).isEmpty());
    form->cancelButton()->click();
    EXPECT_EQ(cancels, 1);
}

// The "When" field shows its time as the cards write a date and time, in the C locale (which the cards
// read as US English) and in locales of another order.
TEST_F(NewReminderFormTest, TheWhenFieldWritesItsTimeAsTheCardsDo)
{
    const QLocale before;
    for (const QLocale &locale : {QLocale::c(), QLocale(QLocale::English, QLocale::UnitedKingdom),
                                  QLocale(QLocale::German, QLocale::Germany)}) {
        // Set before the form is made, so the field is built under the locale being tested.
        QLocale::setDefault(locale);
        auto form = make();
        const auto *when = form->findChild<QDateTimeEdit *>(QStringLiteral("newReminderWhen"));
        ASSERT_NE(when, nullptr);
        // The expected text comes from the shared formatter with the same locale and zone, so the
        // test needs no fixed string for each locale.
        EXPECT_EQ(when->text(), DateTexts::mediumDateTime(when->dateTime(), QLocale(), QTimeZone::systemTimeZone()))
            << qPrintable(locale.name());
    }
    QLocale::setDefault(before);
}
