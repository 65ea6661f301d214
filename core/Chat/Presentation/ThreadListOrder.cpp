/*
 * Compares two threads key by key: the first key that differs decides, and two equal threads give
 * false both ways, as std::sort requires.
 */
#include "core/Chat/Presentation/ThreadListOrder.h"

namespace quillstead::ThreadListOrder {

bool precedes(bool lReserved, bool lPinned, bool lClosed, const QString &lUpdatedAt, bool rReserved, bool rPinned,
              bool rClosed, const QString &rUpdatedAt)
{
    if (lReserved != rReserved)
        return lReserved;
    if (lPinned != rPinned)
        return lPinned;
    if (lClosed != rClosed)
        return rClosed;
    return lUpdatedAt > rUpdatedAt;
}

} // namespace quillstead::ThreadListOrder
