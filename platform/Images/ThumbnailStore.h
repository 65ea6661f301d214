#pragma once

#include "core/Services/Images/ThumbnailDecoder.h"
#include "platform/Images/ThumbnailDecoding.h"

#include <QCoro/QCoroTask>
#include <QMutex>
#include <QThreadPool>

#include <optional>

namespace quillstead {

// Thumbnails of local files, decoded one at a time off the GUI thread and kept in a memory cache
// bounded by decoded bytes, least recently used out first. A request's whole work (the cache check
// included) runs in turn on the store's one worker, so two requests for the same file and size never
// decode twice: the second finds the first's result. The key carries the file's time and size, so an
// edited file is decoded again without being invalidated.
class ThumbnailStore
{
public:
    using Thumbnail = ThumbnailDecoder::Thumbnail;

    static constexpr qint64 sharedBudgetBytes = 50'331'648; // 48 MiB

    // A negative budget counts as 0 (every request decodes, nothing is cached).
    explicit ThumbnailStore(qint64 budgetBytes = sharedBudgetBytes);
    // Waits for the decode in progress.
    ~ThumbnailStore();
    static ThumbnailStore &shared();

    // Cached; none when the file is missing or no image.
    QCoro::Task<std::optional<Thumbnail>> thumbnail(QString path, int maxPixelSize);
    // Never cached.
    QCoro::Task<std::optional<Thumbnail>> thumbnail(QByteArray data, int maxPixelSize);

    // Whether a decode is running or waiting (the gallery waits for it before drawing a view).
    bool isDecoding() const { return m_worker.activeThreadCount() > 0; }
    qsizetype cachedCount() const;
    qint64 cachedBytes() const;
    void evictAll();

private:
    // Runs on the worker.
    std::optional<Thumbnail> cachedOrDecoded(const QString &path, int maxPixelSize);

    mutable QMutex m_mutex; // the cache: the worker writes it, the GUI thread reads its figures
    BoundedImageCache<ThumbnailKey, Thumbnail> m_cache;
    QThreadPool m_worker; // last: it finishes its work before the cache goes
};

} // namespace quillstead
