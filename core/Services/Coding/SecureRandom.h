#pragma once

#include <QtGlobal>

namespace quillstead {

// Fills `buffer` from the kernel's random source; false when the source cannot fill it (nothing may
// then be keyed or sealed with it).
bool fillSecureRandom(void *buffer, qsizetype size);

} // namespace quillstead
