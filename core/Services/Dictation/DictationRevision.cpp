#include "core/Services/Dictation/DictationRevision.h"

namespace quillstead::DictationRevision {

bool eligible(const std::optional<LastStyledInsert> &last, const QDateTime &now,
              const std::optional<QString> &frontmostBundleId)
{
    if (!last || !last->at.isValid() || !now.isValid())
        return false;
    const qint64 age = last->at.msecsTo(now);
    if (age < 0 || age > windowMilliseconds)
        return false;
    return last->appBundleId && frontmostBundleId && *last->appBundleId == *frontmostBundleId;
}

} // namespace quillstead::DictationRevision
