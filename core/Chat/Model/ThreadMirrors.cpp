/*
 * Compares the asking thread with the storing one, giving a one-element list when they differ and
 * otherwise nullopt, never an empty list.
 */
#include "core/Chat/Model/ThreadMirrors.h"

namespace quillstead::ThreadMirrors {

std::optional<QStringList> mirrorList(const std::optional<QString> &originatingThreadId,
                                      const QString &canonicalThreadId)
{
    if (!originatingThreadId || originatingThreadId->isEmpty() || *originatingThreadId == canonicalThreadId)
        return std::nullopt;
    return QStringList{*originatingThreadId};
}

} // namespace quillstead::ThreadMirrors
