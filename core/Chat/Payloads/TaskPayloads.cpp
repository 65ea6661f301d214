/*
 * Converts task data between structs and JSON, and also builds a TaskMeta from string fields. Both
 * directions name the same keys and the same date form, so they must change together. The string
 * route keeps its own key names and fills only the ask and the due time.
 */
#include "core/Chat/Payloads/TaskPayloads.h"

namespace quillstead {

// Payload dates are always seconds since 2001, whichever coder carries the document.
TaskMeta TaskMeta::decode(const JsonReader &in)
{
    TaskMeta v;
    v.ask = in.required<QString>(u"ask");
    v.dueAt = in.optional(u"dueAt", DateForm::ReferenceSeconds);
    v.completedAt = in.optional(u"completedAt", DateForm::ReferenceSeconds);
    return v;
}

void TaskMeta::encode(JsonWriter &out) const
{
    out.put(u"ask", ask);
    out.putIfPresent(u"dueAt", dueAt, DateForm::ReferenceSeconds);
    out.putIfPresent(u"completedAt", completedAt, DateForm::ReferenceSeconds);
}

std::optional<TaskMeta> TaskMeta::fromFields(const QHash<QString, QString> &fields)
{
    TaskMeta meta;
    meta.ask = fields.value(QStringLiteral("task_ask")).trimmed();
    // A missing key gives an empty string, so it ends here just as a value of blanks does: "  "
    // trims to "" and yields no task.
    if (meta.ask.isEmpty())
        return std::nullopt;
    const QString due = fields.value(QStringLiteral("task_due_iso")).trimmed();
    if (!due.isEmpty())
        meta.dueAt = ChatDateCoding::date(due);
    // completedAt was never set, so a task made from fields starts open.
    return meta;
}

TaskResultPayload TaskResultPayload::decode(const JsonReader &in)
{
    TaskResultPayload v;
    v.title = in.required<QString>(u"title");
    v.subtitle = in.optional<QString>(u"subtitle");
    v.artifactPath = in.optional<QString>(u"artifactPath");
    return v;
}

void TaskResultPayload::encode(JsonWriter &out) const
{
    out.put(u"title", title);
    out.putIfPresent(u"subtitle", subtitle);
    out.putIfPresent(u"artifactPath", artifactPath);
}

} // namespace quillstead
