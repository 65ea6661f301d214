/*
 * Maps the numbers 1 to 4 to fixed English labels and answers nothing for 0, negatives and
 * anything larger.
 */
#include "core/Services/Tasks/TaskPriority.h"

namespace quillstead::TaskPriority {

std::optional<QString> name(qint64 priority)
{
    switch (priority) {
    case 1:
        return QStringLiteral("Urgent");
    case 2:
        return QStringLiteral("High");
    case 3:
        return QStringLiteral("Medium");
    case 4:
        return QStringLiteral("Low");
    default:
        return std::nullopt;
    }
}

} // namespace quillstead::TaskPriority
