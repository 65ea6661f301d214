/*
 * Checks how the HTTP status of a dismissal, or the lack of one, becomes an outcome, and whether
 * that outcome removes the card.
 */
#include "core/Chat/Model/CatchupDismissOutcome.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using namespace quillstead;

namespace {

TEST(CatchupDismissOutcome, ReadsTheAnswer)
{
    // 299 and 300 mark the upper edge of success. 404 means already gone, but 410 counts as
    // failed, as does a missing status.
    const std::vector<std::pair<std::optional<int>, CatchupDismissOutcome>> cases = {
        {204, CatchupDismissOutcome::removed}, {299, CatchupDismissOutcome::removed},
        {300, CatchupDismissOutcome::failed},  {404, CatchupDismissOutcome::alreadyGone},
        {410, CatchupDismissOutcome::failed},  {std::nullopt, CatchupDismissOutcome::failed},
    };
    for (const auto &[status, expected] : cases)
        EXPECT_EQ(CatchupDismissOutcome::from(status), expected) << (status ? *status : -1);
    EXPECT_TRUE(CatchupDismissOutcome(CatchupDismissOutcome::alreadyGone).removesCard());
    EXPECT_FALSE(CatchupDismissOutcome(CatchupDismissOutcome::failed).removesCard());
}

} // namespace
