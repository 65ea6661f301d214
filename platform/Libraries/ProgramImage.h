#pragma once

#include <QtGlobal>

namespace quillstead::ProgramImage {

// The pages of the program's own image that a start reads and a running program (almost) never does:
// the dynamic linker's relocation table, applied before main; the code of the static initialisers,
// run before main; and the unwinder's index, read once by the stack sampler's warm-up and again only
// by a stack walk (a hang sample, a crash, an exception), which reads it back from the file. Hands
// their whole pages back to the kernel and returns the bytes released (0 where the image has none).
// Only the first call releases.
qsizetype releaseStartupTables();

// Where those tables lie, in a loaded image found from its program headers (`base` is its load
// bias), and in the program's own. Exposed for the tests.
struct Tables
{
    quintptr relocationsBegin = 0, relocationsEnd = 0;
    quintptr unwindIndexBegin = 0, unwindIndexEnd = 0;
    // From the first static initialiser to the last one's start: the linker keeps them together.
    quintptr initialisersBegin = 0, initialisersEnd = 0;
};
Tables tablesOf(quintptr base, const void *programHeaders, int headerCount);
Tables programTables();

} // namespace quillstead::ProgramImage
