#include "core/Services/Async/WriteBehindQueue.h"

#include <QStringList>
#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <mutex>
#include <stdexcept>

using namespace quillstead;

namespace {

// What the jobs did, in the order they ran; shared with the queue's thread.
struct Journal
{
    std::mutex mutex;
    QStringList entries;

    std::function<void()> job(const QString &entry)
    {
        return [this, entry] {
            std::lock_guard lock(mutex);
            entries.append(entry);
        };
    }
    QStringList read()
    {
        std::lock_guard lock(mutex);
        return entries;
    }
};

// Holds the queue's thread in a job until released.
struct Hold
{
    std::promise<void> started;
    std::promise<void> release;

    // Returns once the queue's thread runs the holding job.
    void occupy(WriteBehindQueue &queue, const QString &key = QStringLiteral("held"))
    {
        queue.enqueue(key, [this] {
            started.set_value();
            release.get_future().wait();
        });
        started.get_future().wait();
    }
};

} // namespace

TEST(WriteBehindQueue, JobsRunInOrderAndOnlyTheNewestWaitingJobOfAKeyRuns)
{
    Journal journal;
    Hold hold;
    WriteBehindQueue queue;
    hold.occupy(queue);
    queue.enqueue(QStringLiteral("a"), journal.job(QStringLiteral("a1")));
    queue.enqueue(QStringLiteral("b"), journal.job(QStringLiteral("b1")));
    queue.enqueue(QStringLiteral("a"), journal.job(QStringLiteral("a2")));
    queue.enqueue(QStringLiteral("c"), [] { throw std::runtime_error("a failed write"); });
    queue.enqueue(QStringLiteral("d"), journal.job(QStringLiteral("d1")));
    EXPECT_TRUE(journal.read().isEmpty()) << "nothing runs beside the held job";

    hold.release.set_value();
    queue.drain();
    EXPECT_EQ(journal.read(), (QStringList{"a2", "b1", "d1"}));

    // A key whose job already ran takes a new place at the end.
    queue.enqueue(QStringLiteral("a"), journal.job(QStringLiteral("a3")));
    queue.drain();
    EXPECT_EQ(journal.read().last(), QStringLiteral("a3"));
}

TEST(WriteBehindQueue, GoingAwayRunsWhatWaits)
{
    Journal journal;
    Hold hold;
    {
        WriteBehindQueue queue;
        hold.occupy(queue);
        queue.enqueue(QStringLiteral("a"), journal.job(QStringLiteral("a1")));
        hold.release.set_value();
    }
    EXPECT_EQ(journal.read(), QStringList{"a1"});
}

// A reader of one folder waits for the writes inside it only; a sibling whose name starts alike is
// another folder.
TEST(WriteBehindQueue, DrainingAFolderWaitsForItsOwnJobsOnly)
{
    Journal journal;
    Hold hold;
    WriteBehindQueue queue;
    hold.occupy(queue, QStringLiteral("chat/messages/t10/m1.json"));
    queue.enqueue(QStringLiteral("chat/sessions/t1.json"), journal.job(QStringLiteral("session")));
    queue.drainUnder(QStringLiteral("chat/messages/t1"));
    EXPECT_TRUE(journal.read().isEmpty());

    queue.enqueue(QStringLiteral("chat/messages/t1/m2.json"), journal.job(QStringLiteral("message")));
    auto drained = std::async(std::launch::async, [&queue] { queue.drainUnder(QStringLiteral("chat/messages/t1")); });
    EXPECT_EQ(drained.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
    hold.release.set_value();
    drained.get();
    EXPECT_TRUE(journal.read().contains(QStringLiteral("message")));
}
