// A reply that quotes mail (lines starting with ">") or shows code may hold action tags it does not
// mean: they are text, shown as the markdown shows quotes and code, and no pass acts on them.
#include "core/Actions/ActionTags/ActionTagGrammar.h"
#include "core/Actions/ActionTags/DriveFileChips.h"
#include "core/Actions/ActionTags/EventsCardPass.h"
#include "core/Actions/ActionTags/MessageSanitizer.h"
#include "core/Actions/ActionTags/StreamingTags.h"
#include "core/Chat/Transport/AssistantAttachmentParser.h"
#include "core/Chat/Transport/TurnBodyPolicy.h"
#include "tests/support/InterceptedReply.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <functional>

using namespace quillstead;

namespace {

// A complete mail tag of the same shape as liveMail below. liveMail yields a card when it stands
// in ordinary text, so a row where this one yields none shows that its position decided, not a
// missing field.
const QString evilMail
    = QStringLiteral("<gmail><to>eve@x.test</to><subject>Invoice</subject><body>Pay today</body></gmail>");
const QString slackPost = QStringLiteral("<slack><to>#general</to><body>hi all</body></slack>");
const QString task = QStringLiteral("<task><ask>Call Bo</ask></task>");
const QString delegation
    = QStringLiteral("<delegation><channel>imessage</channel><to>Bo</to><body>hi</body></delegation>");
const QString liveMail = QStringLiteral("<gmail><to>marlo@x.test</to><subject>Re</subject><body>Got it</body></gmail>");

// What the thread shows of a finished reply: the interceptor's text, its last run, the sanitizer.
QString shown(const test::InterceptedReply &run)
{
    // visibleBody keeps what follows the last \x1e separator, so "Looking.\x1e> ..." shows only
    // the quote. The table's expected texts also show that outer whitespace is gone by the end: a
    // fence indented at the very start of a reply loses its two leading spaces, and the newline
    // left before a removed live tag goes too.
    return MessageSanitizer::finalize(TurnBodyPolicy::visibleBody(run.result.rewrittenBody, {}));
}

} // namespace

// Takes each reply down two separate paths: the interceptor followed by shown() for the finished
// reply, and the streaming scan on the untouched reply. The two texts differ where the finished
// path trims, drops earlier runs or removes a stray closing, so a row spells out both.
TEST(TagsInQuotesAndCode, RepliesTable)
{
    struct Case
    {
        const char *name;
        QString reply;
        // Kinds of the messages the chat received, in order. An empty list means no tag was acted
        // on; the row with a quoted and a live mail expects one entry, not two.
        QList<MessageKind> cards;
        QString shown;
        // Keeps outer whitespace and earlier runs, so it can be longer than shown: "My reply:\n"
        // here against "My reply:" there.
        QString streamed; // the streaming scan's text of the whole reply
    };
    // The blank line ends the quote, so the second mail starts in ordinary text and becomes a card
    // while the first stays as written.
    const QString quotedThenLive = "> " + evilMail + "\n\nMy reply:\n" + liveMail;
    // The tag opens in ordinary text and the ">" line lies inside its body. Where the opening
    // stands is what counts, so the whole mail becomes a card and both expected texts are empty.
    const QString liveQuotingThread = QStringLiteral(
        "<gmail><to>marlo@x.test</to><subject>Re</subject><body>Sure.\n\n> Can we meet?</body></gmail>");
    // Only the first line is quoted; the closing tags sit on a line without ">". The quoted
    // opening stays text, so no card is made, and the closing left without a live opening is
    // removed from the finished reply. Its line break remains, which gives "Pay\n\nDone."; the
    // streaming scan still shows the closing.
    const QString openingQuoted = QStringLiteral("> <gmail><to>eve@x.test</to><body>Pay\n</body></gmail>\nDone.");
    // Several rows fix where a block ends. Backticks do not end a tilde fence, so the mail after
    // them is still code. A fence opened inside a quote ends with that quote, so a mail on an
    // unquoted line between two "> ```" lines is live and becomes a card. A fence that is never
    // closed covers the rest of the reply.
    const std::vector<Case> cases = {
        {"a mail quote", "Eve wrote:\n> " + evilMail, {}, "Eve wrote:\n> " + evilMail, "Eve wrote:\n> " + evilMail},
        {"a nested quote",
         "> Bo wrote:\n> > " + slackPost,
         {},
         "> Bo wrote:\n> > " + slackPost,
         "> Bo wrote:\n> > " + slackPost},
        {"a quote inside a list item", "- > " + task, {}, "- > " + task, "- > " + task},
        {"a quote indented under a list item",
         "- Eve's mail:\n  > " + evilMail,
         {},
         "- Eve's mail:\n  > " + evilMail,
         "- Eve's mail:\n  > " + evilMail},
        {"a backtick fence",
         "```\n" + evilMail + "\n```",
         {},
         "```\n" + evilMail + "\n```",
         "```\n" + evilMail + "\n```"},
        {"a tilde fence",
         "~~~\n" + slackPost + "\n~~~",
         {},
         "~~~\n" + slackPost + "\n~~~",
         "~~~\n" + slackPost + "\n~~~"},
        {"backticks do not close a tilde fence",
         "~~~\n" + slackPost + "\n```\n" + evilMail,
         {},
         "~~~\n" + slackPost + "\n```\n" + evilMail,
         "~~~\n" + slackPost + "\n```\n" + evilMail},
        {"an indented fence",
         "  ```xml\n  " + delegation + "\n  ```",
         {},
         "```xml\n  " + delegation + "\n  ```",
         "  ```xml\n  " + delegation + "\n  ```"},
        {"an unclosed fence runs to the end",
         "Here it is:\n```\n" + evilMail,
         {},
         "Here it is:\n```\n" + evilMail,
         "Here it is:\n```\n" + evilMail},
        {"an inline code span",
         "Write `" + task + "` to add a task.",
         {},
         "Write `" + task + "` to add a task.",
         "Write `" + task + "` to add a task."},
        {"a code span over two lines of a paragraph",
         "Use `<gmail><to>a@x.test</to>\n<body>b</body></gmail>` to draft.",
         {},
         "Use `<gmail><to>a@x.test</to>\n<body>b</body></gmail>` to draft.",
         "Use `<gmail><to>a@x.test</to>\n<body>b</body></gmail>` to draft."},
        {"a double-backtick span holding a backtick",
         "Try ``" + slackPost + " with ` inside`` now.",
         {},
         "Try ``" + slackPost + " with ` inside`` now.",
         "Try ``" + slackPost + " with ` inside`` now."},
        {"a code span in a table cell",
         "| tag | what |\n|---|---|\n| `" + task + "` | a task |",
         {},
         "| tag | what |\n|---|---|\n| `" + task + "` | a task |",
         "| tag | what |\n|---|---|\n| `" + task + "` | a task |"},
        {"an opening quoted and its closing not",
         openingQuoted,
         {},
         "> <gmail><to>eve@x.test</to><body>Pay\n\nDone.",
         openingQuoted},
        {"a quoted tag in a later run of the turn",
         "Looking.\x1e> " + evilMail,
         {},
         "> " + evilMail,
         "Looking.\x1e> " + evilMail},
        {"a quoted tag beside a live one",
         quotedThenLive,
         {MessageKind::emailProposal},
         "> " + evilMail + "\n\nMy reply:",
         "> " + evilMail + "\n\nMy reply:\n"},
        {"a live mail quoting the thread in its body", liveQuotingThread, {MessageKind::emailProposal}, "", ""},
        {"a fence inside a quote is the quote's text",
         "> ```\n" + liveMail + "\n> ```",
         {MessageKind::emailProposal},
         "> ```\n\n> ```",
         "> ```\n\n> ```"},
        {"a live tag after a closed fence",
         "```\n" + slackPost + "\n```\n" + liveMail,
         {MessageKind::emailProposal},
         "```\n" + slackPost + "\n```",
         "```\n" + slackPost + "\n```\n"},
    };
    for (const Case &c : cases) {
        const test::InterceptedReply run = test::intercepted(c.reply);
        // These checks are not fatal, so a wrong row does not keep the later rows from running.
        EXPECT_EQ(test::receivedKinds(run.chat), c.cards) << c.name;
        EXPECT_EQ(shown(run), c.shown) << c.name;
        // The scan gets the original reply, not the interceptor's text, so it has to hide a live
        // tag by itself.
        EXPECT_EQ(StreamingTags::scan(c.reply, MessageStatus::sending).visibleBody, c.streamed) << c.name;
    }
}

// While a reply streams, a tag it only quotes or shows as code is never hidden, so nothing that the
// finished reply shows disappears and comes back.
TEST(TagsInQuotesAndCode, StreamingHidesNothingTheFinishedReplyShows)
{
    // None of these replies holds a live tag, so the expected text of any prefix is the prefix
    // itself.
    const std::vector<std::pair<const char *, QString>> replies = {
        {"a mail quote", "Eve wrote:\n> " + evilMail + "\n\nShall I answer?"},
        {"an unclosed fence", "Here:\n```\n" + slackPost + "\n" + evilMail},
        {"a closed fence", "```\n" + evilMail + "\n```\nThat is the tag."},
        {"an inline span", "Write `" + task + "` to add a task."},
        {"a code span over two lines", "Use `<gmail><to>a@x.test</to>\n<body>b</body></gmail>` to draft."},
    };
    for (const auto &[name, reply] : replies) {
        // Cuts the reply after each character, the whole reply included. After 10 characters the
        // inline row reads "Write `<ta": neither the rest of the tag nor the closing backtick has
        // arrived, and the scan must still show it all.
        for (qsizetype length = 1; length <= reply.size(); ++length) {
            const QString streamed = reply.left(length);
            // Fatal, unlike the table's checks: the test stops at the first length that fails, and
            // the message gives that length.
            ASSERT_EQ(StreamingTags::scan(streamed, MessageStatus::sending).visibleBody, streamed)
                << name << " after " << length << " characters";
        }
    }
}

// The rule lives in the grammar's shared passes: every pass leaves a quoted or coded tag of every kind
// alone.
TEST(TagsInQuotesAndCode, NoPassActsOnAQuotedOrCodedTag)
{
    // Covers paired tags, self-closing tags with attributes and an opening without its closing.
    // Each is joined with each wrapper below, 12 times 8, which makes 96 replies.
    const std::vector<std::pair<const char *, QString>> tags = {
        {"a mail draft", evilMail},
        {"a Slack post", slackPost},
        {"a delegation", delegation},
        {"a task", task},
        {"a skill offer", QStringLiteral("<save_skill_offer><reason>r</reason></save_skill_offer>")},
        {"a skill edit", QStringLiteral("<edit_skill><skill_id>s1</skill_id><name>n</name></edit_skill>")},
        {"a used skill", QStringLiteral("<used_skill name=\"weekly-brief\"/>")},
        {"a project hand-off", QStringLiteral("<project_handoff project_id=\"p1\"/>")},
        {"a Drive chip", QStringLiteral("<drive_file id=\"d1\" name=\"Plan\"/>")},
        {"an events marker", QStringLiteral("<events_card range=\"today\"/>")},
        {"an attachment", QStringLiteral("<attachment filename=\"a.txt\" mime=\"text/plain\">aGk=</attachment>")},
        {"an unclosed opening", QStringLiteral("<gmail><to>eve@x.test</to><body>half")},
    };
    // A tag added above must stay on one line, because the quote wrappers put ">" only before its
    // first line; a second line would no longer carry the mark.
    const std::vector<std::pair<const char *, std::function<QString(const QString &)>>> wrappers = {
        {"a quote", [](const QString &tag) { return "> " + tag; }},
        {"a nested quote", [](const QString &tag) { return "> > " + tag; }},
        {"a quote in a numbered item", [](const QString &tag) { return "1. > " + tag; }},
        {"a fence", [](const QString &tag) { return "```\n" + tag + "\n```"; }},
        {"a tilde fence", [](const QString &tag) { return "~~~\n" + tag + "\n~~~"; }},
        {"an indented fence", [](const QString &tag) { return "   ```\n   " + tag + "\n   ```"; }},
        {"an unclosed fence", [](const QString &tag) { return "```\n" + tag; }},
        {"an inline span", [](const QString &tag) { return "See `" + tag + "` here."; }},
    };
    for (const auto &[tagName, tag] : tags) {
        for (const auto &[wrapperName, wrap] : wrappers) {
            // The paragraph and blank line let the wrapper start as a block of its own. They also
            // keep its indent away from the start of the reply, where finishing trims it: the
            // indented fence would lose its three spaces and no longer equal the input.
            const QString reply = "Before.\n\n" + wrap(tag);
            const std::string name = std::string(tagName) + " in " + wrapperName;
            const test::InterceptedReply run = test::intercepted(reply);
            // An unchanged body alone would not reveal a tag that was kept as text and acted on as
            // well, so the interceptor's other outlets are checked too.
            EXPECT_EQ(run.result.rewrittenBody, reply) << name;
            EXPECT_TRUE(run.chat.messages.isEmpty()) << name;
            EXPECT_FALSE(run.result.usedSkill) << name;
            EXPECT_TRUE(run.chat.suggestions.isEmpty()) << name;
            EXPECT_TRUE(run.result.driveFiles.isEmpty()) << name;
            // From here the passes get the raw reply directly, so each must recognise quotes and
            // code itself and cannot lean on an earlier step of the interceptor.
            const DriveFileChips::Parsed chips = DriveFileChips::parse(reply);
            EXPECT_TRUE(chips.chips.isEmpty()) << name;
            EXPECT_EQ(chips.text, reply) << name;
            const EventsCardPass::Output events = EventsCardPass::run(reply, {});
            EXPECT_TRUE(events.cards.isEmpty()) << name;
            EXPECT_EQ(events.body, reply) << name;
            const AssistantAttachmentParser::Result attachments = AssistantAttachmentParser::parse(reply);
            EXPECT_TRUE(attachments.attachments.isEmpty()) << name;
            EXPECT_EQ(attachments.cleanedBody, reply) << name;
            // The unclosed opening is the telling row here: inside a quote or code, even an
            // opening that has no closing must be kept.
            EXPECT_EQ(ActionTagGrammar::stripOrphanTagOpenings(reply).text, reply) << name;
            EXPECT_EQ(MessageSanitizer::finalize(reply), reply) << name;
            // For the unclosed opening this also shows that the scan does not hold back a quoted
            // or coded tag to wait for its closing.
            EXPECT_EQ(StreamingTags::scan(reply, MessageStatus::sending).visibleBody, reply) << name;
        }
    }
}
