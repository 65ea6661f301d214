#pragma once

#include "core/Chat/Model/ChatWireEnums.h"

#include <QString>
#include <optional>

namespace quillstead {

// What a reply still streaming may show: no finished action block, nothing from an unfinished action
// tag on, and the facts of a calendar-events block that has begun. Runs at every render of a
// streaming message, so it stays near the cost of one pass over the body. Pure; any thread.
namespace StreamingTags {

inline const QString attachmentPlaceholder = QStringLiteral("_📎 preparing attachment…_");

struct Scan
{
    QString visibleBody;
    bool calendarEventsStreaming = false;
    std::optional<QString> calendarEventsRange; // the complete, non-blank <range> of the block
    std::optional<int> calendarEventsCountHint; // how many "id" keys have arrived, when any

    bool operator==(const Scan &) const = default;
};

// A message that is not `sending` comes back as it is.
Scan scan(const QString &body, MessageStatus status);

} // namespace StreamingTags

} // namespace quillstead
