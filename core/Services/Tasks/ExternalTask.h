#pragma once

// A work item that a connected task tool (a provider such as "linear") assigned to the user, as the
// backend lists it, with what the tasks screen derives from it: identity, deadline, priority text
// and glyph, its lanes and the order of tasks without a deadline.

#include "core/Services/Coding/ChatDateCoding.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QTimeZone>

#include <optional>

namespace quillstead {

enum class PriorityMark { up, roundedSquare, down };

struct ExternalTask
{
    struct Context
    {
        QString label;
        QString url;
        bool operator==(const Context &) const = default;
    };

    QString provider;
    QString taskId; // "id"
    QString account;
    QString title;
    QString url;
    std::optional<QString> key;
    std::optional<QString> state;
    // 0 none, 1 urgent, 2 high, 3 medium, 4 low; decoding maps anything else to 0.
    qint64 priority = 0;
    QString priorityLabel;
    // Year-month-day.
    std::optional<QString> dueDate;
    // ISO 8601 with a time.
    std::optional<QString> dueAtISO;
    std::optional<Context> context;
    std::optional<QString> workspace;
    QString createdAt;
    QString updatedAt;

    // "provider:taskId".
    QString id() const { return provider + QLatin1Char(':') + taskId; }
    // The deadline: due_at when present (even unreadable), else 23:59:59 of the due day in `zone`.
    // A due day that is no calendar day (month 13, day 40, a year outside 1 to 9999) gives none.
    std::optional<QDateTime> dueAt(const QTimeZone &zone) const;
    bool isDateOnlyDeadline() const { return !dueAtISO.has_value(); }
    std::optional<QString> priorityDisplay() const;
    std::optional<PriorityMark> priorityMark() const;

    // Throws DecodingError: "provider" and "id" are required, and a present key of the wrong type fails.
    static ExternalTask decode(const JsonReader &in);
    void encode(JsonWriter &out) const;
    bool operator==(const ExternalTask &) const = default;
};

// The tasks screen's lane switch.
enum class TasksLaneFilter { all, forYou, waiting };

namespace TasksLaneFilters {

const QList<TasksLaneFilter> &allCases();
QString rawValue(TasksLaneFilter filter);
std::optional<TasksLaneFilter> fromRawValue(const QString &raw);
QString title(TasksLaneFilter filter);

} // namespace TasksLaneFilters

namespace ExternalTaskOrdering {

// The no-deadline group shows this many before folding the rest.
inline constexpr int undatedCap = 3;

// Priority (urgent first, none last), then most recently updated; ties keep their order.
QList<ExternalTask> undated(QList<ExternalTask> tasks);
bool undatedSortedByPriority(const QList<ExternalTask> &tasks);

} // namespace ExternalTaskOrdering

} // namespace quillstead
