#include "core/Chat/Catchup/CatchupDiscuss.h"

#include <gtest/gtest.h>

using namespace quillstead;

namespace {

CatchupDraftPayload draft(const QString &channel)
{
    CatchupDraftPayload p;
    p.channel = channel;
    p.sender = QStringLiteral("X");
    p.inbound = QStringLiteral("hi");
    p.setDraft(QStringLiteral("hello"));
    return p;
}

TEST(CatchupDiscuss, SeedQuotesClippedTextsAndHasNoThreadLineWithoutTarget)
{
    CatchupDraftPayload p = draft(QStringLiteral("slack"));
    p.inbound = QStringLiteral("  ") + QString(700, QLatin1Char('a')) + QStringLiteral("\n");
    const QStringList lines = CatchupDiscuss::seed(p).split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 7);
    EXPECT_EQ(lines[2], QStringLiteral("From: X · Slack"));
    EXPECT_EQ(lines[3], QStringLiteral("Their message: \"") + QString(600, QLatin1Char('a')) + QStringLiteral("…\""));
    EXPECT_EQ(lines[4], QStringLiteral("Catchup's draft reply: \"hello\""));
    EXPECT_EQ(lines[5], QString());
}

TEST(CatchupDiscuss, ChannelLabels)
{
    const std::vector<std::pair<QString, QString>> rows{
        {QStringLiteral("imessage"), QStringLiteral("iMessage")}, {QStringLiteral("sms"), QStringLiteral("SMS")},
        {QStringLiteral("notion"), QStringLiteral("Notion")},     {QString(), QStringLiteral("Message")},
        {QStringLiteral("mY tool"), QStringLiteral("My Tool")},   {QStringLiteral("Email"), QStringLiteral("Email")},
    };
    for (const auto &[channel, label] : rows)
        EXPECT_EQ(CatchupDiscuss::channelLabel(channel), label) << qPrintable(channel);
}

TEST(CatchupDiscuss, ThreadLineNamesTheToolTheTargetAllows)
{
    struct Row
    {
        const char *name;
        std::function<void(CatchupReplyTarget &)> fill;
        std::optional<QString> line;
    };
    const std::vector<Row> rows{
        {"capital Outlook falls to gmail",
         [](auto &t) {
             t.mailProvider = QStringLiteral("Outlook");
             t.outlookConversationId = QStringLiteral("oc");
             t.gmailThreadId = QStringLiteral("g1");
         },
         QStringLiteral("Gmail thread id: g1 — read the full thread with gmail_get_thread before advising.")},
        {"outlook with account",
         [](auto &t) {
             t.mailProvider = QStringLiteral("outlook");
             t.outlookConversationId = QStringLiteral("oc");
             t.gmailThreadId = QStringLiteral("g1");
             t.account = QStringLiteral("me@x");
         },
         QStringLiteral("Outlook conversation id: oc (account: me@x) — read the full thread with outlook_get_thread "
                        "before advising.")},
        {"slack needs the thread ts", [](auto &t) { t.slackChannelId = QStringLiteral("C1"); }, std::nullopt},
        {"slack thread, empty account",
         [](auto &t) {
             t.slackChannelId = QStringLiteral("C1");
             t.slackThreadTs = QStringLiteral("1.2");
             t.account = QString();
         },
         QStringLiteral("Slack channel C1, thread ts 1.2 — read the full thread with slack_get_thread before "
                        "advising.")},
    };
    for (const Row &row : rows) {
        CatchupDraftPayload p = draft(QStringLiteral("email"));
        CatchupReplyTarget target;
        row.fill(target);
        p.replyTarget = target;
        const QStringList lines = CatchupDiscuss::seed(p).split(QLatin1Char('\n'));
        if (row.line) {
            ASSERT_EQ(lines.size(), 8) << row.name;
            EXPECT_EQ(lines[5], *row.line) << row.name;
        } else {
            EXPECT_EQ(lines.size(), 7) << row.name;
        }
    }
}

} // namespace
