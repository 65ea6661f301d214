#pragma once

#include "core/Chat/Payloads/CatchupContext.h"

#include <QList>
#include <QString>

#include <optional>

namespace quillstead {

// One page of messages earlier than a catch-up draft's context, oldest first, with the cursor of the
// page before it.
struct CatchupEarlierPage
{
    QList<CatchupContextMessage> messages;
    std::optional<QString> cursor;
    bool hasMore = false;

    bool operator==(const CatchupEarlierPage &) const = default;
};

} // namespace quillstead
