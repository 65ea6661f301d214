#include "core/Services/Tasks/ExternalTasksLoad.h"

#include "core/Services/Coding/JsonObjectDecoding.h"

#include <algorithm>

namespace quillstead {

namespace {

struct AssignedReply
{
    QList<ExternalTask> tasks;
    std::optional<QString> source;
};

struct CompleteReply
{
    std::optional<bool> ok;
    std::optional<bool> already;
    std::optional<QString> error;
};

} // namespace

ProviderTasksLoad ProviderTasksLoad::from(int status, const QByteArray &data)
{
    if (status == 403)
        return failed(true);
    if (status != 200)
        return failed(false);
    const auto reply
        = JsonObjectDecoding::decode<AssignedReply>(data, nullptr, [](const JsonReader &in, AssignedReply &r) {
              r.source = in.optional<QString>(u"source");
              const JsonView list = in.member(u"tasks");
              if (list.isUndefined() || list.isNull())
                  return;
              const JsonPath path(in.context().path, u"tasks");
              if (!list.isArray())
                  JsonContext{in.dateForm(), &path}.typeMismatch("an array", list);
              // Each task on its own: one that does not decode is dropped.
              for (const JsonView element : list.elements()) {
                  if (!element.isObject())
                      continue;
                  try {
                      r.tasks.append(ExternalTask::decode(JsonReader(element, in.dateForm(), &path)));
                  } catch (const DecodingError &) {
                  }
              }
          });
    if (!reply || !reply->source)
        return failed(false);
    if (*reply->source == QLatin1String("not_connected"))
        return notConnected();
    if (*reply->source == QLatin1String("partial"))
        return partial(reply->tasks);
    if (*reply->source == QLatin1String("live"))
        return live(reply->tasks);
    return failed(false);
}

ProviderTasksLoad ProviderTasksLoad::removing(const QString &taskId) const
{
    if (m_kind != Kind::live && m_kind != Kind::partial)
        return *this;
    ProviderTasksLoad copy = *this;
    copy.m_tasks.removeIf([&taskId](const ExternalTask &task) { return task.id() == taskId; });
    return copy;
}

ProviderTasksLoad ProviderTasksLoad::adding(const ExternalTask &task) const
{
    if (m_kind != Kind::live && m_kind != Kind::partial)
        return live({task});
    const QString id = task.id();
    if (std::any_of(m_tasks.cbegin(), m_tasks.cend(), [&id](const ExternalTask &held) { return held.id() == id; }))
        return *this;
    ProviderTasksLoad copy = *this;
    copy.m_tasks.append(task);
    return copy;
}

QList<ExternalTask> ExternalTasksLoad::tasks() const
{
    QList<ExternalTask> all;
    for (const Entry &entry : entries)
        all += entry.load.tasks();
    return all;
}

bool ExternalTasksLoad::isNotConnected() const
{
    return std::all_of(entries.cbegin(), entries.cend(),
                       [](const Entry &entry) { return entry.load.kind() == ProviderTasksLoad::Kind::notConnected; });
}

QStringList ExternalTasksLoad::degradedProviders() const
{
    QStringList providers;
    for (const Entry &entry : entries) {
        if (entry.load.isDegraded())
            providers.append(entry.provider);
    }
    return providers;
}

QStringList ExternalTasksLoad::reconnectProviders() const
{
    QStringList providers;
    for (const Entry &entry : entries) {
        if (entry.load.needsReconnect())
            providers.append(entry.provider);
    }
    return providers;
}

std::optional<ProviderTasksLoad> ExternalTasksLoad::load(const QString &provider) const
{
    for (const Entry &entry : entries) {
        if (entry.provider == provider)
            return entry.load;
    }
    return std::nullopt;
}

ExternalTasksLoad ExternalTasksLoad::removing(const ExternalTask &task) const
{
    ExternalTasksLoad copy = *this;
    const QString id = task.id();
    for (Entry &entry : copy.entries) {
        if (entry.provider == task.provider)
            entry.load = entry.load.removing(id);
    }
    return copy;
}

ExternalTasksLoad ExternalTasksLoad::adding(const ExternalTask &task) const
{
    ExternalTasksLoad copy = *this;
    bool found = false;
    for (Entry &entry : copy.entries) {
        if (entry.provider == task.provider) {
            entry.load = entry.load.adding(task);
            found = true;
        }
    }
    if (!found)
        copy.entries.append(Entry{task.provider, ProviderTasksLoad::live({task})});
    return copy;
}

ExternalTaskCompleteOutcome ExternalTaskCompletion::from(int status, const QByteArray &data)
{
    const CompleteReply reply
        = JsonObjectDecoding::decode<CompleteReply>(data, nullptr, [](const JsonReader &in, CompleteReply &r) {
              r.ok = in.optional<bool>(u"ok");
              r.already = in.optional<bool>(u"already");
              r.error = in.optional<QString>(u"error");
          }).value_or(CompleteReply{});
    switch (status) {
    case 200:
        return reply.already == true ? ExternalTaskCompleteOutcome::alreadyDone : ExternalTaskCompleteOutcome::done;
    case 403:
        return reply.error == QLatin1String("not_assigned_to_you") ? ExternalTaskCompleteOutcome::notAssignedToYou
                                                                   : ExternalTaskCompleteOutcome::reauthRequired;
    case 404:
        return reply.error == QLatin1String("not_connected") ? ExternalTaskCompleteOutcome::notConnected
                                                             : ExternalTaskCompleteOutcome::failed;
    default:
        return ExternalTaskCompleteOutcome::failed;
    }
}

bool ExternalTaskCompletion::succeeded(ExternalTaskCompleteOutcome outcome)
{
    return outcome == ExternalTaskCompleteOutcome::done || outcome == ExternalTaskCompleteOutcome::alreadyDone;
}

std::optional<QString> ExternalTaskCompletion::failureCopy(ExternalTaskCompleteOutcome outcome,
                                                           const QString &providerName)
{
    switch (outcome) {
    case ExternalTaskCompleteOutcome::done:
    case ExternalTaskCompleteOutcome::alreadyDone:
        return std::nullopt;
    case ExternalTaskCompleteOutcome::notAssignedToYou:
        return QStringLiteral("This isn't assigned to you anymore.");
    case ExternalTaskCompleteOutcome::notConnected:
        return providerName + QStringLiteral(" isn't connected \u2014 connect it on the Integrations page.");
    case ExternalTaskCompleteOutcome::reauthRequired:
        return providerName + QStringLiteral(" needs you to reconnect it.");
    case ExternalTaskCompleteOutcome::failed:
        return QStringLiteral("Couldn't mark it done in ") + providerName + QStringLiteral(" \u2014 try again.");
    }
    return std::nullopt;
}

std::optional<QString> ExternalTaskCompletion::connectionAction(ExternalTaskCompleteOutcome outcome)
{
    switch (outcome) {
    case ExternalTaskCompleteOutcome::reauthRequired:
        return QStringLiteral("Reconnect");
    case ExternalTaskCompleteOutcome::notConnected:
        return QStringLiteral("Connect");
    case ExternalTaskCompleteOutcome::done:
    case ExternalTaskCompleteOutcome::alreadyDone:
    case ExternalTaskCompleteOutcome::notAssignedToYou:
    case ExternalTaskCompleteOutcome::failed:
        return std::nullopt;
    }
    return std::nullopt;
}

} // namespace quillstead
