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

// The reply is read once; these are the shapes where that reading could part from a pass-by-pass
// rewrite of the text: what each leaves, the cards in the order the chat receives them, the log.
TEST(ActionInterceptor, OneReadingTable)
{
    const QString task = QStringLiteral("<task><ask>%1</ask></task>");
    const QString high(QChar(0xD83D));
    const QString fffd(QChar(QChar::ReplacementCharacter));
    struct Case
    {
        const char *name;
        QString reply;
        QString body;
        QList<MessageKind> cards; // as inserted
        QStringList actions;
    };
    const QList<Case> cases{
        {"adjacent blocks of one kind",
         task.arg("A") + task.arg("B"),
         {},
         {MessageKind::personalTask, MessageKind::personalTask},
         {"task", "task"}},
        {"adjacent blocks of two kinds",
         task.arg("A") + calendarTag + slackTag,
         {},
         {MessageKind::calendarProposal, MessageKind::slackProposal, MessageKind::personalTask},
         {"calendar", "slack", "task"}},
        {"kinds interleaved: pass order, each pass last first",
         task.arg("A") + calendarTag + task.arg("B") + calendarTag,
         {},
         {MessageKind::calendarProposal, MessageKind::calendarProposal, MessageKind::personalTask,
          MessageKind::personalTask},
         {"calendar", "calendar", "task", "task"}},
        {"an earlier pass's block inside a later one's",
         QStringLiteral("<task><ask>see ") + calendarTag + QStringLiteral("</ask></task>"),
         {},
         {MessageKind::calendarProposal, MessageKind::personalTask},
         {"calendar", "task"}},
        {"a later pass's block inside an earlier one's",
         QStringLiteral("<slack><to>U1</to><body>") + task.arg("A") + QStringLiteral("</body></slack>"),
         {},
         {MessageKind::slackProposal},
         {"slack"}},
        {"an opening never closed cuts the rest",
         QStringLiteral("Hi ") + task.arg("A") + QStringLiteral(" <slack>x"),
         QStringLiteral("Hi"),
         {MessageKind::personalTask},
         {"task", "slack_truncated"}},
        {"an opening closed by a later block's closing",
         QStringLiteral("<task>a ") + task.arg("B"),
         {},
         {MessageKind::personalTask},
         {"task"}},
        {"a tag in a code span",
         QStringLiteral("Write `") + task.arg("A") + QStringLiteral("` then ") + task.arg("B"),
         QStringLiteral("Write `") + task.arg("A") + QStringLiteral("` then "),
         {MessageKind::personalTask},
         {"task"}},
        {"a tag in a fence",
         QStringLiteral("```\n") + calendarTag + QStringLiteral("\n```"),
         QStringLiteral("```\n") + calendarTag + QStringLiteral("\n```"),
         {},
         {}},
        {"a tag in a quote", QStringLiteral("> ") + calendarTag, QStringLiteral("> ") + calendarTag, {}, {}},
        {"lone surrogates inside and between",
         task.arg(QStringLiteral("A") + high) + high + calendarTag,
         fffd,
         {MessageKind::calendarProposal, MessageKind::personalTask},
         {"calendar", "task"}},
    };
    for (const Case &row : cases) {
        test::FakeInterceptionChat chat;
        const auto result = run(row.reply, QStringLiteral("t1"), &chat, {}, Phase::finishedReply);
        EXPECT_EQ(result.rewrittenBody, row.body) << row.name;
        QList<MessageKind> inserted;
        for (const auto &card : chat.cards)
            inserted.append(card.kind);
        EXPECT_EQ(inserted, row.cards) << row.name;
        EXPECT_EQ(kinds(result.actions), row.actions) << row.name;
    }
}

TEST(ActionInterceptor, WhatABlockLeavesDoesNotQuoteTheTagAfterIt)
{
    // The ">" after the task starts the line once the task is gone; the remember tag was written
    // outside any quote and still runs.
    test::FakeInterceptionChat chat;
    const QString reply
        = QStringLiteral("<task><ask>A</ask></task>> <remember><contact>Ann</contact><key>k</key></remember>");
    const auto result = run(reply, QStringLiteral("t1"), &chat, {}, Phase::finishedReply);
    EXPECT_EQ(kinds(result.actions), (QStringList{"task", "remember"}));
    EXPECT_FALSE(result.rewrittenBody.contains(QStringLiteral("<remember>")));
}
