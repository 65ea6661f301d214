/*
 * Defines the async logging category and writes a detached task's failure to it as a warning.
 */
#include "core/Services/Async.h"

namespace quillstead {

Q_LOGGING_CATEGORY(lcAsync, "com.quillstead.async")

void detail::logDetachedFailure(const QByteArray &what, const char *reason)
{
    qCWarning(lcAsync, "detach: task %s failed — %s", what.constData(), reason);
}

} // namespace quillstead
