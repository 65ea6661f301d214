#pragma once

#include "tests/support/TempFixtures.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace quillstead::test {

// Work a test started and never awaited (an upload, a load its view cancelled on the way out) ends on
// later turns of the event loop; giving it those turns before the process exits lets it free its
// coroutine frames, so the leak checker reports only what is really lost.
inline int runAllTestsThenSettle()
{
    const int result = RUN_ALL_TESTS();
    settleDetachedTasks();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    return result;
}

} // namespace quillstead::test
