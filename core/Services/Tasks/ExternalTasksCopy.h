#pragma once

// The tasks screen's texts about external tasks, and the first message of a chat about one.
// Provider display names come from the caller.

#include "core/Services/Tasks/ExternalTasksLoad.h"

#include <functional>

namespace quillstead {

namespace ExternalTasksCopy {

// "A", "A and B", "A, B and C" with the given conjunction.
QString list(const QStringList &items, const QString &conjunction);
// Above the list when providers failed to load; none when every provider loaded.
std::optional<QString> banner(const ExternalTasksLoad &load, const std::function<QString(const QString &)> &name,
                              const QString &integrationsHint);
QString connectHint(const QStringList &providerNames, const QString &whereToConnect);

} // namespace ExternalTasksCopy

namespace ExternalTaskDiscuss {

// The composer text that asks the assistant about `task`; always ends with a line feed.
QString seed(const ExternalTask &task, const QString &providerName);

} // namespace ExternalTaskDiscuss

} // namespace quillstead
