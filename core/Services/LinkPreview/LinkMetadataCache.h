#pragma once

#include "core/Services/Async/Cancellation.h"
#include "core/Services/LinkPreview/LinkMetadata.h"
#include "core/Services/LinkPreview/LinkPreviewStore.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace quillstead {

// The process's link metadata: the last `capacity` successful fetches, least recently used dropped
// first; concurrent requests for one link share one fetch; failures are never kept, so the next
// request fetches again. Keyed by the link exactly as it prints. Main thread; the shared one is
// SharedInstance<LinkMetadataCache>::get().
class LinkMetadataCache
{
public:
    using Fetch = std::function<QCoro::Task<std::optional<LinkMetadata>>(QUrl, CancellationToken)>;
    static constexpr qsizetype capacity = 100;

    // The default fetches with LinkMetadataFetcher. What was fetched is also kept in `store` for later
    // runs; the default store keeps nothing.
    explicit LinkMetadataCache(Fetch fetch = {}, LinkPreviewStore store = {});
    // The application's: fetching with LinkMetadataFetcher, kept in the cache folder.
    static LinkMetadataCache *makeDefault();
    // Running fetches are cancelled; their waiters get none.
    ~LinkMetadataCache();
    LinkMetadataCache(const LinkMetadataCache &) = delete;
    LinkMetadataCache &operator=(const LinkMetadataCache &) = delete;

    QCoro::Task<std::optional<LinkMetadata>> metadata(QUrl url);
    // The bytes of a page's picture or icon (LinkMetadataFetcher::fetchImage), kept like the metadata.
    QCoro::Task<std::optional<QByteArray>> picture(QUrl url);

    // Without fetching or touching the order: what a card can show at once.
    std::optional<LinkMetadata> cached(const QUrl &url) const;
    // Keys, most recently used first.
    QStringList recency() const;

    struct State; // shared with the running fetches, which outlive a call

private:
    std::shared_ptr<State> m_state;
};

} // namespace quillstead
