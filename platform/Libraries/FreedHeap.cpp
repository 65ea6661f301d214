/*
 * Trims glibc's heap; with other C libraries release() does nothing.
 */
#include "platform/Libraries/FreedHeap.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace quillstead::FreedHeap {

void release()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

} // namespace quillstead::FreedHeap
