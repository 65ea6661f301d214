/*
 * Answers a request for link metadata from memory first, then from the disk store, then from a
 * fetch shared by callers with the same key; pictures come from the store or a fetch of their own.
 * The state sits in a shared State to which each coroutine holds its own pointer, so the cache
 * object may go while a fetch is suspended, and its destructor only cancels the lifetime token. A
 * fetch begun by metadata() ends in runFetch(), which clears the inflight entry, fills store and
 * memory, then completes the waiters.
 */
#include "core/Services/LinkPreview/LinkMetadataCache.h"

#include "core/Services/Async/Async.h"
#include "core/Services/Async/Completion.h"
#include "core/Services/LinkPreview/LinkMetadataFetcher.h"

#include <QHash>
#include <QStringList>

namespace quillstead {

using Result = std::optional<LinkMetadata>;

struct LinkMetadataCache::State
{
    Fetch fetch;
    LinkPreviewStore store;
    CancellationSource lifetime;
    QHash<QString, LinkMetadata> cache;
    QStringList lru; // exactly the keys of `cache`
    QHash<QString, Completion<Result>> inflight;

    void touch(const QString &key)
    {
        lru.removeOne(key);
        lru.prepend(key);
    }
    // The last key is the least recently used one. Taking it from both containers keeps them in
    // step: at 101 keys one goes and 100 stay.
    void evictIfNeeded()
    {
        while (lru.size() > capacity)
            cache.remove(lru.takeLast());
    }
};

namespace {

QString keyOf(const QUrl &url)
{
    return url.toString();
}

// Stores the outcome before any waiter resumes, so a waiter that asks again hits the cache.
QCoro::Task<void> runFetch(std::shared_ptr<LinkMetadataCache::State> state, QString key, QUrl url,
                           Completion<Result> done)
{
    Result result;
    try {
        result = co_await state->fetch(url, state->lifetime.token());
    } catch (...) {
        result.reset();
    }
    // The fetch may still return a value after the destructor has cancelled; dropping it here
    // keeps it out of the store.
    if (state->lifetime.token().isCancelled())
        result.reset();
    state->inflight.remove(key);
    if (result) {
        // The store files this under result->url, memory under key, so a later run finds it only
        // if both print alike.
        state->store.keepMetadata(*result);
        state->cache.insert(key, *result);
        state->touch(key);
        state->evictIfNeeded();
    }
    done.complete(result);
}

} // namespace

LinkMetadataCache::LinkMetadataCache(Fetch fetch, LinkPreviewStore store)
    : m_state(
        std::make_shared<State>(State{fetch ? std::move(fetch) : Fetch(LinkMetadataFetcher::fetch), std::move(store)}))
{
}

LinkMetadataCache *LinkMetadataCache::makeDefault()
{
    return new LinkMetadataCache({}, LinkPreviewStore::inCacheFolder());
}

QCoro::Task<std::optional<QByteArray>> LinkMetadataCache::picture(QUrl url)
{
    // This copy keeps State alive across the co_await, even if the cache is destroyed meanwhile.
    const std::shared_ptr<State> state = m_state;
    if (std::optional<QByteArray> kept = state->store.image(url))
        co_return kept;
    std::optional<QByteArray> bytes = co_await LinkMetadataFetcher::fetchImage(url, state->lifetime.token());
    if (bytes && !state->lifetime.token().isCancelled())
        state->store.keepImage(url, *bytes);
    co_return bytes;
}

LinkMetadataCache::~LinkMetadataCache()
{
    m_state->lifetime.cancel();
}

QCoro::Task<Result> LinkMetadataCache::metadata(QUrl url)
{
    const std::shared_ptr<State> state = m_state;
    const QString key = keyOf(url);
    if (!state->cache.isEmpty()) {
        if (const auto hit = state->cache.constFind(key); hit != state->cache.constEnd()) {
            state->touch(key);
            co_return *hit;
        }
    }
    // Kept from an earlier run.
    if (std::optional<LinkMetadata> kept = state->store.metadata(url)) {
        state->cache.insert(key, *kept);
        state->touch(key);
        state->evictIfNeeded();
        co_return kept;
    }
    Completion<Result> done;
    if (const auto running = state->inflight.constFind(key); running != state->inflight.constEnd()) {
        done = *running;
    } else {
        // Inserted before the fetch starts: runFetch() may finish without suspending, and its
        // remove() must find this entry, or later callers would be handed an old outcome.
        state->inflight.insert(key, done);
        detach(runFetch(state, key, url, done), "LinkMetadataCache.fetch");
    }
    co_return co_await done.wait();
}

std::optional<LinkMetadata> LinkMetadataCache::cached(const QUrl &url) const
{
    if (const auto hit = m_state->cache.constFind(keyOf(url)); hit != m_state->cache.constEnd())
        return *hit;
    return std::nullopt;
}

QStringList LinkMetadataCache::recency() const
{
    return m_state->lru;
}

} // namespace quillstead
