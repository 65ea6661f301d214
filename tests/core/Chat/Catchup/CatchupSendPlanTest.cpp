#include "core/Chat/Catchup/CatchupSendPlan.h"

#include <gtest/gtest.h>

using namespace quillstead;
using namespace quillstead::CatchupSendPlans;

namespace {

CatchupReplyTarget sendable()
{
    CatchupReplyTarget t;
    t.sendable = true;
    return t;
}

struct PlanCase
{
    const char *name;
    ThreadChannel channel;
    std::function<void(CatchupReplyTarget &)> fill;
    CatchupSendPlan expected;
};

TEST(CatchupSendPlan, EachChannelCleansItsAddressesOrRefuses)
{
    const QString sender = QStringLiteral("Dana");
    const std::vector<PlanCase> cases{
        {"mail with blanks around the address", ThreadChannel::email,
         [](auto &t) {
             t.emailTo = QStringLiteral("  a@b.c \n");
             t.subject = QStringLiteral("Budget");
         },
         Email{QStringLiteral("a@b.c"), QStringLiteral("Re: Budget"), std::nullopt, std::nullopt}},
        {"RE: in any case stays", ThreadChannel::email,
         [](auto &t) {
             t.emailTo = QStringLiteral("a@b.c");
             t.subject = QStringLiteral("rE: Budget");
         },
         Email{QStringLiteral("a@b.c"), QStringLiteral("rE: Budget"), std::nullopt, std::nullopt}},
        {"no subject names the sender", ThreadChannel::email, [](auto &t) { t.emailTo = QStringLiteral("a@b.c"); },
         Email{QStringLiteral("a@b.c"), QStringLiteral("Re: Dana"), std::nullopt, std::nullopt}},
        {"blank thread id is absent", ThreadChannel::email,
         [](auto &t) {
             t.emailTo = QStringLiteral("a@b.c");
             t.gmailThreadId = QStringLiteral("  ");
             t.gmailMessageId = QStringLiteral(" m1 ");
         },
         Email{QStringLiteral("a@b.c"), QStringLiteral("Re: Dana"), std::nullopt, QStringLiteral("m1")}},
        {"capital O provider is Outlook", ThreadChannel::email,
         [](auto &t) {
             t.emailTo = QStringLiteral("a@b.c");
             t.mailProvider = QStringLiteral("Outlook");
             t.outlookMessageId = QStringLiteral("o1");
         },
         OutlookEmail{QStringLiteral("a@b.c"), QStringLiteral("Re: Dana"), QStringLiteral("o1")}},
        {"provider is not trimmed", ThreadChannel::email,
         [](auto &t) {
             t.emailTo = QStringLiteral("a@b.c");
             t.mailProvider = QStringLiteral(" outlook");
         },
         Email{QStringLiteral("a@b.c"), QStringLiteral("Re: Dana"), std::nullopt, std::nullopt}},
        {"mail without address", ThreadChannel::email, [](auto &t) { t.emailTo = QStringLiteral(" "); }, NotSendable{}},
        {"slack falls back to the user", ThreadChannel::slack,
         [](auto &t) {
             t.slackChannelId = QString();
             t.slackUserId = QStringLiteral("U1");
         },
         Slack{QStringLiteral("U1"), std::nullopt}},
        {"slack channel and thread", ThreadChannel::slack,
         [](auto &t) {
             t.slackChannelId = QStringLiteral("C1");
             t.slackUserId = QStringLiteral("U1");
             t.slackThreadTs = QStringLiteral(" 1.2 ");
         },
         Slack{QStringLiteral("C1"), QStringLiteral("1.2")}},
        {"slack with both blank", ThreadChannel::slack,
         [](auto &t) {
             t.slackChannelId = QStringLiteral(" ");
             t.slackUserId = QStringLiteral("\n");
         },
         NotSendable{}},
        {"sms goes as imessage", ThreadChannel::sms, [](auto &t) { t.imessageHandle = QStringLiteral("+1555"); },
         IMessage{QStringLiteral("+1555")}},
        {"linear without issue", ThreadChannel::linear, [](auto &t) { t.linearParentCommentId = QStringLiteral("p"); },
         NotSendable{}},
        {"linear under a comment", ThreadChannel::linear,
         [](auto &t) {
             t.linearIssueId = QStringLiteral("L-1");
             t.linearParentCommentId = QStringLiteral("p");
         },
         Linear{QStringLiteral("L-1"), QStringLiteral("p")}},
        {"not sendable whatever it holds", ThreadChannel::email,
         [](auto &t) {
             t.sendable = false;
             t.emailTo = QStringLiteral("a@b.c");
         },
         NotSendable{}},
        {"teams never", ThreadChannel::teams, [](auto &t) { t.emailTo = QStringLiteral("a@b.c"); }, NotSendable{}},
        {"notion never", ThreadChannel::notion, [](auto &t) { t.slackChannelId = QStringLiteral("C"); }, NotSendable{}},
        {"outlook channel never", ThreadChannel::outlook, [](auto &t) { t.emailTo = QStringLiteral("a@b.c"); },
         NotSendable{}},
    };
    for (const PlanCase &c : cases) {
        CatchupReplyTarget target = sendable();
        c.fill(target);
        EXPECT_EQ(catchupSendPlan(c.channel, target, sender), c.expected) << c.name;
    }
    EXPECT_EQ(catchupSendPlan(ThreadChannel::email, std::nullopt, sender), CatchupSendPlan(NotSendable{}));
}

} // namespace
