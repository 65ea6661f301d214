#include "core/Chat/Markdown/SanitizedBodyCache.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using namespace quillstead;

namespace {

// The counter is shared, so calls made through a copy of this object still show up in the test's
// own instance, and atomic, because the cache may call it from several threads.
struct CountingFinalize
{
    std::shared_ptr<std::atomic<int>> calls = std::make_shared<std::atomic<int>>(0);
    QString operator()(const QString &body) const
    {
        ++*calls;
        // Trimming and upper case make a sanitized body easy to tell from the stored one: " hi "
        // becomes "HI".
        return body.trimmed().toUpper();
    }
};

// The field cached is the expected cache size and also the expected number of sanitizer calls, 0
// or 1.
struct DisplayCase
{
    const char *name;
    bool isAssistant;
    bool isSending;
    const char *shown;
    int cached;
};

TEST(SanitizedBodyCache, OnlyFinishedAssistantRepliesAreSanitizedAndCached)
{
    const DisplayCase cases[] = {
        {"user message as stored", false, false, " hi ", 0},
        {"user message while sending", false, true, " hi ", 0},
        {"streaming reply as stored", true, true, " hi ", 0},
        {"finished reply sanitized", true, false, "HI", 1},
    };
    for (const DisplayCase &c : cases) {
        // Each row gets a new counter and cache, so its counts start from zero.
        CountingFinalize finalize;
        SanitizedBodyCache cache(finalize);
        EXPECT_EQ(cache.displayBody(QStringLiteral(" hi "), c.isAssistant, c.isSending), QLatin1String(c.shown))
            << c.name;
        EXPECT_EQ(cache.size(), c.cached) << c.name;
        EXPECT_EQ(*finalize.calls, c.cached) << c.name;
    }
}

TEST(SanitizedBodyCache, ComputesOncePerBodyAndFlushesWholeWhenFull)
{
    CountingFinalize finalize;
    SanitizedBodyCache cache(finalize);
    for (int i = 0; i < SanitizedBodyCache::capacity; ++i)
        cache.displayBody(QString::number(i), true, false);
    EXPECT_EQ(cache.size(), SanitizedBodyCache::capacity);
    EXPECT_EQ(cache.displayBody(QStringLiteral("7"), true, false), QStringLiteral("7"));
    EXPECT_EQ(*finalize.calls, SanitizedBodyCache::capacity) << "a hit sanitizes nothing";
    EXPECT_EQ(cache.size(), SanitizedBodyCache::capacity) << "a hit flushes nothing";

    EXPECT_EQ(cache.displayBody(QStringLiteral("new one"), true, false), QStringLiteral("NEW ONE"));
    // A new body on a full cache drops all the old entries and leaves just itself, rather than
    // evicting a single one.
    EXPECT_EQ(cache.size(), 1);
}

TEST(SanitizedBodyCache, ManyThreadsAgreeOnEveryBody)
{
    CountingFinalize finalize;
    SanitizedBodyCache cache(finalize);
    std::vector<std::thread> threads;
    std::atomic<int> wrong{0};
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 3000; ++i) {
                // Indexes 2500 to 2999 repeat the first 500 bodies, so each thread asks for some
                // of them twice.
                const QString body = QStringLiteral("body %1").arg(i % 2500);
                if (cache.displayBody(body, true, false) != body.toUpper())
                    ++wrong;
            }
        });
    }
    // The threads use the cache and the counter by reference, so they must end before the checks
    // read them and before these locals go away.
    for (std::thread &thread : threads)
        thread.join();
    EXPECT_EQ(wrong, 0);
    EXPECT_LE(cache.size(), SanitizedBodyCache::capacity);
}

} // namespace
