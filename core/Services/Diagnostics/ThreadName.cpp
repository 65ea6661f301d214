/*
 * Names the calling thread and reports a refusal both in the log and to the caller.
 */
#include "core/Services/Diagnostics/ThreadName.h"

#include <pthread.h>

#include <cstring>

namespace quillstead {

bool nameCurrentThread(const char *name, QMessageLogger::CategoryFunction log)
{
    const int result = pthread_setname_np(pthread_self(), name);
    // The pthread call returns its error number directly, so errno is not consulted.
    if (result != 0) {
        qCWarning(log, "thread name \"%s\" refused (%zu bytes; at most 15 are kept): %s", name, std::strlen(name),
                  std::strerror(result));
        return false;
    }
    return true;
}

} // namespace quillstead
