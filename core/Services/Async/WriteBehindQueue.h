#pragma once

#include <QHash>
#include <QString>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace quillstead {

// Blocking jobs (file writes) run one at a time on a thread of the queue's own, in the order they were
// handed in, so the thread that hands them in never waits for the disk. A job handed in under a key
// whose earlier job has not started yet takes that job's place: of several writes of one file only
// the newest runs. A job reports its own failures; what it throws is dropped.
//
// drain() returns once every job handed in before it has run: whoever reads or removes what the jobs
// write drains first. The destructor drains. Any thread; jobs touch no object of another thread.
class WriteBehindQueue
{
public:
    WriteBehindQueue() = default;
    ~WriteBehindQueue();
    WriteBehindQueue(const WriteBehindQueue &) = delete;
    WriteBehindQueue &operator=(const WriteBehindQueue &) = delete;

    void enqueue(const QString &key, std::function<void()> job);
    void drain();
    // Returns once no job whose key is a path inside folder waits or runs: a reader of one folder
    // does not wait for the disk elsewhere.
    void drainUnder(const QString &folder);

private:
    void run();

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<QString> m_order;                     // keys of the waiting jobs, oldest first
    QHash<QString, std::function<void()>> m_waiting; // by key
    bool m_running = false;                          // a job is under way
    QString m_runningKey;
    bool m_stopping = false;
    std::thread m_thread; // started with the first job
};

} // namespace quillstead
