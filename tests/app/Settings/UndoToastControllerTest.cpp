/*
 * Checks that an undo toast controller whose last shared handle is dropped on a worker thread is
 * still destroyed on the main thread, and that its state compares by its alternatives too.
 */
#include "app/Settings/UndoToastController.h"
#include "tests/support/TempFixtures.h"

#include <QPointer>
#include <QThread>
#include <gtest/gtest.h>

#include <thread>

using namespace quillstead;

TEST(UndoToastController, TheLastHandleDroppedElsewhereIsTornDownOnTheMainThread)
{
    std::shared_ptr<UndoToastController> toast = UndoToastController::make(5);
    UndoToastController::State state{QUuid::createUuid(),
                                     QStringLiteral("Texting Sam Park"),
                                     QStringLiteral("Not them?"),
                                     QStringLiteral("sam"),
                                     QStringLiteral("imessage"),
                                     QStringLiteral("c-1"),
                                     {ResolvedContact{QStringLiteral("c-2"), QStringLiteral("Sam Lee")}}};
    toast->setState(state);
    EXPECT_EQ(toast->state(), state);
    EXPECT_EQ(toast->windowSeconds(), 5);
    QThread *tornDownOn = nullptr;
    // Connected without a context object, so the lambda runs directly in the thread that destroys
    // the controller, which is the thread to record.
    QObject::connect(toast.get(), &QObject::destroyed, [&tornDownOn] { tornDownOn = QThread::currentThread(); });
    const QPointer<UndoToastController> watched(toast.get());

    // The move gives the worker the sole owning handle, so its reset is the one that triggers the
    // teardown.
    std::thread elsewhere([held = std::move(toast)]() mutable { held.reset(); });
    elsewhere.join();
    // The main thread has to process events for the teardown to reach it; joining the worker is
    // not enough.
    ASSERT_TRUE(test::processEventsUntil([&] { return watched.isNull(); }));
    EXPECT_EQ(tornDownOn, QCoreApplication::instance()->thread());

    UndoToastController::State other = state;
    other.alternatives.clear();
    EXPECT_NE(other, state) << "the candidates are part of a state's equality";
}
