#include "core/Actions/ActionTags/TagProposalParser.h"

#include <gtest/gtest.h>

using namespace quillstead;
using namespace quillstead::TagProposalParser;

TEST(TagProposalParser, ClosingTriggers)
{
    for (const char *tag :
         {"delegation", "gmail", "slack", "calendar", "cron", "reminder", "gmail_modify", "linear_issue",
          "browser_handoff", "browser_approval", "vault_request", "connect_integration", "integration_write",
          "reply_picker", "task", "drive", "save_skill_offer", "edit_skill", "approval"})
        EXPECT_TRUE(containsClosingTrigger(QStringLiteral("a</%1> b").arg(QLatin1String(tag)))) << tag;
    for (const char *text : {"</calendar_events>", "</remember>", "</Cron>", "</ cron>"})
        EXPECT_FALSE(containsClosingTrigger(QString::fromLatin1(text))) << text;
    EXPECT_TRUE(containsClosingTrigger(QStringLiteral("a</cron>")));
    EXPECT_TRUE(containsClosingTrigger(QStringLiteral("<used_skill name='x' ... >")));
    EXPECT_FALSE(containsClosingTrigger(QStringLiteral("<gmail>")));
    EXPECT_FALSE(containsClosingTrigger(QStringLiteral("<used_skill name='x'")));
}
