/*
 * Looks a body up under the lock, computes a missing result unlocked, then locks again to store
 * it.
 */
#include "core/Chat/Markdown/SanitizedBodyCache.h"

#include <QMutexLocker>

namespace quillstead {

SanitizedBodyCache::SanitizedBodyCache(Finalize finalize)
    : m_finalize(std::move(finalize))
{
}

QString SanitizedBodyCache::displayBody(const QString &body, bool isAssistant, bool isSending)
{
    if (!isAssistant || isSending)
        return body;
    {
        QMutexLocker lock(&m_lock);
        if (!m_cache.isEmpty()) {
            // The value is copied into the result before the lock is released, so the iterator is
            // not used once another thread may change the hash.
            if (const auto hit = m_cache.constFind(body); hit != m_cache.constEnd())
                return *hit;
        }
    }
    QString shown = m_finalize(body);
    QMutexLocker lock(&m_lock);
    // Emptied whole when full: entries are cheap to recompute and never aged one by one.
    if (m_cache.size() >= capacity)
        m_cache.clear();
    // A miss with 2000 entries stored leaves just this one.
    m_cache.insert(body, shown);
    return shown;
}

qsizetype SanitizedBodyCache::size() const
{
    QMutexLocker lock(&m_lock);
    return m_cache.size();
}

} // namespace quillstead
