#pragma once

// Tasks in the chat: the task data carried by mail, Slack and delegation drafts, the user's own
// tasks and the results of finished tasks. Dates travel as seconds since 2001 (payload form).

#include "core/Services/Coding/ChatDateCoding.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <optional>

namespace quillstead {

// What a message asks of its recipient and when; open exactly while completedAt is absent.
struct TaskMeta
{
    QString ask;
    std::optional<QDateTime> dueAt;
    std::optional<QDateTime> completedAt;

    bool isOpen() const { return !completedAt.has_value(); }

    // From an action tag's fields: the trimmed task_ask (none when blank) and task_due_iso when it
    // is an internet date-time (a time that does not parse is left out, never an error).
    static std::optional<TaskMeta> fromFields(const QHash<QString, QString> &fields);

    static TaskMeta decode(const JsonReader &in);
    void encode(JsonWriter &out) const;
    bool operator==(const TaskMeta &) const = default;
};

// A task the user set for themselves: the JSON shape of TaskMeta, so either decodes as the other.
struct PersonalTaskPayload : TaskMeta
{
    static PersonalTaskPayload decode(const JsonReader &in) { return {TaskMeta::decode(in)}; }
    bool operator==(const PersonalTaskPayload &) const = default;
};

// The outcome of a finished task; arrives only through sync.
struct TaskResultPayload
{
    QString title;
    std::optional<QString> subtitle;
    std::optional<QString> artifactPath;

    static TaskResultPayload decode(const JsonReader &in);
    void encode(JsonWriter &out) const;
    bool operator==(const TaskResultPayload &) const = default;
};

} // namespace quillstead
