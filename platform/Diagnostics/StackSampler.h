#pragma once

#include <QString>

#include <cstdint>
#include <pthread.h>
#include <vector>

namespace quillstead {

// Stacks of running threads and the names of their code addresses.
//
// A thread is sampled by sending it a real-time signal whose handler copies its own stack into
// preallocated memory; symbols are resolved afterwards, outside any signal handler: the program's own
// functions from its file's symbol table (it exports none), other images' from the loader.
namespace StackSampler {

using Stack = std::vector<std::uint64_t>; // code addresses, innermost first

// Loads the unwinder, which the walk below needs and which must not load inside a signal handler.
// Call once, outside any handler, before a handler may walk; idempotent and thread-safe.
void prepare();

// The stack of `thread` (0: none) at this moment, at most maxFrames addresses; empty when it could
// not be sampled within a second (the signal blocked, for one). One sample runs at a time.
Stack capture(pthread_t thread, int maxFrames);

// The interrupted code's stack from a signal handler's third argument (the ucontext), into `out`
// (room for maxFrames); `scratch` is working room of scratchCapacity pointers. Returns the count.
// Async-signal-safe after prepare(): allocates nothing and takes no lock, so a fatal-signal handler
// may call it too.
int walkInterrupted(void *signalContext, std::uint64_t *out, int maxFrames, void **scratch, int scratchCapacity);

// Reads 16 bytes at an address without faulting; false when the memory cannot be read.
using MemoryReader = bool (*)(std::uint64_t address, std::uint64_t out[2]);
// This process's memory, fault-safe. Async-signal-safe.
bool readOwnMemory(std::uint64_t address, std::uint64_t out[2]);
// Appends the instruction pointer and the return addresses of the frame-pointer chain starting at
// `fp`, up to maxFrames addresses in `out`. Stops at a frame that is unreadable, not above the last
// one, misaligned or 16 MiB or more above it. Async-signal-safe when `read` is.
int walkFramePointers(std::uint64_t ip, std::uint64_t fp, int maxFrames, MemoryReader read, std::uint64_t *out);

// What the loader knows of an address.
struct Symbol
{
    bool found = false;                      // inside a loaded image
    QString image = QStringLiteral("?");     // the image's file name
    QString rawSymbol = QStringLiteral("?"); // mangled (see above); "?" when none
    std::uint64_t offset = 0;                // from the symbol, else from the image's base (for addr2line)
};
Symbol lookUp(std::uint64_t address);
// After the lookups of a stack: hands the pages of the program's symbol table that they read back to
// the kernel. They are megabytes, read a few times a minute at most (a hang's frames), and would
// otherwise stay resident for the rest of the run; the next lookup reads them from the file again.
void releaseSymbolTable();

// C++ symbols ("_Z...") in readable form; any other name unchanged.
QString demangle(const QString &name);

} // namespace StackSampler

} // namespace quillstead
