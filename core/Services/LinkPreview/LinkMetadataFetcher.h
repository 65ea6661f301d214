#pragma once

#include "core/Services/Async/Cancellation.h"
#include "core/Services/LinkPreview/LinkMetadata.h"

#include <QCoro/QCoroTask>

#include <chrono>
#include <optional>

namespace quillstead {

// Reads a web page's metadata over the HTTP seam: one GET of at most `maxBytes` (the head is at the
// top of a page), no cookies, redirects followed only between http and https, all within
// `timeLimit`. Anything but an http or https link, a status outside 200-299, a failure, the time
// limit or a cancellation yields none; none is ever logged or thrown.
namespace LinkMetadataFetcher {

inline constexpr std::chrono::milliseconds timeLimit{8000};
inline constexpr qsizetype maxBytes = 512 * 1024;
// A page's picture or icon: larger ones are not fetched whole and give none.
inline constexpr qsizetype maxImageBytes = 4 * 1024 * 1024;

bool isFetchable(const QUrl &url);
QCoro::Task<std::optional<LinkMetadata>> fetch(QUrl url, CancellationToken token = {});
// The bytes of a page's picture or icon under the same rules, at most maxImageBytes.
QCoro::Task<std::optional<QByteArray>> fetchImage(QUrl url, CancellationToken token = {});
// A site's small icon under the page's own limits: at most maxBytes.
QCoro::Task<std::optional<QByteArray>> fetchIcon(QUrl url, CancellationToken token = {});

} // namespace LinkMetadataFetcher

} // namespace quillstead
