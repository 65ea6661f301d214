#include "platform/Fonts/SystemFontConfig.h"

#ifdef QUILLSTEAD_HAVE_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif

#include <QCoreApplication>
#include <QFontDatabase>

#include <pthread.h>
#include <sched.h>

#include <condition_variable>
#include <mutex>

namespace quillstead::SystemFontConfig {

namespace {

struct Loader
{
    enum class Next { undecided, fill, stop };

    std::mutex mutex;
    std::condition_variable changed;
    pthread_t thread{};
    bool started = false;
    bool finished = false;
    Next next = Next::undecided;

    // A start that nobody waited for (a second instance ends before its first window) still ends here.
    ~Loader()
    {
        decide(Next::stop);
        if (started)
            pthread_join(thread, nullptr);
    }

    // False when a decision was made before.
    bool decide(Next decision)
    {
        {
            const std::lock_guard lock(mutex);
            if (next != Next::undecided)
                return false;
            next = decision;
        }
        changed.notify_all();
        return true;
    }

    void run()
    {
#ifdef QUILLSTEAD_HAVE_FONTCONFIG
        FcInit();
#endif
        std::unique_lock lock(mutex);
        changed.wait(lock, [this] { return next != Next::undecided; });
        if (next == Next::fill) {
            lock.unlock();
            // Qt's database is safe from any thread: the GUI thread's first query waits for this one.
            QFontDatabase::families();
            lock.lock();
        }
        finished = true;
        changed.notify_all();
    }
};

Loader &loader()
{
    static Loader instance;
    return instance;
}

#ifdef QUILLSTEAD_HAVE_FONTCONFIG
// Born on another core than the caller's: the scheduler often queues a new thread beside its
// parent, and the two then take turns of a time slice each (about 4 ms of the start lost to each).
// Where that core set is refused, the thread starts where the scheduler puts it. True once started.
bool startOffCallersCore(pthread_t &thread, void *(*body)(void *), void *argument)
{
    cpu_set_t cores;
    const int current = sched_getcpu();
    if (current >= 0 && sched_getaffinity(0, sizeof cores, &cores) == 0 && CPU_COUNT(&cores) > 1
        && CPU_ISSET(current, &cores)) {
        CPU_CLR(current, &cores);
        pthread_attr_t attributes;
        pthread_attr_init(&attributes);
        pthread_attr_setaffinity_np(&attributes, sizeof cores, &cores);
        const bool started = pthread_create(&thread, &attributes, body, argument) == 0;
        pthread_attr_destroy(&attributes);
        if (started)
            return true;
    }
    return pthread_create(&thread, nullptr, body, argument) == 0;
}
#endif

} // namespace

void startLoading()
{
#ifdef QUILLSTEAD_HAVE_FONTCONFIG
    Loader &state = loader();
    const std::lock_guard lock(state.mutex);
    if (state.started)
        return;
    // FcInit is safe beside another thread's: Qt's own call returns at once once this one has ended,
    // and loads the configuration itself if it comes first (as where no thread could be started).
    state.started = startOffCallersCore(
        state.thread,
        [](void *argument) -> void * {
            static_cast<Loader *>(argument)->run();
            return nullptr;
        },
        &state);
#endif
}

void fillQtFontDatabase()
{
    // The filling reads the application object: its end, however the start ends, waits for it.
    if (loader().decide(Loader::Next::fill))
        qAddPostRoutine(&waitUntilLoaded);
}

void waitUntilLoaded()
{
    Loader &state = loader();
    state.decide(Loader::Next::stop);
    std::unique_lock lock(state.mutex);
    if (!state.started || state.finished)
        return;
    // The waiting thread's core is free now: on a busy machine the loader may need it.
    cpu_set_t cores;
    if (sched_getaffinity(0, sizeof cores, &cores) == 0)
        pthread_setaffinity_np(state.thread, sizeof cores, &cores);
    state.changed.wait(lock, [&state] { return state.finished; });
}

} // namespace quillstead::SystemFontConfig
