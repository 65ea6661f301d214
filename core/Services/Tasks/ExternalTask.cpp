#include "core/Services/Tasks/ExternalTask.h"

#include "core/Services/Coding/DecimalNumber.h"
#include "core/Services/Tasks/TaskPriority.h"

#include <QDate>
#include <QJsonObject>
#include <QTime>

#include <algorithm>

namespace quillstead {

namespace {

int priorityRank(qint64 priority)
{
    return priority == 0 ? 5 : int(priority);
}

} // namespace

std::optional<QDateTime> ExternalTask::dueAt(const QTimeZone &zone) const
{
    if (dueAtISO)
        return ChatDateCoding::date(QStringView(*dueAtISO));
    if (!dueDate)
        return std::nullopt;
    QList<qint64> numbers;
    for (const QStringView piece : QStringView(*dueDate).split(u'-', Qt::SkipEmptyParts)) {
        if (const std::optional<qint64> number = DecimalNumber::parse(piece, DecimalNumber::Sign::plusOnly))
            numbers.append(*number);
    }
    // Checked before QDate sees them: it would take years far outside any calendar in use.
    if (numbers.size() != 3 || numbers[0] < 1 || numbers[0] > 9999 || numbers[1] > 12 || numbers[2] > 31)
        return std::nullopt;
    const QDate day(static_cast<int>(numbers[0]), static_cast<int>(numbers[1]), static_cast<int>(numbers[2]));
    if (!day.isValid())
        return std::nullopt;
    const QDateTime end(day, QTime(23, 59, 59), zone);
    if (!end.isValid())
        return std::nullopt;
    return end;
}

std::optional<QString> ExternalTask::priorityDisplay() const
{
    if (priority <= 0)
        return std::nullopt;
    if (!priorityLabel.isEmpty())
        return priorityLabel;
    // Decoding keeps the priority on the scale; a task built with one above it reads as the lowest.
    return TaskPriority::name(priority).value_or(QStringLiteral("Low"));
}

std::optional<PriorityMark> ExternalTask::priorityMark() const
{
    switch (priority) {
    case 1:
    case 2:
        return PriorityMark::up;
    case 3:
        return PriorityMark::roundedSquare;
    case 4:
        return PriorityMark::down;
    default:
        return std::nullopt;
    }
}

ExternalTask ExternalTask::decode(const JsonReader &in)
{
    ExternalTask task;
    task.provider = in.required<QString>(u"provider");
    task.taskId = in.required<QString>(u"id");
    task.title = in.optional<QString>(u"title").value_or(QString());
    task.account = in.optional<QString>(u"account").value_or(QString());
    task.url = in.optional<QString>(u"url").value_or(QString());
    task.priorityLabel = in.optional<QString>(u"priority_label").value_or(QString());
    task.createdAt = in.optional<QString>(u"created_at").value_or(QString());
    task.updatedAt = in.optional<QString>(u"updated_at").value_or(QString());
    task.key = in.optional<QString>(u"key");
    task.state = in.optional<QString>(u"state");
    task.dueDate = in.optional<QString>(u"due_date");
    task.dueAtISO = in.optional<QString>(u"due_at");
    task.workspace = in.optional<QString>(u"workspace");
    const qint64 priority = in.optional<qint64>(u"priority").value_or(0);
    task.priority = priority >= 0 && priority <= 4 ? priority : 0;
    if (in.contains(u"context")) {
        const JsonPath path(in.context().path, u"context");
        const JsonView object = in.member(u"context");
        if (!object.isObject())
            JsonContext{in.dateForm(), &path}.typeMismatch("an object", object);
        const JsonReader context(object, in.dateForm(), &path);
        task.context = Context{context.required<QString>(u"label"), context.required<QString>(u"url")};
    }
    return task;
}

void ExternalTask::encode(JsonWriter &out) const
{
    out.put(u"provider", provider);
    out.put(u"account", account);
    out.put(u"title", title);
    out.put(u"url", url);
    out.putIfPresent(u"key", key);
    out.putIfPresent(u"state", state);
    out.put(u"priority", priority);
    if (context)
        out.putValue(u"context",
                     QJsonObject{{QStringLiteral("label"), context->label}, {QStringLiteral("url"), context->url}});
    out.putIfPresent(u"workspace", workspace);
    out.put(u"id", taskId);
    out.put(u"priority_label", priorityLabel);
    out.putIfPresent(u"due_date", dueDate);
    out.putIfPresent(u"due_at", dueAtISO);
    out.put(u"created_at", createdAt);
    out.put(u"updated_at", updatedAt);
}

const QList<TasksLaneFilter> &TasksLaneFilters::allCases()
{
    static const QList<TasksLaneFilter> cases{TasksLaneFilter::all, TasksLaneFilter::forYou, TasksLaneFilter::waiting};
    return cases;
}

QString TasksLaneFilters::rawValue(TasksLaneFilter filter)
{
    switch (filter) {
    case TasksLaneFilter::all:
        return QStringLiteral("all");
    case TasksLaneFilter::forYou:
        return QStringLiteral("for_you");
    case TasksLaneFilter::waiting:
        return QStringLiteral("waiting");
    }
    return {};
}

std::optional<TasksLaneFilter> TasksLaneFilters::fromRawValue(const QString &raw)
{
    for (const TasksLaneFilter filter : allCases()) {
        if (rawValue(filter) == raw)
            return filter;
    }
    return std::nullopt;
}

QString TasksLaneFilters::title(TasksLaneFilter filter)
{
    switch (filter) {
    case TasksLaneFilter::all:
        return QStringLiteral("All");
    case TasksLaneFilter::forYou:
        return QStringLiteral("For you");
    case TasksLaneFilter::waiting:
        return QStringLiteral("Waiting on others");
    }
    return {};
}

QList<ExternalTask> ExternalTaskOrdering::undated(QList<ExternalTask> tasks)
{
    std::stable_sort(tasks.begin(), tasks.end(), [](const ExternalTask &a, const ExternalTask &b) {
        const int rankA = priorityRank(a.priority);
        const int rankB = priorityRank(b.priority);
        if (rankA != rankB)
            return rankA < rankB;
        return a.updatedAt > b.updatedAt;
    });
    return tasks;
}

bool ExternalTaskOrdering::undatedSortedByPriority(const QList<ExternalTask> &tasks)
{
    return std::any_of(tasks.cbegin(), tasks.cend(), [](const ExternalTask &task) { return task.priority > 0; });
}

} // namespace quillstead
