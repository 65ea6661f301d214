/*
 * Holds the process-wide timing sink in an atomic, so it can be swapped while other threads
 * measure.
 */
#include "core/Services/Diagnostics/TimingHook.h"

namespace quillstead::TimingHook {

namespace {
std::atomic<Sink> g_sink{nullptr};
}

void setSink(Sink sink)
{
    g_sink.store(sink);
}

Sink sink()
{
    return g_sink.load();
}

} // namespace quillstead::TimingHook
