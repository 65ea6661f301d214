/*
 * Adapts a ThumbnailStore to the loader signature the thumbnail widgets call, turning its result
 * into their own Thumbnail.
 */
#include "app/Main/Design/ThumbnailLoading.h"

#include "platform/Images/ThumbnailStore.h"

namespace quillstead {

namespace {

// `path` is taken by value so it lives in the coroutine across the wait.
QCoro::Task<std::optional<Thumbnail>> loadThrough(ThumbnailStore *store, QString path, int maxPixelSize)
{
    std::optional<ThumbnailStore::Thumbnail> decoded = co_await store->thumbnail(std::move(path), maxPixelSize);
    if (!decoded)
        co_return std::nullopt;
    co_return Thumbnail{std::move(decoded->image), decoded->naturalSize};
}

} // namespace

// The loader keeps only a pointer, so `store` must outlive it and its running loads.
ThumbnailLoader thumbnailLoader(ThumbnailStore &store)
{
    return
        [store = &store](QString path, int maxPixelSize) { return loadThrough(store, std::move(path), maxPixelSize); };
}

ThumbnailLoader sharedThumbnailLoader()
{
    return thumbnailLoader(ThumbnailStore::shared());
}

} // namespace quillstead
