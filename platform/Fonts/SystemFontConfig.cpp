#include "platform/Fonts/SystemFontConfig.h"

#ifdef QUILLSTEAD_HAVE_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif

#include <mutex>
#include <thread>

namespace quillstead::SystemFontConfig {

namespace {

struct Loader
{
    std::mutex mutex;
    std::thread thread;
    bool started = false;

    // A start that nobody waited for (a second instance ends before its first window) still ends here.
    ~Loader()
    {
        if (thread.joinable())
            thread.join();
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
    state.thread = std::thread([] { FcInit(); });
#endif
}

void waitUntilLoaded()
{
    Loader &state = loader();
    const std::lock_guard lock(state.mutex);
    if (state.thread.joinable())
        state.thread.join();
}

} // namespace quillstead::SystemFontConfig
