// Replies may echo mail or web text: each row runs a hostile reply through every pass, which
// must give the rules' result and not crash. A quadratic walk would take hours: the suite's
// per-test time limit catches it, where a wall-clock bound here failed on a loaded machine.
#include "core/Actions/ActionTags/ActionTagGrammar.h"
#include "core/Actions/ActionTags/MessageSanitizer.h"
#include "core/Actions/ActionTags/StreamingTags.h"
#include "core/Actions/ActionTags/ToolResultFileIDs.h"
#include "core/Chat/Transport/AssistantAttachmentParser.h"
#include "tests/support/InterceptedReply.h"

#include <gtest/gtest.h>

using namespace quillstead;

namespace {

// An expectation left out, or given as empty braces, is not compared, though its pass still runs.
// That differs from QString(), which is a real expectation of an empty result, as in the drive
// save rows.
struct Row
{
    const char *name;
    QString reply;
    std::optional<QString> finalized;      // MessageSanitizer::finalize, when the row fixes it
    std::optional<QString> parsedTerminal; // the interceptor's body of the finished reply
    std::optional<QString> streamed;       // StreamingTags::scan's visible body while sending
};

// Reserving the full length up front avoids regrowing the string: the 10,000 task openings are 6
// characters each, so 60,000 in one allocation.
QString repeated(const QString &piece, int times)
{
    QString out;
    out.reserve(piece.size() * times);
    for (int i = 0; i < times; ++i)
        out += piece;
    return out;
}

std::vector<Row> rows()
{
    std::vector<Row> out;
    // Taken from the grammar's own list, so a paired tag added there gets its row without a change
    // here. The space before the opening is expected to go as well.
    for (const QString &tag : ActionTagGrammar::pairedTags) {
        const QString reply = QStringLiteral("Lead. <") + tag + QStringLiteral("><to>x</to>");
        out.push_back(
            {"an unclosed opening of each paired tag", reply, QStringLiteral("Lead."), QStringLiteral("Lead.")});
    }
    // 1 shifted left by 20 is 1,048,576 characters.
    const QString megabyte(1 << 20, u'a');
    // The outer opening pairs with the first closing task tag, the one after b. What follows
    // begins with c; the second closing task tag has no opening left and is dropped, while the
    // closing ask tag stays as plain text.
    out.push_back({"nested same-name blocks end at the first closing",
                   QStringLiteral("<task><ask>a<task><ask>b</ask></task>c</ask></task>!"),
                   QStringLiteral("c</ask>!"),
                   {}});
    out.push_back(
        {"mixed nesting", QStringLiteral("<gmail><slack><to>a</to></gmail></slack>z"), QStringLiteral("z"), {}});
    out.push_back({"a 1 MB attribute",
                   QStringLiteral("<gmail to=\"") + megabyte + QStringLiteral("\"><body>b</body></gmail>ok"),
                   QStringLiteral("ok"),
                   {}});
    // The two passes differ here: finalize also removes the long run of letters and leaves the
    // bracket alone, while the interceptor keeps the reply as it came.
    out.push_back({"a < and 1 MB without >", QStringLiteral("<") + megabyte, QStringLiteral("<"),
                   QStringLiteral("<") + megabyte});
    out.push_back({"10,000 unclosed openings", QStringLiteral("x") + repeated(QStringLiteral("<task>"), 10000),
                   QStringLiteral("x"), QStringLiteral("x")});
    // No result is fixed for this one; it has to get through the passes in time.
    out.push_back(
        {"10,000 openings without >", QStringLiteral("x") + repeated(QStringLiteral("<gmail "), 10000), {}, {}});
    out.push_back({"tags in a closed fence",
                   QStringLiteral("```\n<slack><to>a</to></slack>\n```"),
                   QStringLiteral("```\n<slack><to>a</to></slack>\n```"),
                   {}});
    // With no closing fence the code runs to the end of the reply, so the unclosed slack opening
    // in it is protected in the stored, finished and streamed text alike.
    out.push_back({"an unclosed fence runs to the end", QStringLiteral("a\n```\n<slack><to>a</to>"),
                   QStringLiteral("a\n```\n<slack><to>a</to>"), QStringLiteral("a\n```\n<slack><to>a</to>"),
                   QStringLiteral("a\n```\n<slack><to>a</to>")});
    out.push_back({"an inline span protects its opening", QStringLiteral("use `<slack>` please"),
                   QStringLiteral("use `<slack>` please"), QStringLiteral("use `<slack>` please")});
    // The cut of unclosed openings compares the closing name by exact case, so this block counts
    // as open and everything from its opening on is dropped.
    out.push_back({"a closing in another case closes nothing for the cut", QStringLiteral("a <slack>b</SLACK>"),
                   QStringLiteral("a"), QStringLiteral("a")});
    out.push_back({"a self-closing paired tag", QStringLiteral("a <slack/> b"), QStringLiteral("a <slack/> b"),
                   QStringLiteral("a <slack/> b")});
    // Each of these characters takes two UTF-16 units, so a position counted in characters would
    // cut in the wrong place. Finalize also trims the trailing space, which the interceptor
    // leaves.
    out.push_back({"astral characters before a tag", QStringLiteral("😀😀 <task><ask>x</ask></task>"),
                   QStringLiteral("😀😀"), QStringLiteral("😀😀 ")});
    out.push_back({"U+001E and <final> inside a tag",
                   QStringLiteral("<gmail><to>a\x1e<final></to><body>b</body></gmail>c"),
                   QStringLiteral("c"),
                   {}});
    // 20,000 brackets that are balanced but far too deep: the picker has to refuse them with its
    // line instead of recursing until the stack runs out.
    out.push_back({"JSON nested 10,000 deep in a picker",
                   QStringLiteral("<reply_picker><candidates_json>") + QString(10000, u'[') + QString(10000, u']')
                       + QStringLiteral("</candidates_json></reply_picker>"),
                   {},
                   QStringLiteral("_✗ reply_picker tag had invalid candidates_json_")});
    // Finalize gets the raw reply and just strips the block, so it ends up empty; the refusal line
    // is written by the interceptor.
    out.push_back(
        {"invalid base64 in a drive save",
         QStringLiteral("<drive><action>save</action><name>a</name><content_base64>!!!!</content_base64></drive>"),
         QString(), QStringLiteral("_✗ Drive save failed: content_base64 is not valid base64_")});
    // 30 shifted left by 20 is 31,457,280 characters, a multiple of four and so well-formed
    // base64. Unlike the row before, no refusal line is expected.
    const QString thirtyMegabytes = QString(30 << 20, u'A');
    out.push_back({"30 MB of base64 in a drive save",
                   QStringLiteral("<drive><action>save</action><name>a</name><content_base64>") + thirtyMegabytes
                       + QStringLiteral("</content_base64></drive>"),
                   QString(), QString()});
    // A "\ud83d" escape in a streamed chunk: one lone half made every pattern match nothing, so
    // blocks were shown and stored and half-written tags shown. It reads as U+FFFD.
    const QString high(QChar(0xD83D));
    // The second half that would complete the pair; each row uses one half alone, once before the
    // tag and once after it.
    const QString low(QChar(0xDE00));
    const QString fffd(QChar(QChar::ReplacementCharacter));
    out.push_back({"a lone surrogate before a tag", high + QStringLiteral(" <task><ask>x</ask></task>"), fffd,
                   fffd + u' ', fffd + u' '});
    out.push_back({"a lone surrogate after a mail block",
                   QStringLiteral("Sent.\n<gmail><to>a@b.c</to><body>secret</body></gmail>\n") + low,
                   QStringLiteral("Sent.\n\n") + fffd,
                   {},
                   QStringLiteral("Sent.\n\n") + fffd});
    // The streamed body keeps the space before the hidden tag, while both finished forms drop it
    // together with the cut opening.
    out.push_back({"a half-written tag after a lone surrogate",
                   high + QStringLiteral(" Drafting <gmail><to>a@b.c</to><bo"), fffd + QStringLiteral(" Drafting"),
                   fffd + QStringLiteral(" Drafting"), fffd + QStringLiteral(" Drafting ")});
    return out;
}

} // namespace

// Every pass gets the same raw reply, not the output of the pass before it, so one pass cannot
// hide a hostile input from the next.
TEST(AdversarialReplies, EveryPassHoldsUp)
{
    for (const Row &row : rows()) {
        const QString finalized = MessageSanitizer::finalize(row.reply);
        const test::InterceptedReply parsed = test::intercepted(row.reply);
        // The streaming walk's result is not compared, nor are those of the three calls after the
        // scan: they are run to show that they return.
        test::intercepted(row.reply, ActionInterception::Phase::streaming);
        const StreamingTags::Scan streamed = StreamingTags::scan(row.reply, MessageStatus::sending);
        ActionTagGrammar::stripOrphanTagOpenings(row.reply);
        AssistantAttachmentParser::parse(row.reply);
        ToolResultFileIDs::ids(row.reply);
        if (row.finalized) {
            // Only the first 200 characters are compared, which keeps a failure message readable
            // when the strings are megabytes long; a row's telling text therefore has to come
            // early.
            EXPECT_EQ(finalized.left(200), row.finalized->left(200)) << row.name;
        }
        if (row.parsedTerminal) {
            EXPECT_EQ(parsed.result.rewrittenBody.left(200), row.parsedTerminal->left(200)) << row.name;
        }
        if (row.streamed) {
            EXPECT_EQ(streamed.visibleBody.left(200), row.streamed->left(200)) << row.name;
        }
    }
}
