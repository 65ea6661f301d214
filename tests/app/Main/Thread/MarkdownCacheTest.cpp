/*
 * Checks that a text is parsed once and then answered from the cache, that each of the two caches
 * empties itself when a new text arrives at capacity, and that inline conversion links bare
 * addresses. The caches are reached through static calls and keep their entries between tests, so
 * the first two tests use texts made unique by a fresh UUID. The parse count comes from a trace
 * window that each reading resets.
 */
#include "app/Main/Thread/MarkdownCache.h"
#include "app/Services/Diagnostics/PerfTrace.h"
#include "tests/support/QtPrinters.h"

#include <QDateTime>
#include <QUuid>
#include <gtest/gtest.h>

using namespace quillstead;

namespace {

int misses(const char *site)
{
    // The window's counts since the last snapshot; taking one starts a new window.
    const auto snapshot = PerfTrace::shared().snapshotAndReset(QDateTime::currentDateTimeUtc());
    return snapshot.stats.value(QLatin1String(site)).count;
}

QString unique()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

TEST(MarkdownCache, ParsesATextOnceAndAnswersEqually)
{
    const QString text = QStringLiteral("# Title %1\n\n- a\n- b").arg(unique());
    // Called for its reset alone: misses counted earlier are dropped, so the later reading of 1
    // covers just the two calls below.
    misses("MarkdownCache.blocks.miss");
    const QList<MarkdownBlock> first = MarkdownCache::blocks(text);
    const QList<MarkdownBlock> second = MarkdownCache::blocks(text);
    EXPECT_EQ(first, second);
    EXPECT_EQ(first.size(), 2);
    EXPECT_EQ(misses("MarkdownCache.blocks.miss"), 1);
}

TEST(MarkdownCache, EachCacheFlushesWholeAtItsCapacity)
{
    struct Case
    {
        const char *name;
        std::function<void(const QString &)> ask;
        std::function<qsizetype()> size;
    };
    const Case cases[] = {
        {"blocks", [](const QString &t) { MarkdownCache::blocks(t); }, &MarkdownCache::blockCacheSize},
        {"inline", [](const QString &t) { MarkdownCache::inlineText(t); }, &MarkdownCache::inlineCacheSize},
    };
    for (const Case &c : cases) {
        const QString kept = unique();
        c.ask(kept);
        // The cache may already hold entries from other tests, so it is filled up to capacity and
        // not by a fixed number. If asking for kept flushed a full cache, kept is still the entry
        // left in it.
        while (c.size() < MarkdownCache::capacity)
            c.ask(unique());
        c.ask(kept);
        EXPECT_EQ(c.size(), MarkdownCache::capacity) << c.name << ": a present text flushes nothing";
        c.ask(unique());
        EXPECT_EQ(c.size(), 1) << c.name << ": the new text is all that is left";
    }
}

TEST(MarkdownCache, InlineRunsLinkBareAddressesAndKeepLineBreaks)
{
    const InlineText empty = MarkdownCache::inlineText(QString());
    EXPECT_EQ(empty.text, QStringLiteral(" "));

    const InlineText run = MarkdownCache::inlineText(
        QStringLiteral("see https://a.test/x and [docs](https://b.test/d)\n**www.c.test**"));
    EXPECT_EQ(run.text, QStringLiteral("see https://a.test/x and docs\nwww.c.test"));
    QList<std::pair<QString, QUrl>> links;
    for (const InlineRun &r : run.runs) {
        // Plain runs have an empty link and are passed over. Start and length index the converted
        // text, not the markdown source.
        if (!r.link.isEmpty())
            links.append({run.text.mid(r.start, r.length), r.link});
    }
    const QList<std::pair<QString, QUrl>> expected{
        {QStringLiteral("https://a.test/x"), QUrl(QStringLiteral("https://a.test/x"))},
        {QStringLiteral("docs"), QUrl(QStringLiteral("https://b.test/d"))},
        {QStringLiteral("www.c.test"), QUrl(QStringLiteral("http://www.c.test"))},
    };
    EXPECT_EQ(links, expected);
    EXPECT_EQ(MarkdownCache::convertInline(QStringLiteral("a | https://t.test")).runs.size(), 2)
        << "cells link bare addresses too";
}

} // namespace
