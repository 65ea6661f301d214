#include "core/Services/Async/Async.h"

#include "core/Services/Diagnostics/Logger.h"

namespace quillstead {

void detail::logDetachedFailure(const QByteArray &what, const char *reason)
{
    qCWarning(Log::async, "detach: task %s failed — %s", what.constData(), reason);
}

} // namespace quillstead
