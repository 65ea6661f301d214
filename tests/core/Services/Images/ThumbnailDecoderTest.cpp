/*
 * Covers the parts of thumbnail loading that need no real image: size arithmetic, a cost-bounded
 * cache, the key that ties a cached thumbnail to a file's state, and the decisions taken around a
 * load. Most tests are tables of plain values. The cache rows are small scripts run against a new
 * cache with a budget of 100, whose evictions, surviving keys and total cost are then compared.
 * The key test writes a real file in a temporary directory.
 */
#include "core/Services/Images/ThumbnailDecoder.h"

#include "tests/support/TempFixtures.h"

#include <QFile>
#include <QThread>

#include <gtest/gtest.h>

#include <limits>

namespace quillstead {
namespace {

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

TEST(ThumbnailDecoderTest, MaxPixelSize)
{
    struct Row
    {
        const char *name;
        double points;
        double scale;
        int expected;
    };
    // The result is points times scale, rounded up and held within 1 to 4096: 100.2 * 1.5 = 150.3
    // gives 151, and 3000 * 2 = 6000 gives 4096. A scale that is zero, negative or not finite
    // counts as 1. An infinite length goes to the upper bound, but a NaN length goes to the lower
    // one. In the huge row the product overflows to infinity and must still end at 4096.
    const std::vector<Row> rows{
        {"1x", 620, 1, 620},
        {"2x", 620, 2, 1240},
        {"rounded up", 100.2, 1.5, 151},
        {"zero scale counts as 1", 300, 0, 300},
        {"negative scale counts as 1", 300, -2, 300},
        {"infinite scale counts as 1", 300, inf, 300},
        {"nan scale counts as 1", 300, nan, 300},
        {"zero length", 0, 2, 1},
        {"negative length", -5, 2, 1},
        {"nan length", nan, 2, 1},
        {"infinite length", inf, 2, 4096},
        {"clamped above", 3000, 2, 4096},
        {"huge finite", 1e308, 10, 4096},
        {"tiny", 0.01, 1, 1},
    };
    for (const Row &row : rows)
        EXPECT_EQ(ThumbnailDecoder::maxPixelSize(row.points, row.scale), row.expected) << row.name;
}

TEST(ThumbnailDecoderTest, DisplaySizeShrinksToFitAndNeverEnlarges)
{
    struct Row
    {
        const char *name;
        QSizeF natural;
        double maxDim;
        QSizeF expected;
    };
    // Both sides shrink by one factor, so the aspect ratio holds: 2000 by 1000 within 620 scales
    // by 0.31 to 620 by 310. Halves round up here, as 5 * 0.5 = 2.5 gives 3. If either side is not
    // a positive finite number, the result is a square of maxDim.
    const std::vector<Row> rows{
        {"smaller stays", {120, 80}, 620, {120, 80}},    {"wide shrinks", {2000, 1000}, 620, {620, 310}},
        {"tall shrinks", {1000, 3000}, 300, {100, 300}}, {"half rounds away from zero", {200, 5}, 100, {100, 3}},
        {"zero side", {0, 100}, 200, {200, 200}},        {"negative side", {-10, 100}, 200, {200, 200}},
        {"infinite side", {inf, 100}, 200, {200, 200}},  {"nan side", {nan, 100}, 200, {200, 200}},
    };
    for (const Row &row : rows)
        EXPECT_EQ(ThumbnailDecoder::displaySize(row.natural, row.maxDim), row.expected) << row.name;
}

using Cache = BoundedImageCache<QString, int>;

TEST(BoundedImageCacheTest, EvictsTheLeastRecentlyUsedWithinTheBudget)
{
    struct Row
    {
        const char *name;
        std::function<QList<QString>(Cache &)> act; // the evictions of the last insert
        QList<QString> expectedEvicted;
        QStringList expectedKept;
        qint64 expectedCost;
    };
    // The arguments of insert are value, cost and key. In the first two rows a and b cost 80
    // together and c would make 120, so one of them must go. Reading with value makes a the
    // newest, so b is evicted; peek leaves the order alone, so a is.
    const std::vector<Row> rows{
        {"a read saves the oldest",
         [](Cache &cache) {
             cache.insert(1, 40, "a");
             cache.insert(2, 40, "b");
             cache.value("a");
             return cache.insert(3, 40, "c");
         },
         {"b"},
         {"a", "c"},
         80},
        {"a peek does not",
         [](Cache &cache) {
             cache.insert(1, 40, "a");
             cache.insert(2, 40, "b");
             cache.peek("a");
             return cache.insert(3, 40, "c");
         },
         {"a"},
         {"b", "c"},
         80},
        {"a value over the budget is not stored and evicts nothing",
         [](Cache &cache) {
             cache.insert(1, 40, "a");
             return cache.insert(2, 101, "b");
         },
         {},
         {"a"},
         40},
        {"reinserting replaces the cost and makes the key newest",
         [](Cache &cache) {
             cache.insert(1, 40, "a");
             cache.insert(2, 40, "b");
             // The total drops from 80 to 50 as a now costs 10 instead of 40. Adding c makes 110,
             // and b, by now the oldest, is evicted to leave 70.
             cache.insert(9, 10, "a");
             return cache.insert(3, 60, "c");
         },
         {"b"},
         {"a", "c"},
         70},
        {"reinserting over the budget drops the old value",
         [](Cache &cache) {
             cache.insert(1, 40, "a");
             // The new value is too costly to store, yet the old one must go as well, or later
             // reads of a would return an outdated value. The removal is not reported as an
             // eviction.
             return cache.insert(2, 101, "a");
         },
         {},
         {},
         0},
        {"one insert can evict several, oldest first",
         [](Cache &cache) {
             cache.insert(1, 30, "a");
             cache.insert(2, 30, "b");
             cache.insert(3, 30, "c");
             // The total would be 180. Dropping a and b still leaves 120, so c has to go too.
             return cache.insert(4, 90, "d");
         },
         {"a", "b", "c"},
         {"d"},
         90},
        {"a negative cost counts as nothing",
         [](Cache &cache) {
             cache.insert(1, 100, "a");
             // Were -5 subtracted, the total would read 95 and the cache could later hold more
             // than its budget.
             return cache.insert(2, -5, "b");
         },
         {},
         {"a", "b"},
         100},
    };
    for (const Row &row : rows) {
        Cache cache(100);
        EXPECT_EQ(row.act(cache), row.expectedEvicted) << row.name;
        EXPECT_EQ(cache.count(), row.expectedKept.size()) << row.name;
        // Looks with peek rather than value, so the check does not change the order of use.
        for (const QString &key : row.expectedKept)
            EXPECT_TRUE(cache.peek(key).has_value()) << row.name << ": " << qPrintable(key);
        EXPECT_EQ(cache.totalCost(), row.expectedCost) << row.name;
    }
}

TEST(BoundedImageCacheTest, ABudgetOfNothingCachesNothing)
{
    // A negative budget is raised to 0, so even a cost of 1 is over it and is not stored.
    Cache cache(-10);
    EXPECT_EQ(cache.budget(), 0);
    cache.insert(1, 1, "a");
    EXPECT_EQ(cache.count(), 0);
    Cache empty(100);
    empty.insert(1, 10, "a");
    empty.removeAll();
    EXPECT_EQ(empty.count(), 0);
    EXPECT_EQ(empty.totalCost(), 0);
    EXPECT_FALSE(empty.value("a"));
}

TEST(ThumbnailKeyTest, FollowsTheFileOnDisk)
{
    test::TempDir dir;
    const QString path = dir.filePath(QStringLiteral("a.png"));
    EXPECT_FALSE(ThumbnailKey::make(path, 100)) << "missing file";
    {
        // The inner scope closes the file, which flushes its bytes to disk before the key is made
        // from its size and modification time.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("12345");
    }
    const std::optional<ThumbnailKey> first = ThumbnailKey::make(path, 100);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->sizeBytes, 5);
    EXPECT_GT(first->modified, 0);
    EXPECT_NE(ThumbnailKey::make(path, 200), first) << "another pixel size";
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::Append));
        // One more byte makes the size 6, so the keys differ even if both writes fall within the
        // same tick of the file's timestamp.
        file.write("6");
    }
    EXPECT_NE(ThumbnailKey::make(path, 100), first) << "a rewritten file";
    // The two zeros compare equal but differ in their bits. Equal keys must hash alike, or a hash
    // lookup could miss an entry that is there.
    const ThumbnailKey plusZero{QStringLiteral("p"), 0.0, 1, 1};
    const ThumbnailKey minusZero{QStringLiteral("p"), -0.0, 1, 1};
    EXPECT_EQ(plusZero, minusZero);
    EXPECT_EQ(qHash(plusZero), qHash(minusZero));
}

TEST(ThumbnailLoadPlanTest, PrepareAndOutcome)
{
    using ThumbnailLoadPlan::Outcome;
    using ThumbnailLoadPlan::Preparation;
    // An unchanged path needs nothing done, while a different path, or none before, sets both
    // flags.
    EXPECT_EQ(ThumbnailLoadPlan::prepare(QStringLiteral("/a"), QStringLiteral("/a")), (Preparation{false, false}));
    EXPECT_EQ(ThumbnailLoadPlan::prepare(QStringLiteral("/a"), QStringLiteral("/b")), (Preparation{true, true}));
    EXPECT_EQ(ThumbnailLoadPlan::prepare(std::nullopt, QStringLiteral("/a")), (Preparation{true, true}));
    // The second flag matters only when the first is false, where it decides between keeping what
    // exists and failing.
    EXPECT_EQ(ThumbnailLoadPlan::outcome(true, true), Outcome::show);
    EXPECT_EQ(ThumbnailLoadPlan::outcome(true, false), Outcome::show);
    EXPECT_EQ(ThumbnailLoadPlan::outcome(false, true), Outcome::keepExisting);
    EXPECT_EQ(ThumbnailLoadPlan::outcome(false, false), Outcome::fail);
}

} // namespace
} // namespace quillstead
