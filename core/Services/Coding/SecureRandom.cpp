#include "core/Services/Coding/SecureRandom.h"

#include <cerrno>
#include <sys/random.h>

namespace quillstead {

bool fillSecureRandom(void *buffer, qsizetype size)
{
    if (size < 0)
        return false;
    auto *out = static_cast<unsigned char *>(buffer);
    qsizetype filled = 0;
    while (filled < size) {
        // Requests over 256 bytes may come back short, and a signal may interrupt one.
        const ssize_t n = ::getrandom(out + filled, size_t(size - filled), 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        filled += qsizetype(n);
    }
    return true;
}

} // namespace quillstead
