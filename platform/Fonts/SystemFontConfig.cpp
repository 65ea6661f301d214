#include "platform/Fonts/SystemFontConfig.h"

#ifdef QUILLSTEAD_HAVE_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif

#include <QCoreApplication>
#include <QFontDatabase>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace quillstead::SystemFontConfig {

namespace {

struct Loader
{
    enum class Next { undecided, fill, stop };

    std::mutex mutex;
    std::condition_variable changed;
    std::thread thread;
    bool started = false;
    bool finished = false;
    Next next = Next::undecided;

    // A start that nobody waited for (a second instance ends before its first window) still ends here.
    ~Loader()
    {
        decide(Next::stop);
        if (thread.joinable())
            thread.join();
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

} // namespace

void startLoading()
{
#ifdef QUILLSTEAD_HAVE_FONTCONFIG
    Loader &state = loader();
    const std::lock_guard lock(state.mutex);
    if (state.started)
        return;
    state.started = true;
    // FcInit is safe beside another thread's: Qt's own call returns at once once this one has ended,
    // and loads the configuration itself if it comes first.
    state.thread = std::thread([&state] { state.run(); });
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
    if (state.started)
        state.changed.wait(lock, [&state] { return state.finished; });
}

} // namespace quillstead::SystemFontConfig
