#pragma once

#include <QString>

namespace quillstead::ThreadListOrder {

// Strict ordering for sorting threads: reserved first, then pinned, then open before closed, then
// the later update time, compared as text (newest first for ISO 8601 written in one form).
bool precedes(bool lReserved, bool lPinned, bool lClosed, const QString &lUpdatedAt, bool rReserved, bool rPinned,
              bool rClosed, const QString &rUpdatedAt);

} // namespace quillstead::ThreadListOrder
