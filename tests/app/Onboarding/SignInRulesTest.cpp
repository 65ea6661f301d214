/*
 * Pins down two pure pieces of the sign-in screen: which roster entries fill the testimonial
 * column at a given cycle, and how a new attempt makes earlier tokens stale.
 */
#include "app/Onboarding/SignInRules.h"

#include <gtest/gtest.h>

using namespace quillstead;
using namespace quillstead::SignInRules;

namespace {

TEST(SignInRules, TheTestimonialColumnWrapsAroundTheRoster)
{
    // Two entries before the middle and three after, all modulo the count: cycle 7 of 8 gives 5
    // and 6, then 7, then 0, 1, 2. A negative cycle wraps upwards, so -3 centres on 5.
    const struct
    {
        qint64 cycle;
        int count;
        TestimonialColumn column;
    } rows[] = {
        {0, 8, {{6, 7}, 0, {1, 2, 3}}}, {1, 8, {{7, 0}, 1, {2, 3, 4}}},
        {7, 8, {{5, 6}, 7, {0, 1, 2}}}, {8 * 1000 + 2, 8, {{0, 1}, 2, {3, 4, 5}}},
        {0, 1, {{0, 0}, 0, {0, 0, 0}}}, {-3, 8, {{3, 4}, 5, {6, 7, 0}}},
    };
    for (const auto &row : rows)
        EXPECT_EQ(testimonialColumn(row.cycle, row.count), row.column) << row.cycle << " of " << row.count;
}

TEST(SignInRules, EachAttemptTakesTheNextToken)
{
    SignInAttemptGate gate;
    const qint64 first = gate.begin();
    const qint64 second = gate.begin();
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 2);
    EXPECT_FALSE(gate.isCurrent(first));
    EXPECT_TRUE(gate.isCurrent(second));
    EXPECT_EQ(gate, (SignInAttemptGate{2, true}));
}

} // namespace
