// The reminders and tasks views: the reminder row, the new-reminder form, the list of reminders
// waiting as notifications, the task card and both screens with nothing in them, in their states.
#include "tools/gallery/GalleryRegistry.h"

#include "app/Main/Reminders/NewReminderForm.h"
#include "app/Main/Reminders/ReminderRow.h"
#include "app/Main/Reminders/RemindersView.h"
#include "app/Main/Reminders/ScheduledRemindersView.h"
#include "app/Main/Tasks/TaskCard.h"
#include "app/Main/Tasks/TasksView.h"
#include "core/Actions/Appliers/LocalNotificationCenter.h"
#include "core/Services/Async/Clock.h"
#include "core/Services/Tasks/ExternalTasksLoad.h"

#include <QLineEdit>
#include <QTimeZone>

namespace quillstead::gallery {

namespace {

using namespace Reminders;

// The title doubles as the id, so reminders that must be told apart need different titles. Callers
// change further fields, such as kind and recurrence, on the returned value.
Reminder reminder(const QString &title, std::optional<QDateTime> fire, Status status = Status::active)
{
    Reminder r;
    r.id = title;
    r.title = title;
    r.fireDate = fire;
    r.status = status;
    r.channel = Channel::push;
    return r;
}

// Stands in for the form's create step. It finishes with false without suspending, so submitting a
// gallery form creates nothing. The parameters are unnamed because none is read.
QCoro::Task<bool> neverCreated(QString, QDateTime, std::optional<QString>, QString)
{
    co_return false;
}

// Builds a chat task whose ask is also its id. External tasks start from here as well, with an
// empty ask, and then overwrite both id and ask from the external task; the recipient, channel and
// lane set here remain.
TaskCard::Inputs taskInputs(const QString &ask, std::optional<QDateTime> due)
{
    TaskCard::Inputs inputs;
    inputs.item.id = ask;
    inputs.item.ask = ask;
    inputs.item.recipient = QStringLiteral("Priya");
    inputs.item.channel = ThreadChannel::slack;
    inputs.item.lane = TaskLane::waiting;
    inputs.item.dueAt = due;
    // The time context is read when the card is built, while the due dates passed in are offsets
    // from the moment the entries were registered.
    inputs.time = TaskCalendar::context(Clock::shared().now(), QTimeZone::systemTimeZone());
    return inputs;
}

// Everything but the priority is fixed, the task id included, so all cards made from this describe
// the same task.
ExternalTask linearTask(qint64 priority)
{
    ExternalTask task;
    task.provider = QStringLiteral("linear");
    task.taskId = QStringLiteral("42");
    task.title = QStringLiteral("Fix the sign-in redirect on the staging host");
    task.url = QStringLiteral("https://linear.app/acme/issue/ENG-42");
    task.key = QStringLiteral("ENG-42");
    task.state = QStringLiteral("In Progress");
    task.priority = priority;
    task.context
        = ExternalTask::Context{QStringLiteral("Q3 reliability"), QStringLiteral("https://linear.app/acme/project/q3")};
    task.workspace = QStringLiteral("Acme");
    return task;
}

// A Linear task back on the list after marking it done ended in `outcome`.
TaskCard::Inputs failedLinearInputs(ExternalTaskCompleteOutcome outcome)
{
    // Order matters below: the external task must be in place before its id and title are read,
    // and the provider name before it is dereferenced for the failure text.
    TaskCard::Inputs inputs = taskInputs(QString(), std::nullopt);
    inputs.item.external = linearTask(0);
    inputs.item.id = inputs.item.external->id();
    inputs.item.ask = inputs.item.external->title;
    inputs.providerName = QStringLiteral("Linear");
    inputs.errorMessage = ExternalTaskCompletion::failureCopy(outcome, *inputs.providerName);
    return inputs;
}

} // namespace

void registerRemindersViews(GalleryRegistry &registry)
{
    // Read once and copied into the factories, so the rows are offsets from a single instant: 5400
    // seconds is an hour and a half ahead, -3600 an hour ago.
    const QDateTime now = Clock::shared().now();
    registry.add(QStringLiteral("reminder-row"), QStringLiteral("one-off"), 620, [now] {
        return framed(new ReminderRow(reminder(QStringLiteral("Call the dentist"), now.addSecs(5400)), {}));
    });
    // The status stays active, the default; only the fire date in the past makes this one overdue.
    registry.add(QStringLiteral("reminder-row"), QStringLiteral("overdue"), 620, [now] {
        return framed(new ReminderRow(reminder(QStringLiteral("Pay rent"), now.addSecs(-3600)), {}));
    });
    registry.add(QStringLiteral("reminder-row"), QStringLiteral("recurring-snoozed-expanded"), 620, [now] {
        Reminder r = reminder(QStringLiteral("Stretch"), now.addDays(1), Status::snoozed);
        r.kind = Kind::recurring;
        r.recurrence = QStringLiteral("Weekdays");
        r.sources = {QStringLiteral("push"), QStringLiteral("apple")};
        auto *row = new ReminderRow(r, {});
        // The row is toggled once after it is built, since the expanded look is reached through
        // the widget and not through the reminder's data.
        row->toggleExpanded();
        return framed(row);
    });
    registry.add(QStringLiteral("reminder-row"), QStringLiteral("completed"), 620, [now] {
        return framed(
            new ReminderRow(reminder(QStringLiteral("Water the plants"), now.addDays(-1), Status::completed), {}));
    });
    registry.add(QStringLiteral("new-reminder-form"), QStringLiteral("fresh"), 620,
                 [] { return framed(new NewReminderForm({}, neverCreated)); });
    registry.add(QStringLiteral("new-reminder-form"), QStringLiteral("push-weekdays"), 620, [] {
        auto *form = new NewReminderForm({}, neverCreated);
        // The form takes no starting values here, so the filled-in look is reached by setting the
        // title, channel and recurrence on the finished widget.
        form->titleField()->setText(QStringLiteral("Stretch"));
        form->setChannel(Channel::push);
        form->setRecurrence(ReminderViewRules::Recurrence::weekdays);
        return framed(form);
    });
    // The screen is handed over as it is, without the frame that the single rows and forms get.
    registry.add(QStringLiteral("reminders-screen"), QStringLiteral("empty"), 900,
                 [] { return std::unique_ptr<QWidget>(new RemindersView({})); });
    registry.add(QStringLiteral("scheduled-reminders"), QStringLiteral("empty"), 560, [] {
        // Static because the view is given a pointer to it and outlives this factory call; a local
        // center would be destroyed on return. Later calls reuse the same center, which nothing
        // here adds to.
        static InMemoryLocalNotificationCenter none;
        return std::unique_ptr<QWidget>(new ScheduledRemindersView(&none));
    });
}

void registerTasksViews(GalleryRegistry &registry)
{
    // Taken separately from the reminders' time, and again shared by the cards below: one is due
    // an hour ahead, one was due ten minutes ago, and one was finished two hours ago.
    const QDateTime now = Clock::shared().now();
    registry.add(QStringLiteral("task-card"), QStringLiteral("chat-due-today"), 720, [now] {
        return framed(new TaskCard(taskInputs(QStringLiteral("Send the Q2 deck"), now.addSecs(3600))));
    });
    registry.add(QStringLiteral("task-card"), QStringLiteral("chat-overdue"), 720, [now] {
        return framed(new TaskCard(taskInputs(QStringLiteral("Confirm Friday 3pm"), now.addSecs(-600))));
    });
    registry.add(QStringLiteral("task-card"), QStringLiteral("chat-done"), 720, [now] {
        // No due date is passed, so completedAt is the only time this card has. The lane is still
        // waiting, as taskInputs sets it.
        TaskCard::Inputs inputs = taskInputs(QStringLiteral("Approve the PR"), std::nullopt);
        inputs.item.completedAt = now.addSecs(-7200);
        return framed(new TaskCard(inputs));
    });
    // The priority goes into both the state name and the task, giving external-priority-1 and
    // external-priority-3. It is captured by value because the loop variable ends with each pass.
    for (const qint64 priority : {1, 3}) {
        registry.add(QStringLiteral("task-card"), QStringLiteral("external-priority-%1").arg(priority), 720,
                     [priority] {
                         TaskCard::Inputs inputs = taskInputs(QString(), std::nullopt);
                         inputs.item.external = linearTask(priority);
                         // Id and ask replace the empty text given to taskInputs, and can be read
                         // only after the external task is set.
                         inputs.item.id = inputs.item.external->id();
                         inputs.item.ask = inputs.item.external->title;
                         inputs.providerName = QStringLiteral("Linear");
                         // An empty function rather than none at all: the card has a handler to
                         // call, and calling it does nothing. The failed cards below leave this
                         // handler unset.
                         inputs.onAskOndi = [] {};
                         return framed(new TaskCard(inputs));
                     });
    }
    // A failure worth another try: the user has armed the check again.
    registry.add(QStringLiteral("task-card"), QStringLiteral("external-armed-error"), 720, [] {
        TaskCard::Inputs inputs = failedLinearInputs(ExternalTaskCompleteOutcome::failed);
        auto *card = new TaskCard(inputs);
        // Arming is a step on the finished card, not part of its inputs, so it follows
        // construction.
        card->arm();
        return framed(card);
    });
    registry.add(QStringLiteral("task-card"), QStringLiteral("external-reconnect"), 720, [] {
        TaskCard::Inputs inputs = failedLinearInputs(ExternalTaskCompleteOutcome::reauthRequired);
        // The same outcome chooses the error text and the action offered, which keeps the two in
        // agreement. The result is dereferenced without a check, so connectionAction must keep
        // yielding an action for reauthRequired.
        inputs.connectionFix = TaskCard::ConnectionFix{
            *ExternalTaskCompletion::connectionAction(ExternalTaskCompleteOutcome::reauthRequired), [] {}};
        return framed(new TaskCard(inputs));
    });
    // Like the empty reminders screen, returned without a frame, at a width of 1000.
    registry.add(QStringLiteral("tasks-screen"), QStringLiteral("empty"), 1000,
                 [] { return std::unique_ptr<QWidget>(new TasksView({})); });
}

} // namespace quillstead::gallery
