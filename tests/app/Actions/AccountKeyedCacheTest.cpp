/*
 * Pins down how AccountKeyedCache turns an optional account into a key, when it serves an entry
 * and what an invalidation removes. The three tests share the key rule: storing, reading and
 * invalidating all accept untrimmed addresses, and an account that is absent or blank falls under
 * one reserved key. Times are fixed and passed in, so no test waits on a clock.
 */
#include "core/Actions/Appliers/AccountKeyedCache.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace quillstead;

namespace {

using Cache = AccountKeyedCache<QString>;

TEST(AccountKeyedCache, KeyRule)
{
    struct Row
    {
        const char *name;
        std::optional<QString> account;
        QString key;
    };
    const std::vector<Row> rows{
        {"absent", std::nullopt, QStringLiteral("__primary__")},
        {"empty", QString(), QStringLiteral("__primary__")},
        {"two blanks", QStringLiteral("  "), QStringLiteral("__primary__")},
        {"tabs and a no-break space", QStringLiteral("\t\u00a0\t"), QStringLiteral("__primary__")},
        {"the reserved key itself", QStringLiteral("__primary__"), QStringLiteral("__primary__")},
        {"blanks around an address", QStringLiteral(" a@example.com\t"), QStringLiteral("a@example.com")},
        {"a line break is not trimmed", QStringLiteral("a@example.com\n"), QStringLiteral("a@example.com\n")},
        {"a lone line break is a key", QStringLiteral("\n"), QStringLiteral("\n")},
        {"case is kept", QStringLiteral("A@Example.com"), QStringLiteral("A@Example.com")},
        {"inner blanks stay", QStringLiteral(" a b "), QStringLiteral("a b")},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Cache::key(row.account), row.key);
    }
}

// The expiry itself is already too late: stored until 1010, the entry is served at 1009 and not at
// 1010. contains() still finds it afterwards, so a read that misses does not remove it.
TEST(AccountKeyedCache, ServesUntilTheExpiryAndKeepsExpiredEntries)
{
    const QDateTime now = QDateTime::fromSecsSinceEpoch(1000, Qt::UTC);
    Cache cache;
    cache.store(QStringLiteral("t"), QStringLiteral(" a@example.com "), now.addSecs(10));
    EXPECT_EQ(cache.value(QStringLiteral("a@example.com"), now.addSecs(9)), QStringLiteral("t"));
    EXPECT_EQ(cache.value(QStringLiteral("a@example.com"), now.addSecs(10)), std::nullopt);
    EXPECT_TRUE(cache.contains(QStringLiteral("a@example.com")));
    // Another spelling is another account.
    EXPECT_EQ(cache.value(QStringLiteral("A@example.com"), now), std::nullopt);
}

// Each row starts from three entries, two addresses and the reserved key. Anything that maps to
// the reserved key clears the whole cache, not just that one entry, hence 0 left rather than 2.
TEST(AccountKeyedCache, InvalidateOneAccountOrAll)
{
    struct Row
    {
        const char *name;
        std::optional<QString> invalidated;
        qsizetype left;
    };
    const std::vector<Row> rows{
        {"one address", QStringLiteral("a@example.com"), 2},
        {"one address with blanks", QStringLiteral(" a@example.com "), 2},
        {"an address not cached", QStringLiteral("z@example.com"), 3},
        {"absent", std::nullopt, 0},
        {"blank", QStringLiteral(" "), 0},
        {"the reserved key", QStringLiteral("__primary__"), 0},
    };
    const QDateTime later = QDateTime::fromSecsSinceEpoch(5000, Qt::UTC);
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        Cache cache;
        cache.store(QStringLiteral("a"), QStringLiteral("a@example.com"), later);
        cache.store(QStringLiteral("b"), QStringLiteral("b@example.com"), later);
        cache.store(QStringLiteral("p"), std::nullopt, later);
        cache.invalidate(row.invalidated);
        EXPECT_EQ(cache.size(), row.left);
    }
}

} // namespace
