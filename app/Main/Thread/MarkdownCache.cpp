/*
 * Turns message text into parsed blocks and styled inline runs, remembering both by source text. A
 * lookup returns the stored value on a hit; on a miss it parses under a performance trace, stores
 * the result and returns it. The two caches fill and empty independently.
 */
#include "app/Main/Thread/MarkdownCache.h"

#include "app/Chat/LinkExtraction.h"
#include "app/Services/Diagnostics/PerfTrace.h"

#include <QHash>

namespace quillstead::MarkdownCache {

namespace {

QHash<QString, QList<MarkdownBlock>> &blockCache()
{
    static QHash<QString, QList<MarkdownBlock>> cache;
    return cache;
}

QHash<QString, InlineText> &inlineCache()
{
    static QHash<QString, InlineText> cache;
    return cache;
}

template <typename Value>
void store(QHash<QString, Value> &cache, const QString &key, const Value &value)
{
    // With 500 entries held, the next miss drops them all and the cache restarts with one. Callers
    // get values, not references, so a clear cannot invalidate what they hold.
    if (cache.size() >= capacity)
        cache.clear();
    cache.insert(key, value);
}

} // namespace

QList<MarkdownBlock> blocks(const QString &text)
{
    QHash<QString, QList<MarkdownBlock>> &cache = blockCache();
    if (!cache.isEmpty()) {
        if (const auto hit = cache.constFind(text); hit != cache.constEnd())
            return *hit;
    }
    const QList<MarkdownBlock> parsed
        = PerfTrace::measure("MarkdownCache.blocks.miss", 4, [&] { return MarkdownBlockParser::parse(text); });
    store(cache, text, parsed);
    return parsed;
}

InlineText convertInline(const QString &source)
{
    InlineText converted = MarkdownInline::attributed(source.isEmpty() ? QStringLiteral(" ") : source);
    // Detection runs on the converted text, so the link positions refer to what is displayed and
    // not to the markdown source.
    for (const LinkExtraction::DetectedLink &link : LinkExtraction::detect(converted.text))
        converted.linkBareRange(link.start, link.length, link.url);
    return converted;
}

InlineText inlineText(const QString &source)
{
    QHash<QString, InlineText> &cache = inlineCache();
    if (!cache.isEmpty()) {
        if (const auto hit = cache.constFind(source); hit != cache.constEnd())
            return *hit;
    }
    const InlineText converted
        = PerfTrace::measure("MarkdownCache.inline.miss", 4, [&] { return convertInline(source); });
    store(cache, source, converted);
    return converted;
}

qsizetype blockCacheSize()
{
    return blockCache().size();
}

qsizetype inlineCacheSize()
{
    return inlineCache().size();
}

} // namespace quillstead::MarkdownCache
