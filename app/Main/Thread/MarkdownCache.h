#pragma once

#include "core/Chat/Markdown/MarkdownBlockParser.h"
#include "core/Chat/Markdown/MarkdownInline.h"

namespace quillstead {

// The parsed blocks of message bodies and the styled text of their inline runs, kept per exact source
// text so that re-evaluating a message row costs lookups only. Each dictionary is emptied whole when
// it reaches `capacity` (right before the new entry goes in). Main thread only.
namespace MarkdownCache {

inline constexpr qsizetype capacity = 500;

QList<MarkdownBlock> blocks(const QString &text);
// An empty run is converted as one space. Bare web addresses become links; markdown links keep
// their own destinations.
InlineText inlineText(const QString &source);
// The same conversion without the cache (table cells).
InlineText convertInline(const QString &source);

qsizetype blockCacheSize();
qsizetype inlineCacheSize();

} // namespace MarkdownCache

} // namespace quillstead
