#include "app/Actions/ActionInterceptor.h"

#include "core/Actions/ActionTags/ActionTagPrompt.h"
#include "tests/support/FakeInterceptionChat.h"
#include "tests/support/ScriptedActionPlugin.h"
#include "tests/support/WaitForTask.h"

#include <gtest/gtest.h>

using namespace quillstead;

namespace {

using Phase = ActionInterception::Phase;

const QString calendarTag = QStringLiteral(
    "<calendar><title>Review</title><start>2030-03-04T10:00:00Z</start><end>2030-03-04T11:00:00Z</end></calendar>");
const QString slackTag = QStringLiteral("<slack><to>U1</to><body>hi</body></slack>");

// One interception run to its end with the given plugins (stand-ins when none).
ActionInterception::InterceptResult run(const QString &text, const std::optional<QString> &thread,
                                        InterceptionChat *chat, const QList<ToolCallRecord> &toolCalls, Phase phase,
                                        ActionPluginFactory::Make make = ActionPluginFactory::make)
{
    ActionInterceptor interceptor(std::move(make));
    return test::waitForTask(interceptor.interceptWith(text, thread, chat, {}, toolCalls, phase));
}

QStringList kinds(const QList<ActionInterception::ActionLog> &actions)
{
    QStringList out;
    for (const ActionInterception::ActionLog &entry : actions)
        out.append(entry.kind);
    return out;
}

} // namespace

TEST(ActionInterceptor, NoTagsComeBackUnchanged)
{
    test::FakeInterceptionChat chat;
    const auto result = run(QStringLiteral("Plain."), std::nullopt, &chat, {}, Phase::finishedReply);
    EXPECT_EQ(result.rewrittenBody, QStringLiteral("Plain."));
    EXPECT_TRUE(result.actions.isEmpty());
    EXPECT_TRUE(result.proposals.isEmpty());
    EXPECT_TRUE(result.driveFiles.isEmpty());
    EXPECT_EQ(result.usedSkill, std::nullopt);
    EXPECT_TRUE(chat.cards.isEmpty());
}

TEST(ActionInterceptor, ProposalsInPassOrderLogsInDocumentOrder)
{
    test::FakeInterceptionChat chat;
    const QString reply = slackTag + QStringLiteral("Two.") + calendarTag + calendarTag;
    const auto result = run(reply, QStringLiteral("t9"), &chat, {}, Phase::finishedReply);
    EXPECT_EQ(result.rewrittenBody, QStringLiteral("Two."));
    ASSERT_EQ(result.proposals.size(), 3);
    // Cards are inserted last tag first; the returned lists are in document order.
    EXPECT_EQ(result.proposals[0].messageId(), QStringLiteral("m2"));
    EXPECT_EQ(result.proposals[1].messageId(), QStringLiteral("m1"));
    EXPECT_EQ(result.proposals[2].messageId(), QStringLiteral("m3"));
    EXPECT_EQ(result.proposals[2].threadId(), QStringLiteral("t9"));
    EXPECT_EQ(kinds(result.actions), (QStringList{"calendar", "calendar", "slack"}));
    EXPECT_EQ(result.actions[0].details.value(QStringLiteral("messageId")), QStringLiteral("m2"));
}

TEST(ActionInterceptor, ALoneSurrogateAnywhereStillLeavesEveryCard)
{
    // As a "\ud83d" escape in a streamed chunk leaves it: before the tags, between them, at the end.
    const QString high(QChar(0xD83D));
    const QString fffd(QChar(QChar::ReplacementCharacter));
    struct Row
    {
        const char *name;
        QString reply;
        QString body;
    };
    const std::vector<Row> rows{
        {"before", high + QStringLiteral(" Two.") + slackTag + calendarTag, fffd + QStringLiteral(" Two.")},
        {"between", slackTag + QStringLiteral("Two") + high + calendarTag, QStringLiteral("Two") + fffd},
        {"at the end", slackTag + calendarTag + QStringLiteral("Two.") + high, QStringLiteral("Two.") + fffd},
    };
    for (const Row &row : rows) {
        test::FakeInterceptionChat chat;
        const auto result = run(row.reply, QStringLiteral("t9"), &chat, {}, Phase::finishedReply);
        EXPECT_EQ(result.rewrittenBody, row.body) << row.name;
        EXPECT_EQ(result.proposals.size(), 2) << row.name;
        EXPECT_EQ(kinds(result.actions), (QStringList{"calendar", "slack"})) << row.name;
    }
}

TEST(ActionInterceptor, RefusalsLeaveTheirLine)
{
    test::FakeInterceptionChat chat;
    const auto result
        = run(QStringLiteral("x <slack><to>U1</to></slack> y"), std::nullopt, &chat, {}, Phase::finishedReply);
    const QString line = QStringLiteral("_✗ Slack draft failed: missing message_");
    EXPECT_EQ(result.rewrittenBody, QStringLiteral("x ") + line + QStringLiteral(" y"));
    ASSERT_EQ(result.actions.size(), 1);
    EXPECT_FALSE(result.actions[0].success);
    EXPECT_EQ(result.actions[0].details.value(QStringLiteral("error")), line);
    EXPECT_EQ(result.actions[0].resultLine, line);
}

TEST(ActionInterceptor, ImmediateTagsTable)
{
    const QString refusal = ActionInterceptor::directSendRefusal;
    struct Case
    {
        const char *name;
        QString reply;
        bool withChat;
        QString body;
        QStringList kinds;
    };
    const std::vector<Case> cases = {
        {"a message block is refused with the draft line",
         "<message><to>Ann</to><body>hi</body></message>",
         true,
         refusal,
         {"message"}},
        {"every direct-send tag is refused",
         "<imessage><to>a</to></imessage><outlook><to>b</to></outlook><teams><to>c</to></teams>",
         true,
         refusal + refusal + refusal,
         {"imessage", "outlook", "teams"}},
        {"a direct send in a fence stays text",
         "```\n<message><to>Ann</to></message>\n```",
         true,
         "```\n<message><to>Ann</to></message>\n```",
         {}},
        {"a direct send in an inline span stays text",
         "`<imessage>x</imessage>`",
         true,
         "`<imessage>x</imessage>`",
         {}},
        {"an opening with attributes is not executed",
         "<message to=\"a\">x</message>",
         true,
         "<message to=\"a\">x</message>",
         {}},
        {"registry order, not text order",
         "<remember><contact>A</contact></remember><message>x</message>",
         true,
         "_✗ Couldn't remember that — contact memory isn't available_" + refusal,
         {"message", "remember"}},
        {"without a chat a bare gmail block is removed and logged",
         "a<gmail><to>x</to><body>b</body></gmail>b",
         false,
         "ab",
         {"gmail"}},
        {"without a chat a gmail block with attributes stays",
         "<gmail to=\"x\"><body>b</body></gmail>",
         false,
         "<gmail to=\"x\"><body>b</body></gmail>",
         {}},
    };
    for (const Case &c : cases) {
        test::FakeInterceptionChat chat;
        const auto result = run(c.reply, std::nullopt, c.withChat ? &chat : nullptr, {}, Phase::finishedReply);
        EXPECT_EQ(result.rewrittenBody, c.body) << c.name;
        EXPECT_EQ(kinds(result.actions), c.kinds) << c.name;
        for (const auto &entry : result.actions)
            EXPECT_FALSE(entry.success) << c.name;
    }

    const auto chatFree
        = run(QStringLiteral("<gmail><to>x</to></gmail>"), std::nullopt, nullptr, {}, Phase::finishedReply);
    ASSERT_EQ(chatFree.actions.size(), 1);
    EXPECT_EQ(chatFree.actions[0].details.value(QStringLiteral("error")),
              QStringLiteral("gmail plugin uses propose/apply path"));
    EXPECT_TRUE(chatFree.actions[0].resultLine.isEmpty());
}

TEST(ActionInterceptor, HandoffChipsAndOrphans)
{
    test::FakeInterceptionChat chat;
    const QString reply
        = QStringLiteral("<project_handoff project_id=\"p1\"/><project_handoff project_id=\"p2\"/>Files:\n"
                         "<drive_file id=\"d1\" name=\"Plan\"/>\n<slack><to>U1</to>");
    const auto terminal = run(reply, std::nullopt, &chat, {}, Phase::finishedReply);
    EXPECT_EQ(terminal.rewrittenBody, QStringLiteral("Files:"));
    EXPECT_EQ(chat.suggestions, (QList<test::FakeInterceptionChat::Suggestion>{{"p1", "assistant"}}));
    ASSERT_EQ(terminal.driveFiles.size(), 1);
    EXPECT_EQ(terminal.driveFiles[0].fileId, QStringLiteral("d1"));
    EXPECT_EQ(kinds(terminal.actions), (QStringList{"project_handoff", "slack_truncated"}));
    EXPECT_TRUE(terminal.actions[1].resultLine.isEmpty());

    const auto streaming = run(reply, std::nullopt, &chat, {}, Phase::streaming);
    EXPECT_TRUE(streaming.rewrittenBody.endsWith(QLatin1String("<slack><to>U1</to>")));
}

TEST(ActionInterceptor, SanitizerAndFileIdsAreTheCoreOnes)
{
    const ActionInterceptor interceptor;
    EXPECT_EQ(interceptor.finalize(QStringLiteral("Hi <gmail><to>a</to></gmail>")), QStringLiteral("Hi"));
    EXPECT_TRUE(interceptor.isSilencedServerBody(QStringLiteral("NO_REPLY")));
    EXPECT_EQ(
        interceptor.toolResultFileIds(QJsonValue(QStringLiteral(R"({"quillstead_generated_files":["../x","ok"]})"))),
        QStringList{"ok"});
    EXPECT_TRUE(ActionInterceptor::systemPrompt().contains(ActionTagPrompt::promptToken));
}
