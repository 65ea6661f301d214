/*
 * Queues each thumbnail request on a one-thread pool and hands the result back through a
 * coroutine. A request by path looks in the cache under the mutex, decodes without it, then takes
 * it again to store the result; a request by bytes goes straight to the decoder and leaves the
 * cache alone.
 */
#include "platform/Images/ThumbnailStore.h"

#include "core/Services/Async/Completion.h"
#include "core/Services/Config/SharedInstance.h"

namespace quillstead {

namespace {

template <typename Work>
QCoro::Task<std::optional<ThumbnailStore::Thumbnail>> runOn(QThreadPool &worker, Work work)
{
    Completion<std::optional<ThumbnailStore::Thumbnail>> done;
    worker.start([done, work = std::move(work)] { done.complete(work()); });
    co_return co_await done.wait();
}

} // namespace

ThumbnailStore::ThumbnailStore(qint64 budgetBytes)
    : m_cache(budgetBytes)
{
    // The mutex is free during a decode, so this single thread is what keeps two equal requests
    // from both missing the cache.
    m_worker.setMaxThreadCount(1);
}

ThumbnailStore::~ThumbnailStore()
{
    // Queued work holds `this`, so the members must outlive it.
    m_worker.waitForDone();
}

ThumbnailStore &ThumbnailStore::shared()
{
    return SharedInstance<ThumbnailStore>::get();
}

QCoro::Task<std::optional<ThumbnailStore::Thumbnail>> ThumbnailStore::thumbnail(QString path, int maxPixelSize)
{
    return runOn(m_worker,
                 [this, path = std::move(path), maxPixelSize] { return cachedOrDecoded(path, maxPixelSize); });
}

QCoro::Task<std::optional<ThumbnailStore::Thumbnail>> ThumbnailStore::thumbnail(QByteArray data, int maxPixelSize)
{
    return runOn(m_worker, [data = std::move(data), maxPixelSize] {
        return ThumbnailDecoder::decodeData(data, ThumbnailDecoder::clampedPixelSize(maxPixelSize));
    });
}

std::optional<ThumbnailStore::Thumbnail> ThumbnailStore::cachedOrDecoded(const QString &path, int maxPixelSize)
{
    // The clamped size goes into the key, so requests that clamp to the same size share one entry.
    const int bound = ThumbnailDecoder::clampedPixelSize(maxPixelSize);
    const std::optional<ThumbnailKey> key = ThumbnailKey::make(path, bound);
    if (!key)
        return std::nullopt;
    {
        QMutexLocker lock(&m_mutex);
        if (std::optional<Thumbnail> cached = m_cache.value(*key))
            return cached;
    }
    std::optional<Thumbnail> decoded = ThumbnailDecoder::decode(path, bound);
    // A failure is not stored: the next request for the file tries again.
    if (!decoded)
        return std::nullopt;
    QMutexLocker lock(&m_mutex);
    m_cache.insert(*decoded, decoded->byteCost(), *key);
    return decoded;
}

qsizetype ThumbnailStore::cachedCount() const
{
    QMutexLocker lock(&m_mutex);
    return m_cache.count();
}

qint64 ThumbnailStore::cachedBytes() const
{
    QMutexLocker lock(&m_mutex);
    return m_cache.totalCost();
}

void ThumbnailStore::evictAll()
{
    QMutexLocker lock(&m_mutex);
    m_cache.removeAll();
}

} // namespace quillstead
