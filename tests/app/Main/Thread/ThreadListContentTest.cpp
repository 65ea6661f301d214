/*
 * Checks a structure that stores entry heights and answers prefix sums and searches by offset. A
 * plain vector is kept as the model: each change is made to both, and expectMatches then compares
 * all prefixes and both ends of each entry's span. Index 0 stands for the newest entry, so older
 * ones are appended and removed at the end.
 */
#include "app/Main/Thread/ThreadListContent.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace quillstead;

namespace {

// The tree answers as the plain list of values does: every prefix, and for every offset the count
// whose span holds it.
void expectMatches(const EntryHeights &tree, const std::vector<int> &values, const std::string &step)
{
    SCOPED_TRACE(step);
    ASSERT_EQ(tree.size(), qsizetype(values.size()));
    EXPECT_EQ(tree.prefix(0), 0);
    EXPECT_EQ(tree.countReaching(0), 0);
    qint64 sum = 0;
    for (std::size_t i = 0; i < values.size(); ++i) {
        // Heights must be above 0, or an entry would have no first offset. With 40 and 18, the
        // first entry holds offsets 1 to 40 and the second 41 to 58, so offset 40 gives 1 and 41
        // gives 2.
        const qint64 before = sum;
        sum += values[i];
        EXPECT_EQ(tree.prefix(qsizetype(i) + 1), sum) << "prefix " << i + 1;
        EXPECT_EQ(tree.countReaching(before + 1), qsizetype(i) + 1) << "first offset of " << i;
        EXPECT_EQ(tree.countReaching(sum), qsizetype(i) + 1) << "last offset of " << i;
    }
    EXPECT_EQ(tree.total(), sum);
    EXPECT_EQ(tree.countReaching(sum + 1), tree.size()) << "past the end";
}

TEST(EntryHeights, PrefixSumsAndTheSearchByOffsetFollowEveryChange)
{
    EntryHeights tree;
    std::vector<int> values;
    expectMatches(tree, values, "empty");
    values = {40, 18, 95, 30, 61};
    tree.assign(values);
    expectMatches(tree, values, "assigned");
    // Older entries loaded: appends across several powers of two.
    for (int i = 0; i < 37; ++i) {
        const int value = 19 + (i * 37) % 200;
        values.push_back(value);
        tree.append(value);
        expectMatches(tree, values, "append " + std::to_string(i));
    }
    struct Change
    {
        const char *name;
        qsizetype index;
        int delta;
    };
    // Five assigned and 37 appended entries make 42, so 41 is the last index. Its height is 19 +
    // 1332 % 200 = 151, and the change by -30 leaves it positive.
    const Change changes[] = {
        {"the newest grows", 0, 250}, {"the oldest shrinks", 41, -30}, {"one in the middle grows", 16, 7},
        {"and shrinks back", 16, -7}, {"a power of two", 31, 12},
    };
    for (const Change &change : changes) {
        values[std::size_t(change.index)] += change.delta;
        tree.add(change.index, change.delta);
        expectMatches(tree, values, change.name);
    }
    // The oldest entry gives way (a day divider moving above older entries), then more come.
    for (const char *step : {"the oldest removed", "and the next oldest"}) {
        values.pop_back();
        tree.removeLast();
        expectMatches(tree, values, step);
    }
    values.push_back(77);
    tree.append(77);
    expectMatches(tree, values, "appended after a removal");
    tree.clear();
    values.clear();
    expectMatches(tree, values, "cleared");
    tree.append(5);
    values.push_back(5);
    expectMatches(tree, values, "appended after clearing");
}

} // namespace
