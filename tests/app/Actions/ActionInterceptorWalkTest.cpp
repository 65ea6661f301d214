// The interceptor's walk of a finished reply with the stand-in plugins: which cards the tags become,
// in which order, and what text is left.
#include "app/Actions/ActionInterceptor.h"

#include "core/Chat/Payloads/EmailProposalPayload.h"
#include "core/Chat/Payloads/SaveSkillProposalPayload.h"
#include "tests/support/InterceptedReply.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace quillstead;

namespace {

using Phase = ActionInterception::Phase;

using Walk = test::InterceptedReply;
using test::intercepted;

// QList's value() gives a default-made message for an index past the end, so a missing card and a
// card without a payload both read as an empty array. A contains() check on it then fails as an
// ordinary expectation instead of stopping the run on a bad index.
QByteArray payloadAt(const Walk &walked, qsizetype index)
{
    return walked.chat.messages.value(index).payload.value_or(QByteArray());
}

// Start and end are fixed, so two tags from here differ just in their title, and the title is what
// the order checks search for in a payload. It is put in unescaped: a title holding markup would
// change the tag itself.
const QString calendarTag(const char *title)
{
    return QStringLiteral("<calendar><title>%1</title><start>2025-03-04T10:00:00Z</start>"
                          "<end>2025-03-04T11:00:00Z</end></calendar>")
        .arg(QString::fromUtf8(title));
}

} // namespace

// Each row is one reply walked on its own, checked for the kinds of the cards in the order they
// were appended and for the exact text left over. Card order comes from the order of the passes,
// so a row may list kinds in another order than its text does.
TEST(ActionInterceptorWalk, KindTableOrder)
{
    struct Case
    {
        const char *name;
        QString body;
        // An empty list says that the reply gives no card at all, which holds both for a refused
        // tag and for one that vanishes.
        QList<MessageKind> kinds;
        // Compared whole, so spaces and line breaks around a removed tag count too.
        QString rewritten;
    };
    // A recipient and a body are both needed for a card: the row with the body left out expects
    // the missing message line instead.
    const QString slack = QStringLiteral("<slack><to>U1</to><body>hi</body></slack>");
    // The candidates are a JSON array inside the tag. The picker's pass comes after the drive and
    // approval passes, which is why its card stands last wherever it meets them here.
    const QString picker = QStringLiteral(
        "<reply_picker><candidates_json>[{\"channel\":\"gmail\",\"contact_display\":\"a\",\"subject_or_preview\":\"b\","
        "\"thread_ref\":\"t\"}]</candidates_json></reply_picker>");
    const QString drive = QStringLiteral("<drive><action>delete</action><file_id>f</file_id></drive>");
    // In the first row the text runs slack, a, calendar, yet the calendar pass comes first: the
    // cards are calendar then slack, and a is what remains. Three outcomes without a card are kept
    // apart: a refusal puts a line where the tag stood, a task without an ask leaves nothing, and
    // so does a skill edit with just a description. The long row has one tag for each of thirteen
    // kinds in shuffled order, so moving a pass among them shows up as a changed list.
    const std::vector<Case> cases = {
        {"calendar before slack whatever the text order",
         slack + "a" + calendarTag("x"),
         {MessageKind::calendarProposal, MessageKind::slackProposal},
         "a"},
        {"the picker after drive", picker + drive, {MessageKind::driveProposal, MessageKind::replyTargetPicker}, ""},
        {"a refused tag leaves its line",
         "x <slack><to>U1</to></slack> y",
         {},
         "x _✗ Slack draft failed: missing message_ y"},
        {"a delegation on Mail becomes a mail proposal",
         "<delegation><channel>Mail</channel><to>Ann</to><handle>ann@x.y</handle><body>hi</body></delegation>",
         {MessageKind::emailProposal},
         ""},
        {"a delegation without to is refused",
         "<delegation><channel>slack</channel><body>hi</body></delegation>",
         {},
         "_✗ Couldn't read delegation tag — missing channel or recipient_"},
        {"a delegation drops the model's own Drafted line",
         "<delegation><channel>imessage</channel><to>Bo</to><body>hi</body></delegation>\n_→ Drafted to Bo · iMessage "
         "↗_\nDone.",
         {MessageKind::draft},
         "Done."},
        {"a task without ask vanishes", "a<task><due_iso>x</due_iso></task>b", {}, "ab"},
        {"a task with a bad due date is kept without one",
         "<task><ask>Call</ask><due_iso>soon</due_iso></task>",
         {MessageKind::personalTask},
         ""},
        {"two skill offers give one entry",
         "<save_skill_offer><reason>r</reason></save_skill_offer>x"
         "<save_skill_offer></save_skill_offer>",
         {MessageKind::saveSkillProposal},
         "x"},
        {"an edit with only a description vanishes",
         "<edit_skill><skill_id>s</skill_id><description>d</description></edit_skill>",
         {},
         ""},
        {"every walk in the kind table's order, whatever the text order",
         "<approval><title>T</title><items_json>[{\"title\":\"a\"}]</items_json></approval>" + drive + picker
             + "<integration_write><connection>c</connection><method>post</method><path>/p</path></integration_write>"
             + "<connect_integration><provider>gmail</provider></connect_integration>" + slack
             + "<vault_request><site>example.com</site></vault_request>"
             + "<browser_approval><site>shop.example</site><label>Boots</label></browser_approval>"
             + "<browser_handoff><handoff_id>abcdefgh12345678</handoff_id></browser_handoff>"
             + "<linear_issue><team_id>0123abcd</team_id><title>Fix it</title></linear_issue>"
             + "<gmail_modify><action>archive</action><message_ids>a</message_ids></gmail_modify>"
             + "<gmail><to>a@b.c</to><body>b</body></gmail>" + calendarTag("x"),
         {MessageKind::calendarProposal, MessageKind::emailProposal, MessageKind::gmailModifyProposal,
          MessageKind::linearIssueProposal, MessageKind::browserHandoffProposal, MessageKind::browserApprovalProposal,
          MessageKind::vaultRequestProposal, MessageKind::slackProposal, MessageKind::driveProposal,
          MessageKind::connectIntegration, MessageKind::integrationWrite, MessageKind::approvalRequest,
          MessageKind::replyTargetPicker},
         ""},
        {"the child element wins over the attribute",
         "<gmail to=\"attr@x.y\"><to>child@x.y</to><body>b</body></gmail>",
         {MessageKind::emailProposal},
         ""},
    };
    // The checks are expectations and not assertions, so a failing row does not hide the rows
    // after it; the streamed name tells which one failed.
    for (const Case &c : cases) {
        // Called with the body alone, the helper walks it as a finished reply, the phase in which
        // unclosed openings are cut and refusals are written.
        const Walk walked = intercepted(c.body);
        EXPECT_EQ(test::receivedKinds(walked.chat), c.kinds) << c.name;
        EXPECT_EQ(walked.result.rewrittenBody, c.rewritten) << c.name;
    }
}

// The reply is read once and every pass takes its blocks from that reading: where passes meet
// (tags side by side, two kinds interleaved, one inside another, openings left unclosed, tags
// shown as code or quoted, text with lone surrogates), the text and the cards come out in order.
TEST(ActionInterceptorWalk, PassesMeetingInOneReplyTable)
{
    struct Case
    {
        const char *name;
        QString body;
        QList<MessageKind> kinds;
        QString rewritten;
        // Entry i belongs to the card at index i, so the list must be as long as kinds, and it is
        // empty for a row without cards.
        QStringList inOrder; // a text each card's payload holds, card by card
    };
    // The recipient stays the same and the body is the marker by which a card is recognised. The
    // text is read as Latin-1, so bodies passed here should stay within ASCII.
    const auto slack = [](const char *body) {
        return QStringLiteral("<slack><to>U1</to><body>%1</body></slack>").arg(QLatin1String(body));
    };
    // The first half of a surrogate pair with no second half after it, which is not valid UTF-16
    // text.
    const QString lone = QString(QChar(0xD800));
    // U+FFFD, the replacement character, is what each lone half has become in the rewritten text.
    const QString replaced = QString(QChar(0xFFFD));
    // Within one kind the last block is taken first: in the interleaved row c2 comes before c1,
    // then s2 before s1, and 12345 is left because each block is cut out exactly. In the nested
    // row the calendar pass runs before the mail pass, so the inner tag is already gone when the
    // mail is read and the mail's body is what stood before it. The unclosed slack opening does
    // not swallow the calendar tag behind it: that becomes a card, and what remains of the opening
    // is cut, leaving a.
    const std::vector<Case> cases = {
        {"side by side, the last first",
         calendarTag("one") + calendarTag("two"),
         {MessageKind::calendarProposal, MessageKind::calendarProposal},
         "",
         {"two", "one"}},
        {"two kinds interleaved",
         "1" + slack("s1") + "2" + calendarTag("c1") + "3" + slack("s2") + "4" + calendarTag("c2") + "5",
         {MessageKind::calendarProposal, MessageKind::calendarProposal, MessageKind::slackProposal,
          MessageKind::slackProposal},
         "12345",
         {"c2", "c1", "s2", "s1"}},
        {"a tag inside another's block is taken out of it first",
         "<gmail><to>a@b.c</to><body>see " + calendarTag("inner") + "</body></gmail>",
         {MessageKind::calendarProposal, MessageKind::emailProposal},
         "",
         {"inner", "see"}},
        {"an opening left unclosed before a closed tag",
         "a<slack><to>U1</to>" + calendarTag("after"),
         {MessageKind::calendarProposal},
         "a",
         {"after"}},
        {"a closing before any opening stays",
         "</slack>x" + slack("s"),
         {MessageKind::slackProposal},
         "</slack>x",
         {"s"}},
        {"a refused delegation's line, then a later pass",
         "<delegation><channel>slack</channel><body>hi</body></delegation>" + slack("s"),
         {MessageKind::slackProposal},
         "_✗ Couldn't read delegation tag — missing channel or recipient_",
         {"s"}},
        {"a tag shown as code stays text",
         "`" + slack("s") + "` and " + calendarTag("c"),
         {MessageKind::calendarProposal},
         "`" + slack("s") + "` and ",
         {"c"}},
        {"a quoted tag stays text", "> " + slack("s") + "\n\nok", {}, "> " + slack("s") + "\n\nok", {}},
        {"a used skill shown as code stays text", "`<used_skill name=\"x\"/>`", {}, "`<used_skill name=\"x\"/>`", {}},
        {"lone surrogates around the tags",
         lone + slack("s") + lone + "x",
         {MessageKind::slackProposal},
         replaced + replaced + "x",
         {"s"}},
    };
    for (const Case &c : cases) {
        // Names the row in every failure below, including the payload checks that print just an
        // index.
        SCOPED_TRACE(c.name);
        const Walk walked = intercepted(c.body);
        EXPECT_EQ(test::receivedKinds(walked.chat), c.kinds);
        EXPECT_EQ(walked.result.rewrittenBody, c.rewritten);
        // Stops the test when the number of cards is wrong, since matching texts to cards by index
        // would then mean nothing.
        ASSERT_EQ(walked.chat.messages.size(), c.inOrder.size());
        // A substring search in the raw payload is enough to tell the cards apart and does not tie
        // the rows to each payload's layout.
        for (qsizetype i = 0; i < c.inOrder.size(); ++i)
            EXPECT_TRUE(payloadAt(walked, i).contains(c.inOrder[i].toUtf8())) << i;
    }
}

// Tags are tested in pairs: one complete enough for a card, and one of the same kind with a
// required value missing or invalid, which must leave a line telling the reader why.
TEST(ActionInterceptorWalk, PlanTagsBecomeTheirCardsOrLeaveTheirLines)
{
    struct Case
    {
        const char *name;
        QString tag;
        std::optional<MessageKind> kind; // none: the line stays
        // Read just for rows without a kind; rows that give a card leave it empty.
        QString line;
    };
    // The hand-off id is given as an attribute here and as a child element in the long row of the
    // kind table test, so both ways of writing it are covered. A missing action is reported as an
    // empty one, hence the two quotes in that line. The refusal for connect_integration is worded
    // in round brackets, unlike the others.
    const std::vector<Case> cases = {
        {"gmail_modify",
         "<gmail_modify><action>archive</action><message_ids>a,b</message_ids></gmail_modify>",
         MessageKind::gmailModifyProposal,
         {}},
        {"gmail_modify without action", "<gmail_modify><message_ids>a</message_ids></gmail_modify>", std::nullopt,
         "_✗ Gmail modify failed: action '' not supported_"},
        {"linear_issue",
         "<linear_issue><team_id>0123abcd</team_id><title>Fix it</title></linear_issue>",
         MessageKind::linearIssueProposal,
         {}},
        {"linear_issue without team", "<linear_issue><title>Fix it</title></linear_issue>", std::nullopt,
         "_✗ Linear issue failed: missing team_id_"},
        {"browser_handoff",
         "<browser_handoff handoff_id=\"abcdefgh12345678\"><site>shop.example</site></browser_handoff>",
         MessageKind::browserHandoffProposal,
         {}},
        {"browser_handoff with a short id", "<browser_handoff><handoff_id>abc</handoff_id></browser_handoff>",
         std::nullopt, "_✗ Browser hand-off failed: invalid handoff_id_"},
        {"browser_approval",
         "<browser_approval><site>shop.example</site><label>Boots</label></browser_approval>",
         MessageKind::browserApprovalProposal,
         {}},
        {"browser_approval without site", "<browser_approval><label>Boots</label></browser_approval>", std::nullopt,
         "_✗ Purchase approval failed: missing or invalid site_"},
        {"vault_request",
         "<vault_request><site>example.com</site></vault_request>",
         MessageKind::vaultRequestProposal,
         {}},
        {"vault_request with a bad site", "<vault_request><site>me@example.com</site></vault_request>", std::nullopt,
         "_✗ Vault request failed: missing or invalid site_"},
        {"connect_integration",
         "<connect_integration><provider>gmail</provider></connect_integration>",
         MessageKind::connectIntegration,
         {}},
        {"connect_integration without host", "<connect_integration><name>x</name></connect_integration>", std::nullopt,
         "(integration connect needs an id and host)"},
        {"approval",
         "<approval><title>T</title><items_json>[{\"title\":\"a\"}]</items_json></approval>",
         MessageKind::approvalRequest,
         {}},
        {"approval without items", "<approval><title>T</title></approval>", std::nullopt,
         "_✗ approval tag had no items_json_"},
    };
    for (const Case &c : cases) {
        // The letters and spaces on both sides show that just the tag itself is replaced.
        const Walk walked = intercepted(QStringLiteral("a ") + c.tag + QStringLiteral(" b"));
        if (c.kind) {
            EXPECT_EQ(test::receivedKinds(walked.chat), QList<MessageKind>{*c.kind}) << c.name;
            // The right kind alone could still be a card with nothing in it, so the payload must
            // be there as well.
            EXPECT_FALSE(payloadAt(walked, 0).isEmpty()) << c.name;
            // The space before the tag and the one after it both stay, hence two spaces between
            // the letters: the walk does not tidy up the gap.
            EXPECT_EQ(walked.result.rewrittenBody, QStringLiteral("a  b")) << c.name;
        } else {
            // A refusal is told in the text and must not also append a card.
            EXPECT_TRUE(walked.chat.messages.isEmpty()) << c.name;
            EXPECT_EQ(walked.result.rewrittenBody, QStringLiteral("a ") + c.line + QStringLiteral(" b")) << c.name;
        }
    }
}

TEST(ActionInterceptorWalk, PayloadDetails)
{
    const Walk two = intercepted(calendarTag("first") + calendarTag("second"));
    // Asserted first, because the payloads below are looked up by position.
    ASSERT_EQ(two.chat.messages.size(), 2);
    EXPECT_TRUE(payloadAt(two, 0).contains("second"));

    // The capitalised channel name still selects mail, and the address is taken from handle, while
    // the to element holds the person's name.
    const Walk mail = intercepted(QStringLiteral(
        "<delegation><channel>Mail</channel><to>Ann</to><handle>ann@x.y</handle><body>hi</body></delegation>"));
    ASSERT_EQ(mail.chat.messages.size(), 1);
    EXPECT_EQ(JsonDecoder::plain().decode<EmailProposalPayload>(payloadAt(mail, 0)).to.address,
              QStringLiteral("ann@x.y"));

    // With no to child the attribute supplies the recipient.
    const Walk attribute = intercepted(QStringLiteral("<gmail to=\"attr@x.y\"><body>b</body></gmail>"));
    ASSERT_EQ(attribute.chat.messages.size(), 1);
    EXPECT_EQ(JsonDecoder::plain().decode<EmailProposalPayload>(payloadAt(attribute, 0)).to.address,
              QStringLiteral("attr@x.y"));

    // An offer points back to the thread's latest message.
    test::FakeInterceptionChat earlier;
    // The id is set by hand after the message is made, so that the anchor can be compared with a
    // known value.
    earlier.messages.append(ChatMessage::user(QStringLiteral("s1"), QStringLiteral("hello"), {}));
    earlier.messages.last().id = QStringLiteral("m1");
    const Walk offer = intercepted(QStringLiteral("<save_skill_offer><reason>r</reason></save_skill_offer>"),
                                   Phase::finishedReply, QStringLiteral("s1"), earlier);
    // The earlier message takes index 0 in the chat, so the offer's card is at index 1.
    const auto payload = JsonDecoder::plain().decode<SaveSkillProposalPayload>(payloadAt(offer, 1));
    EXPECT_EQ(payload.sourceSessionId, QStringLiteral("s1"));
    EXPECT_EQ(payload.anchorMessageId, QStringLiteral("m1"));
    // The walk just writes the offer down; a suggestion for it has not been loaded at this point.
    EXPECT_FALSE(payload.suggestionLoaded);

    // A turn without a thread of its own is the assistant thread's.
    const Walk noThread
        = intercepted(QStringLiteral("<save_skill_offer></save_skill_offer>"), Phase::finishedReply, std::nullopt);
    // With no session id passed in, the payload must name the chat's assistant thread and not an
    // empty one.
    EXPECT_EQ(JsonDecoder::plain().decode<SaveSkillProposalPayload>(payloadAt(noThread, 0)).sourceSessionId,
              noThread.chat.assistantThread);
}

TEST(ActionInterceptorWalk, MarkersAndPhases)
{
    // The blank name is not taken as a skill but its marker is still removed. The second marker
    // shows that the tag name matches in capitals and that single quotes work.
    const Walk skill = intercepted(QStringLiteral("<used_skill name=\" \"/>a<USED_SKILL name='brief'/>"));
    EXPECT_EQ(skill.result.usedSkill, QStringLiteral("brief"));
    EXPECT_EQ(skill.result.rewrittenBody, QStringLiteral("a"));

    // Both markers leave the text, but just project_handoff adds a suggestion: p2 from the log
    // marker must not appear in the list.
    const Walk handoff
        = intercepted(QStringLiteral("<project_handoff project_id=\"p1\"/>x<log_handoff log_id=\"p2\"></log_handoff>"));
    // The round brackets around the expected list are needed because the preprocessor would split
    // the macro's arguments at the commas inside the braces.
    EXPECT_EQ(handoff.chat.suggestions,
              (QList<test::FakeInterceptionChat::Suggestion>{{QStringLiteral("p1"), QStringLiteral("t1")}}));
    EXPECT_EQ(handoff.result.rewrittenBody, QStringLiteral("x"));

    const QString unclosed = QStringLiteral("Sending.\n<slack><to>U1</to>");
    // While the reply is still streaming the closing tag may yet arrive, so the text must come
    // back untouched.
    EXPECT_EQ(intercepted(unclosed, Phase::streaming).result.rewrittenBody, unclosed);
    // Once the reply is finished the opening can no longer be closed: it is cut to the end, along
    // with the line break before it.
    EXPECT_EQ(intercepted(unclosed).result.rewrittenBody, QStringLiteral("Sending."));
    // Inside a code fence the same unclosed opening is sample text, so even the finished walk
    // leaves it as written.
    const QString fenced = QStringLiteral("```\n<slack><to>U1</to>\n```");
    EXPECT_EQ(intercepted(fenced).result.rewrittenBody, fenced);
}
