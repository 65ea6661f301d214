#pragma once

// The names on the task tools' priority scale (Linear's), shared by the tasks screen and the Linear
// issue card; each decides for itself what 0 and numbers off the scale read as.

#include <QString>

#include <optional>

namespace quillstead::TaskPriority {

// 1 "Urgent", 2 "High", 3 "Medium", 4 "Low"; none for any other number.
std::optional<QString> name(qint64 priority);

} // namespace quillstead::TaskPriority
