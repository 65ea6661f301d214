/*
 * Checks the channel filter above the catch-up drafts, where no value stands for all channels.
 * Toggling yields the new choice, effective drops a choice whose channel is no longer on offer,
 * and matches applies the result to a draft.
 */
#include "core/Chat/Catchup/CatchupChannelFilter.h"

#include <gtest/gtest.h>

using namespace quillstead;

namespace {

CatchupDraftPayload on(const QString &channel)
{
    CatchupDraftPayload p;
    p.channel = channel;
    return p;
}

TEST(CatchupChannelFilter, ChipsToggleAndFallBackToAll)
{
    const QString slack = QStringLiteral("slack");
    // Choosing the selected channel again clears the filter; choosing another replaces it, so at
    // most one is active.
    EXPECT_EQ(CatchupChannelFilter::toggled(slack, slack), std::nullopt);
    EXPECT_EQ(CatchupChannelFilter::toggled(std::nullopt, slack), slack);
    EXPECT_EQ(CatchupChannelFilter::toggled(QStringLiteral("email"), slack), slack);
    EXPECT_EQ(CatchupChannelFilter::effective(slack, {QStringLiteral("email")}), std::nullopt);
    EXPECT_EQ(CatchupChannelFilter::effective(slack, {QStringLiteral("email"), slack}), slack);
    EXPECT_TRUE(CatchupChannelFilter::matches(on(slack), std::nullopt));
    // The comparison is case sensitive, so "Slack" does not match "slack".
    EXPECT_FALSE(CatchupChannelFilter::matches(on(slack), QStringLiteral("Slack")));
}

TEST(CatchupChannelFilter, CountsMostFirstThenByName)
{
    const QList<CatchupDraftPayload> payloads{on(QStringLiteral("email")), on(QStringLiteral("slack")),
                                              on(QStringLiteral("email")), on(QStringLiteral("imessage")),
                                              on(QStringLiteral("slack"))};
    // Email and slack tie at 2 and are ordered by name.
    const QList<std::pair<QString, qsizetype>> expected{
        {QStringLiteral("email"), 2}, {QStringLiteral("slack"), 2}, {QStringLiteral("imessage"), 1}};
    EXPECT_EQ(CatchupChannelFilter::counts(payloads), expected);
    EXPECT_TRUE(CatchupChannelFilter::counts({}).isEmpty());
}

} // namespace
