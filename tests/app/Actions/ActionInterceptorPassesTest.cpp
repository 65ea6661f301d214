/*
 * Runs whole assistant replies through ActionInterceptor against a fake chat and checks three
 * outcomes together: the rewritten reply, what the chat received and the log of actions. Most
 * tests go through run(), which treats the text as a finished reply in thread "t1" and waits for
 * the task to end. Many expectations are about order, because tags are often handled from the last
 * to the first while some results are handed back in document order. The plugin tests swap the
 * factory to script an answer or to hold a proposal in suspension.
 */
#include "app/Actions/ActionInterceptor.h"

#include "core/Actions/ActionTags/ActionTagPrompt.h"
#include "core/Actions/ActionTags/ProposalBuilders.h"
#include "tests/support/FakeInterceptionChat.h"
#include "tests/support/ScriptedActionPlugin.h"
#include "tests/support/WaitForTask.h"

#include <gtest/gtest.h>

using namespace quillstead;

namespace {

using Phase = ActionInterception::Phase;
using Result = ActionInterception::InterceptResult;

// Builds a new interceptor for every call, so a test that runs twice on one chat carries its state
// over in the chat, not in the interceptor. The empty fourth argument leaves out the liveness
// check that the suspension test supplies.
Result run(const QString &text, test::FakeInterceptionChat *chat, const QList<ToolCallRecord> &toolCalls = {},
           const std::optional<QString> &thread = QStringLiteral("t1"),
           ActionPluginFactory::Make make = ActionPluginFactory::make)
{
    ActionInterceptor interceptor(std::move(make));
    return test::waitForTask(interceptor.interceptWith(text, thread, chat, {}, toolCalls, Phase::finishedReply));
}

// Keeps the log's order and its repeats, so comparing the list checks the order of handling as
// well as the count.
QStringList kinds(const QList<ActionInterception::ActionLog> &actions)
{
    QStringList out;
    for (const auto &entry : actions)
        out.append(entry.kind);
    return out;
}

// Stands for a calendar lookup made earlier in the turn. The result is raw bytes, so a row can
// hand over JSON of the wrong shape or text that is no JSON at all.
ToolCallRecord calendarCall(const QByteArray &result, bool isError = false)
{
    ToolCallRecord record;
    record.toolUseId = QStringLiteral("tu1");
    record.name = QStringLiteral("list_calendar_events");
    record.resultJson = result;
    record.isError = isError;
    return record;
}

// Complete and valid, so when no card comes of it the reason lies in the pass and not in the tag.
const QString calendarTag = QStringLiteral(
    "<calendar><title>Review</title><start>2030-03-04T10:00:00Z</start><end>2030-03-04T11:00:00Z</end></calendar>");

// Nothing is escaped. The three-argument arg() fills all places in one go, so a body that itself
// holds "%1" would not be filled again.
QString delegation(const QString &channel, const QString &to, const QString &body)
{
    return QStringLiteral("<delegation><channel>%1</channel><to>%2</to><body>%3</body></delegation>")
        .arg(channel, to, body);
}

} // namespace

// The draft is stored in the recipient's own thread, "thread-1", and mirrored into "t1", the
// thread of the reply. The tag leaves the reply together with the line break before it.
TEST(ActionInterceptorDelegations, DraftLandsInTheRecipientsThreadMirroredIntoTheTurn)
{
    test::FakeInterceptionChat chat;
    // Longer than a link preview, which is expected to be cut to 140 characters below.
    const QString body = QString(150, u'x');
    const Result result = run(QStringLiteral("Done.\n") + delegation("imessage", "Oskar", body), &chat);

    EXPECT_EQ(result.rewrittenBody, QStringLiteral("Done."));
    ASSERT_EQ(chat.messages.size(), 1);
    const ChatMessage &draft = chat.messages.first();
    EXPECT_EQ(draft.sessionId, QStringLiteral("thread-1"));
    EXPECT_EQ(draft.resolvedKind(), MessageKind::draft);
    EXPECT_EQ(draft.status, MessageStatus::pending);
    EXPECT_EQ(draft.mirrorThreadIds, QStringList{"t1"});
    EXPECT_EQ(chat.threads.first().channel, ThreadChannel::imessage);
    EXPECT_EQ(chat.statuses, (QList<std::pair<QString, ThreadStatus>>{{"thread-1", ThreadStatus::active}}));

    ASSERT_EQ(result.draftedLinks.size(), 1);
    EXPECT_EQ(result.draftedLinks[0].preview, QString(140, u'x'));
    EXPECT_EQ(result.draftedThreadIds, QStringList{"thread-1"});
    ASSERT_EQ(result.drafts.size(), 1);
    EXPECT_EQ(result.drafts[0].messageId, draft.id);
    ASSERT_EQ(result.actions.size(), 1);
    EXPECT_TRUE(result.actions[0].success);
    EXPECT_EQ(result.actions[0].details,
              (QHash<QString, QString>{{"recipient", "Oskar"}, {"channel", "imessage"}, {"thread", "thread-1"}}));
}

// Each row names the reply that remains, the number of drafts and the logged kinds. A malformed
// delegation is still logged though it drafts nothing, whereas a tag that is not recognised is
// neither changed nor logged.
TEST(ActionInterceptorDelegations, Table)
{
    const QString malformed = QStringLiteral("_✗ Couldn't read delegation tag — missing channel or recipient_");
    const QString mimicry = QStringLiteral("_→ Drafted to Ann · slack ↗_");
    struct Case
    {
        const char *name;
        QString reply;
        QString body;
        qsizetype drafts;
        QStringList kinds;
    };
    // The two mimicry rows form a pair: a line imitating the "Drafted to" confirmation is removed
    // when a real draft was made, and stays when the only delegation failed. The e-mail row shows
    // a delegation logged under another kind, "gmail", with no draft.
    const std::vector<Case> cases = {
        {"a channel that names no thread channel", delegation("fax", "Ann", "hi"), malformed, 0, {"delegation"}},
        {"an empty body", delegation("slack", "Ann", " "), malformed, 0, {"delegation"}},
        {"a capitalised tag name is not drafted",
         "<Delegation><channel>slack</channel><to>A</to><body>b</body></Delegation>",
         "<Delegation><channel>slack</channel><to>A</to><body>b</body></Delegation>",
         0,
         {}},
        {"mimicry goes with a draft",
         "Ok.\n" + mimicry + "\n" + delegation("slack", "Ann", "hi"),
         "Ok.",
         1,
         {"delegation"}},
        {"mimicry stays when every delegation failed",
         mimicry + "\n" + delegation("fax", "Ann", "hi"),
         mimicry + "\n" + malformed,
         0,
         {"delegation"}},
        {"an e-mail delegation becomes a gmail card", delegation("Email", "ann@example.com", "hi"), "", 0, {"gmail"}},
    };
    for (const Case &c : cases) {
        test::FakeInterceptionChat chat;
        const Result result = run(c.reply, &chat);
        EXPECT_EQ(result.rewrittenBody, c.body) << c.name;
        EXPECT_EQ(result.drafts.size(), c.drafts) << c.name;
        EXPECT_EQ(kinds(result.actions), c.kinds) << c.name;
    }
}

// Bo stands last in the text, is handled first and so gets "thread-1"; Ann gets "thread-2".
// result.drafts is turned back to document order, with Ann first, but draftedThreadIds keeps the
// order of handling.
TEST(ActionInterceptorDelegations, TwoDraftsAppendLastFirstAndComeBackInDocumentOrder)
{
    test::FakeInterceptionChat chat;
    const Result result
        = run(calendarTag + delegation("slack", "Ann", "one") + delegation("imessage", "Bo", "two"), &chat);
    // The drafts take the first two places although the calendar tag opens the reply, so
    // delegations were handled before it.
    ASSERT_EQ(chat.messages.size(), 3);
    EXPECT_EQ(chat.messages[0].body, QStringLiteral("two"));
    EXPECT_EQ(chat.messages[1].body, QStringLiteral("one"));
    ASSERT_EQ(result.drafts.size(), 2);
    EXPECT_EQ(result.drafts[0].payload.recipient, QStringLiteral("Ann"));
    EXPECT_EQ(result.draftedThreadIds, (QStringList{"thread-1", "thread-2"})); // visiting order: Bo first
    EXPECT_EQ(chat.threads[0].recipient, QStringLiteral("Bo"));
    // Delegations open the proposals, whatever stood first in the text.
    ASSERT_EQ(result.proposals.size(), 3);
    EXPECT_TRUE(std::holds_alternative<InsertedDraft>(result.proposals[0].value()));
    EXPECT_TRUE(std::holds_alternative<InsertedDraft>(result.proposals[1].value()));
    EXPECT_TRUE(std::holds_alternative<InsertedCard<CalendarProposalPayload>>(result.proposals[2].value()));
}

// An events card marker carries no events itself: they come from the list_calendar_events result
// of the same turn. Without a usable result the marker is replaced by a line that says why.
TEST(ActionInterceptorEventsCards, MarkerTable)
{
    const QByteArray empty = R"({"events":[]})";
    struct Case
    {
        const char *name;
        QString reply;
        QList<ToolCallRecord> calls;
        QString body;     // the reply after the pass
        QString error;    // the log's error, empty for a card
        qsizetype events; // of the card, when one is made
        std::optional<QString> label;
    };
    // In the text block row the object sits as a string inside JSON and has to be parsed a second
    // time. It lists two events, but the second has no start or end, so the card holds one.
    const std::vector<Case> cases = {
        {"no lookup in the turn",
         "<events_card range=\"today\"/>",
         {},
         "_✗ No calendar data — try asking again._",
         "missing_tool_result",
         0,
         {}},
        {"an empty list makes an empty card",
         "A <events_card range=\"tomorrow\"/>",
         {calendarCall(empty)},
         "A ",
         {},
         0,
         "tomorrow"},
        {"open and close form, no label", "<events_card>  </events_card>", {calendarCall(empty)}, "", {}, 0, {}},
        {"a flagged result",
         "<events_card/>",
         {calendarCall(empty, true)},
         "_✗ Calendar lookup failed — try again._",
         "Calendar lookup failed — try again.",
         0,
         {}},
        {"a text block holding the object",
         "<events_card/>",
         {calendarCall(
             R"([{"type":"text","text":"{\"events\":[{\"summary\":\"S\",\"start\":\"a\",\"end\":\"b\"},{\"summary\":\"x\"}]}"}])")},
         "",
         {},
         1,
         {}},
        {"a text block that is no JSON",
         "<events_card/>",
         {calendarCall(R"([{"type":"text","text":"oops"}])")},
         "_✗ Calendar response shape unexpected._",
         "Calendar response shape unexpected.",
         0,
         {}},
        {"scope not granted names account_email first",
         "<events_card/>",
         {calendarCall(R"({"source":"scope_not_granted","account":"a@x","account_email":"b@x"})")},
         "_✗ Calendar permission not granted for b@x. Reconnect that account in Settings._",
         "Calendar permission not granted for b@x. Reconnect that account in Settings.",
         0,
         {}},
        {"not connected without an account",
         "<events_card/>",
         {calendarCall(R"({"source":"not_connected"})")},
         "_✗ Google Calendar isn't connected. Connect it in Settings._",
         "Google Calendar isn't connected. Connect it in Settings.",
         0,
         {}},
        {"events with a non-object fall back to source",
         "<events_card/>",
         {calendarCall(R"({"events":[1],"source":"other"})")},
         "",
         {},
         0,
         {}},
        {"the later of two lookups is read",
         "<events_card/>",
         {calendarCall(R"({"source":"not_connected"})"), calendarCall(empty)},
         "",
         {},
         0,
         {}},
        {"a range holding a slash is no marker",
         "<events_card range=\"a/b\"/>",
         {calendarCall(empty)},
         "<events_card range=\"a/b\"/>",
         {},
         -1,
         {}},
    };
    for (const Case &c : cases) {
        test::FakeInterceptionChat chat;
        const Result result = run(c.reply, &chat, c.calls);
        EXPECT_EQ(result.rewrittenBody, c.body) << c.name;
        // -1 marks a tag that is no marker at all. The reply was already compared above and must
        // be unchanged, so only the absence of a card is left to check.
        if (c.events < 0) {
            EXPECT_TRUE(chat.cards.isEmpty()) << c.name;
            continue;
        }
        ASSERT_EQ(result.actions.size(), 1) << c.name;
        EXPECT_EQ(result.actions[0].kind, QStringLiteral("events_card")) << c.name;
        // value() gives an empty string for a missing key, so for the rows that make a card this
        // also checks that no error was logged.
        EXPECT_EQ(result.actions[0].details.value(QStringLiteral("error")), c.error) << c.name;
        // A row with an error ends here; its event count and label are fillers that nothing
        // compares.
        if (!c.error.isEmpty()) {
            EXPECT_TRUE(chat.cards.isEmpty()) << c.name;
            continue;
        }
        ASSERT_EQ(chat.cards.size(), 1) << c.name;
        const auto &card = std::get<CalendarEventsViewPayload>(chat.cards[0].payload);
        EXPECT_EQ(card.events.size(), c.events) << c.name;
        EXPECT_EQ(card.rangeLabel, c.label) << c.name;
        EXPECT_EQ(result.actions[0].details.value(QStringLiteral("count")), QString::number(c.events)) << c.name;
    }
}

// Here the events are written inside the tag. An entry with no start or end is merely left out,
// but an all_day of the wrong type rejects the whole payload, including entries that are fine.
TEST(ActionInterceptorEventsCards, InlineEventsTable)
{
    const QString parseFailure = QStringLiteral("_✗ Couldn't parse calendar events payload_");
    struct Case
    {
        const char *name;
        QString inner;
        QString body;
        qsizetype events; // -1: no card
    };
    // A range alone still makes a card, with 0 events, unlike a payload that cannot be read, which
    // makes none. In the last row the null all_day is accepted and the entry holding only a
    // summary is left out, so 1 of 2 remains.
    const std::vector<Case> cases = {
        {"only a range", "<range>  next week \n</range>", "", 0},
        {"an object, not an array", "<events_json>{}</events_json>", parseFailure, -1},
        {"all_day as a string fails it all",
         R"(<events_json>[{"summary":"a","start":"s","end":"e","all_day":"true"}]</events_json>)", parseFailure, -1},
        {"all_day null is false",
         R"(<events_json>[{"summary":"a","start":"s","end":"e","all_day":null},{"summary":"b"}]</events_json>)", "", 1},
    };
    for (const Case &c : cases) {
        test::FakeInterceptionChat chat;
        const Result result = run("<calendar_events>" + c.inner + "</calendar_events>", &chat);
        EXPECT_EQ(result.rewrittenBody, c.body) << c.name;
        // Success and failure both leave exactly one log entry; the card count below tells them
        // apart.
        ASSERT_EQ(kinds(result.actions), QStringList{"calendar_events"}) << c.name;
        EXPECT_EQ(chat.cards.size(), c.events < 0 ? 0 : 1) << c.name;
        if (c.events >= 0) {
            EXPECT_EQ(std::get<CalendarEventsViewPayload>(chat.cards[0].payload).events.size(), c.events) << c.name;
        }
    }
    // The table does not look at the label, so this run checks that the blanks around the range
    // are trimmed.
    test::FakeInterceptionChat chat;
    run(QStringLiteral("<calendar_events><range> next week </range></calendar_events>"), &chat);
    EXPECT_EQ(std::get<CalendarEventsViewPayload>(chat.cards[0].payload).rangeLabel, QStringLiteral("next week"));
}

// Three independent parts, each with its own chat: skills a reply says it used, offers to save a
// skill, and edits to an existing one.
TEST(ActionInterceptorSkills, UsedSkillOfferAndEdit)
{
    test::FakeInterceptionChat chat;
    // The second tag is accepted in capitals, with single quotes and without a closing slash. The
    // third has another attribute before the name and is not counted.
    const Result used = run(QStringLiteral("<used_skill name=\"Weekly digest\"/>A<USED_SKILL name='Inbox triage'>"
                                           "<used_skill id=\"x\" name=\"No\"/>"),
                            &chat);
    // Only the first name is reported as the used skill, though both are touched, in document
    // order.
    EXPECT_EQ(used.usedSkill, QStringLiteral("Weekly digest"));
    EXPECT_EQ(chat.touchedSkills, (QStringList{"Weekly digest", "Inbox triage"}));
    EXPECT_EQ(kinds(used.actions), (QStringList{"used_skill", "used_skill"}));
    // Only the start is compared, which leaves open what becomes of the tag that was not counted.
    EXPECT_TRUE(used.rewrittenBody.startsWith(QLatin1String("A")));

    test::FakeInterceptionChat offers;
    // Gives the offer something to point at: its payload must name this earlier message as the
    // anchor.
    offers.messages.append(ChatMessage::assistant(QStringLiteral("t1"), QStringLiteral("earlier"), MessageKind::text,
                                                  std::nullopt, MessageStatus::sent, std::nullopt));
    // One reply with two offers yields a single message, built from the first. Both tags leave the
    // text, and the reason may stand bare in the tag, where it is trimmed.
    const Result first = run(QStringLiteral("<save_skill_offer>  Saves time </save_skill_offer>"
                                            "<save_skill_offer><reason>second</reason></save_skill_offer>"),
                             &offers);
    EXPECT_EQ(first.rewrittenBody, QString());
    ASSERT_EQ(offers.messages.size(), 2);
    const ChatMessage &offer = offers.messages[1];
    EXPECT_EQ(offer.body, QStringLiteral("Save this as a helper?"));
    EXPECT_EQ(offer.status, MessageStatus::sent);
    const auto payload = ProposalPayloadKinds::decodeAs<SaveSkillProposalPayload>(*offer.payload);
    ASSERT_TRUE(payload);
    EXPECT_EQ(payload->reason, QStringLiteral("Saves time"));
    EXPECT_EQ(payload->anchorMessageId, offers.messages[0].id);
    EXPECT_EQ(offers.distilled, QStringList{offer.id});

    // The same chat again while the first offer is still open. run() has built a new interceptor,
    // so the pending offer has to be found outside it; the new one is logged as skipped and adds
    // no message.
    const Result again = run(QStringLiteral("<save_skill_offer>x</save_skill_offer>"), &offers);
    ASSERT_EQ(again.actions.size(), 1);
    EXPECT_EQ(again.actions[0].details.value(QStringLiteral("skipped")), QStringLiteral("already_pending"));
    EXPECT_EQ(offers.messages.size(), 2);

    test::FakeInterceptionChat edits;
    // A description alone is not enough to change a skill. The refusal is only logged: it has no
    // result line and sends nothing to the chat.
    const Result refused
        = run(QStringLiteral("<edit_skill><skill_id>s1</skill_id><description>d</description></edit_skill>"), &edits);
    EXPECT_EQ(refused.actions[0].details.value(QStringLiteral("error")), QStringLiteral("missing skill_id or fields"));
    EXPECT_TRUE(refused.actions[0].resultLine.isEmpty());
    EXPECT_TRUE(edits.messages.isEmpty());
    const Result edited = run(QStringLiteral("<edit_skill><skill_id>s1</skill_id><instructions>Do</instructions>"
                                             "<triggers>one, two\n,</triggers></edit_skill>"),
                              &edits);
    ASSERT_EQ(edits.messages.size(), 1);
    EXPECT_EQ(edits.messages[0].body, QStringLiteral("Update this helper?"));
    const auto edit = ProposalPayloadKinds::decodeAs<SaveSkillProposalPayload>(*edits.messages[0].payload);
    EXPECT_EQ(edit->targetSkillId, QStringLiteral("s1"));
    // "one, two\n," is split at the commas into three parts; each is trimmed and the empty last
    // one dropped, which leaves two.
    EXPECT_EQ(edit->triggers, (QStringList{"one", "two"}));
    EXPECT_EQ(edited.actions[0].details.value(QStringLiteral("skill_id")), QStringLiteral("s1"));
}

// A due time counts only when it names its zone. Otherwise the task is still made, just without a
// due time, rather than refused.
TEST(ActionInterceptorTasks, DueDatesAndRefusals)
{
    struct Case
    {
        const char *name;
        QString due;
        std::optional<QDateTime> dueAt;
    };
    // 22:00 at an offset of -07:00 is 05:00 UTC on the following day, so the expected date moves
    // from the 4th to the 5th. Fractions of a second are kept: .250 becomes 250 ms.
    const std::vector<Case> cases = {
        {"an offset", "2030-03-04T22:00:00-07:00", QDateTime(QDate(2030, 3, 5), QTime(5, 0), Qt::UTC)},
        {"fractions and Z", "2030-03-04T10:00:00.250Z", QDateTime(QDate(2030, 3, 4), QTime(10, 0, 0, 250), Qt::UTC)},
        {"a bare date", "2030-03-04", std::nullopt},
        {"no zone", "2030-03-04T10:00:00", std::nullopt},
    };
    for (const Case &c : cases) {
        test::FakeInterceptionChat chat;
        const Result result = run("<task><ask> Submit report </ask><due_iso>" + c.due + "</due_iso></task>", &chat);
        ASSERT_EQ(chat.cards.size(), 1) << c.name;
        const auto &task = std::get<PersonalTaskPayload>(chat.cards[0].payload);
        EXPECT_EQ(task.ask, QStringLiteral("Submit report")) << c.name;
        EXPECT_EQ(task.dueAt, c.dueAt) << c.name;
        EXPECT_EQ(result.rewrittenBody, QString()) << c.name;
    }

    test::FakeInterceptionChat chat;
    // Three task tags, two log entries: the capitalised one makes a card, the fenced one is left
    // alone and not logged, and the blank ask is refused.
    const Result result = run(
        QStringLiteral("<TASK><ask>A</ask></TASK>\n```\n<task><ask>B</ask></task>\n```\n<task><ask> </ask></task>"),
        &chat);
    // The fenced one is the reply's example, no task.
    EXPECT_EQ(result.rewrittenBody, QStringLiteral("\n```\n<task><ask>B</ask></task>\n```\n"));
    EXPECT_EQ(chat.cards.size(), 1);
    ASSERT_EQ(result.actions.size(), 2);
    // Entries follow the walk: the later tag first.
    EXPECT_EQ(result.actions[0].details.value(QStringLiteral("error")), QStringLiteral("missing_ask"));
    EXPECT_EQ(result.actions[1].details.value(QStringLiteral("ask")), QStringLiteral("A"));
}

// Both tags get the same scripted result, so the rewritten text cannot show which ran first. The
// recorded calls can: contact B, the later tag, comes first.
TEST(ActionInterceptorPlugins, ImmediateBlocksRunThroughTheRegistryLastFirst)
{
    // Shared with the scripted plugins, which record their calls in it, so the test can read the
    // calls once the pass is over.
    const auto log = std::make_shared<QList<test::PluginCall>>();
    const ActionExecution remembered{
        true, QStringLiteral("_✓ Noted_"), {{QStringLiteral("contact"), QStringLiteral("A")}}};
    test::FakeInterceptionChat chat;
    const Result result
        = run(QStringLiteral("<remember><contact>A</contact></remember> and "
                             "<remember><contact>B</contact></remember>"),
              &chat, {}, QStringLiteral("t1"), test::scriptedPlugins({{QStringLiteral("remember"), remembered}}, log));
    EXPECT_EQ(result.rewrittenBody, QStringLiteral("_✓ Noted_ and _✓ Noted_"));
    ASSERT_EQ(log->size(), 2);
    EXPECT_EQ(log->at(0).fields.value(QStringLiteral("contact")), QStringLiteral("B"));
    ASSERT_EQ(result.actions.size(), 2);
    EXPECT_TRUE(result.actions[0].success);
    // The plugin's metadata reaches the action log unchanged.
    EXPECT_EQ(result.actions[0].details, remembered.metadata);
}

// Covers the registry's own plugins. Each must refuse and give an error in its metadata, but only
// those that act at once, the direct-send tags and "remember", answer with a line starting with
// "_✗"; the others must not.
TEST(ActionInterceptorPlugins, StandInsRefuseVisiblyAndTeachTheirFragments)
{
    const ActionPluginFactory::Registry registry = ActionPluginFactory::registry();
    // Asserted before the loop, because an empty registry would otherwise pass it without checking
    // anything.
    ASSERT_EQ(registry.size(), static_cast<size_t>(ActionPluginFactory::registryTags().size()));
    for (const auto &plugin : registry) {
        const ActionExecution run = test::waitForTask(plugin->execute({}, PolicyContext()));
        EXPECT_FALSE(run.success) << plugin->tagName().toStdString();
        EXPECT_FALSE(run.metadata.value(QStringLiteral("error")).isEmpty()) << plugin->tagName().toStdString();
        const bool immediate = ActionPluginFactory::directSendTags().contains(plugin->tagName())
            || plugin->tagName() == QLatin1String("remember");
        EXPECT_EQ(run.resultLine.startsWith(QStringLiteral("_✗")), immediate) << plugin->tagName().toStdString();
    }
    // The prompt has to hold the fragments in the order of fragmentTags(), so the lists are
    // compared whole.
    QStringList expected;
    for (const QString &tag : ActionTagPrompt::fragmentTags())
        expected.append(ActionTagPrompt::fragment(tag));
    EXPECT_EQ(ActionPluginFactory::promptFragments(registry), expected);
}

namespace {

// A calendar proposer that waits for the test before it answers.
class HeldCalendarPlugin final : public ProposalPlugin<CalendarProposalPayload>
{
public:
    // The gate is copied into the factory and from there into each plugin. The test relies on the
    // copies sharing one completion, so that completing its own wakes them.
    explicit HeldCalendarPlugin(Completion<bool> gate)
        : m_gate(std::move(gate))
    {
    }
    QString tagName() const override { return QStringLiteral("calendar"); }
    QString systemPromptFragment() const override { return {}; }
    QCoro::Task<ActionExecution> execute(TagFields, PolicyContext) override { co_return ActionExecution(); }
    // Once released it answers with a real, valid proposal, so the missing card in the test can
    // only come from the liveness check. The payload is dereferenced unchecked: the tag has to be
    // complete, as calendarTag is.
    QCoro::Task<PlanParseResult<CalendarProposalPayload>> propose(TagFields fields) override
    {
        co_await m_gate.wait();
        const TagProposalParser::Outcome built = TagProposalParser::proposeCalendar(fields);
        co_return PlanParseResult<CalendarProposalPayload>::proposal(std::get<CalendarProposalPayload>(*built.payload));
    }
    QCoro::Task<ProposalApplication> apply(CalendarProposalPayload, PolicyContext) override
    {
        co_return ProposalApplication();
    }

private:
    Completion<bool> m_gate;
};

} // namespace

// Two calendar tags and a task would normally all leave cards. With the chat gone while a proposal
// is suspended, neither the suspended tag nor the tags after it may add anything.
TEST(ActionInterceptorPlugins, AChatGoneDuringASuspensionReceivesNothingMore)
{
    Completion<bool> gate;
    ActionInterceptor interceptor([gate](const QString &tag) -> std::unique_ptr<ActionPlugin> {
        if (tag == QLatin1String("calendar"))
            return std::make_unique<HeldCalendarPlugin>(gate);
        // Other tags get their usual plugins, so the task could make its card if the pass went on.
        return ActionPluginFactory::make(tag);
    });
    test::FakeInterceptionChat chat;
    bool alive = true;
    // A QCoro task starts running when it is called, so the pass is already under way before
    // `alive` changes. The callback refers to `alive`, which must outlive the task; waiting for
    // the task below ensures that.
    QCoro::Task<Result> pending = interceptor.interceptWith(
        calendarTag + calendarTag + QStringLiteral("<task><ask>Call</ask></task>"), QStringLiteral("t1"), &chat,
        [&alive] { return alive; }, {}, Phase::finishedReply);
    // Has to come before the gate opens: the other way round, the pass could resume with the chat
    // still reported alive and add its cards.
    alive = false;
    gate.complete(true);
    const Result result = test::waitForTask(std::move(pending));
    EXPECT_TRUE(chat.cards.isEmpty());
    EXPECT_TRUE(chat.messages.isEmpty());
    EXPECT_TRUE(result.proposals.isEmpty());
}

// One card comes from three tags. The second approval has no items and the integration write has
// no connection, no path and only a GET, so each of those is replaced by its own line in the text.
TEST(ActionInterceptorProposals, ApprovalAndIntegrationWriteTagsBecomeCardsOrLeaveTheirLines)
{
    test::FakeInterceptionChat chat;
    const Result result
        = run(QStringLiteral("<approval><title>Send</title><items_json>[{\"title\":\"a\"},{\"title\":\"b\"}]"
                             "</items_json></approval>"
                             "<approval><title>x</title></approval>"
                             "<integration_write><method>GET</method></integration_write>"),
              &chat);
    EXPECT_EQ(result.rewrittenBody,
              QStringLiteral("_✗ approval tag had no items_json_"
                             "(integration write needs connection, a write method, and a path)"));
    ASSERT_EQ(chat.cards.size(), 1);
    EXPECT_EQ(chat.cards[0].kind, MessageKind::approvalRequest);
    EXPECT_EQ(std::get<ApprovalRequestPayload>(chat.cards[0].payload).items.size(), 2);
    // Pass order: integration_write runs before approval.
    EXPECT_EQ(kinds(result.actions), (QStringList{"integration_write", "approval", "approval"}));
}
