/*
 * Sends a draft card through a scripted plugin and checks what it leaves behind: the result, the
 * shown and stored status, the row for the sent message, the thread's external reference and the
 * analytics event. Typically a test installs a dispatch, loads the draft as d1 and waits for the
 * send. Where the order of events matters, a gate holds the plugin's answer back so that a second
 * send, an edit, a sync or a deletion can happen in between. An empty result means that nothing
 * was attempted, which is different from a result that reports failure.
 */
#include "tests/app/Chat/ProposalFlowsFixture.h"
#include "tests/support/ScriptedActionPlugin.h"

using namespace quillstead;
using namespace quillstead::test;

namespace {

// This text and the next are compared in full with the returned result, so a change of wording has
// to be made here too.
const QString unverifiedCopy
    = QStringLiteral("Recipient couldn't be verified — open the draft card to check the address and confirm.");
const QString placeholderCopy
    = QStringLiteral("This draft still has a placeholder like [link] — open the draft card to edit it before sending.");

// The flags are optional because absent and false are separate inputs. Both must let the draft
// through.
DraftPayload draft(std::optional<bool> unverified = std::nullopt, std::optional<bool> placeholder = std::nullopt,
                   ThreadChannel channel = ThreadChannel::slack)
{
    DraftPayload payload;
    payload.channel = channel;
    payload.recipient = QStringLiteral("Mia");
    // The handle, not the display name, is what the plugin receives as the address: the field "to"
    // becomes U123 and not Mia.
    payload.recipientHandle = QStringLiteral("U123");
    payload.body = QStringLiteral("Lunch on Friday?");
    payload.context = QStringLiteral("team lunch");
    payload.recipientUnverified = unverified;
    payload.placeholderUnfilled = placeholder;
    return payload;
}

// A messaging plugin whose write the organisation refuses, though the plugin itself reports success.
class PolicyRefusedPlugin final : public ActionPlugin
{
public:
    QString tagName() const override { return QStringLiteral("slack"); }
    QString systemPromptFragment() const override { return {}; }
    QCoro::Task<ActionExecution> execute(TagFields, PolicyContext context) override
    {
        // The refusal travels through the policy context, while the returned execution claims
        // success. The dispatch has to consult both to reach the right outcome.
        context.record(PolicyHTTPOutcome::blocked(PolicyBlock()));
        co_return ActionExecution{true, QStringLiteral("Sent"), {}};
    }
};

// Holds the installed dispatch, the log of plugin calls and the policy notices. Drafts use the
// fixed id d1, so the helpers need no id argument.
class DraftSending : public ProposalFlowsTest
{
protected:
    DraftSending()
    {
        vm().proposals().onPolicyNotice = [this](QString text) { notices.append(text); };
    }

    // Can be called again within a test to change the plugin's answer. The call log is shared and
    // not cleared here, so counts add up across installations.
    void dispatchWith(const ActionExecution &answer, std::optional<Completion<bool>> gate = std::nullopt)
    {
        // The override points at the old dispatch and must go before that object is replaced.
        // Otherwise it would point at freed memory for a moment.
        installed.reset();
        dispatch = std::make_unique<PluginDispatch>(scriptedPlugins({{QStringLiteral("slack"), answer}}, calls, gate));
        installed.emplace(dispatch.get());
    }
    // The status is set on the message, not in the payload: a draft keeps its delivery state
    // there, unlike proposal cards, whose status is part of the payload.
    void loadDraft(const DraftPayload &payload, MessageStatus status = MessageStatus::pending)
    {
        ChatMessage message = card(QStringLiteral("d1"), MessageKind::draft, payload);
        message.status = status;
        load({message});
    }
    // Waits for the send to finish. Tests that need to act during a send call sendDraft directly
    // and keep the task.
    std::optional<PluginDispatch::Result> send(ProposalApproval approval = ProposalApproval::user,
                                               bool overrideUnverified = false)
    {
        return waitForTask(vm().proposals().sendDraft(QStringLiteral("d1"), approval, overrideUnverified));
    }
    // Looks through the loaded messages of all threads, so tests that care about the thread check
    // sessionId as well.
    QList<ChatMessage> sentRows() const
    {
        QList<ChatMessage> rows;
        for (const ChatMessage &message : harness.vm->messages()) {
            if (message.resolvedKind() == MessageKind::sent)
                rows.append(message);
        }
        return rows;
    }

    // Shared with the scripted plugins, which add their calls to it, so the log outlives any
    // single dispatch.
    PluginCallLog calls = std::make_shared<QList<PluginCall>>();
    std::unique_ptr<PluginDispatch> dispatch;
    // Declared after dispatch, so it is destroyed first and the override is lifted while its
    // target still exists.
    std::optional<SharedInstance<PluginDispatch>::ScopedOverride> installed;
    QStringList notices;
    // The two data entries feed the result: channel C9 also becomes the thread's external
    // reference, and ts gives the message reference 17.1.
    const ActionExecution delivered{
        true,
        QStringLiteral("Sent to Mia"),
        {{QStringLiteral("channel"), QStringLiteral("C9")}, {QStringLiteral("ts"), QStringLiteral("17.1")}}};
};

// The gate runs before the plugin. An unverified recipient is reported ahead of an unfilled
// placeholder, and the override passes both checks, not just the one it is named after.
TEST_F(DraftSending, TheVerificationGate)
{
    struct Row
    {
        const char *name;
        std::optional<bool> unverified;
        std::optional<bool> placeholder;
        bool overrideUnverified;
        std::optional<QString> refusal; // none: sent
    };
    const Row rows[] = {
        {"both flags absent", std::nullopt, std::nullopt, false, std::nullopt},
        {"both flags false", false, false, false, std::nullopt},
        {"both flags: the recipient text wins", true, true, false, unverifiedCopy},
        {"a placeholder", std::nullopt, true, false, placeholderCopy},
        {"override lets both pass", true, true, true, std::nullopt},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        dispatchWith(delivered);
        // The log is shared by the rows, so without clearing it a refused row would see the calls
        // of the rows before it.
        calls->clear();
        loadDraft(draft(row.unverified, row.placeholder));
        const std::optional<PluginDispatch::Result> result = send(ProposalApproval::user, row.overrideUnverified);
        ASSERT_TRUE(result);
        if (row.refusal) {
            // Whole results are compared, so a refusal must also leave both references empty.
            EXPECT_EQ(*result, (PluginDispatch::Result{false, *row.refusal, std::nullopt, std::nullopt}));
            EXPECT_TRUE(calls->isEmpty());
            // A refused draft is stamped failed in the list and in the store, so the state
            // survives a reload.
            EXPECT_EQ(shown(QStringLiteral("d1"))->status, MessageStatus::failed);
            EXPECT_EQ(stored(QStringLiteral("d1"))->status, MessageStatus::failed);
        } else {
            EXPECT_TRUE(result->success);
            EXPECT_EQ(calls->size(), 1);
            EXPECT_EQ(stored(QStringLiteral("d1"))->status, MessageStatus::sent);
        }
    }
}

// Follows one successful send through all of its traces, using the automatic approval so that the
// event can be told apart from a user's send.
TEST_F(DraftSending, ASuccessfulSendStampsRecordsTiesTheThreadAndAddsTheSentRow)
{
    dispatchWith(delivered);
    loadDraft(draft());
    EXPECT_EQ(
        send(ProposalApproval::automatic),
        (PluginDispatch::Result{true, QStringLiteral("Sent to Mia"), QStringLiteral("C9"), QStringLiteral("17.1")}));
    ASSERT_EQ(calls->size(), 1);
    // The complete field map is compared, so an extra field fails the test as much as a missing
    // one. The key is derived from the message id, which lets a repeated send be recognised as the
    // same one.
    EXPECT_EQ(calls->at(0).fields,
              (TagFields{{QStringLiteral("to"), QStringLiteral("U123")},
                         {QStringLiteral("body"), QStringLiteral("Lunch on Friday?")},
                         {QStringLiteral("context"), QStringLiteral("team lunch")},
                         // Every send of this draft carries the same key.
                         {PluginDispatch::idempotencyKeyField, PluginDispatch::idempotencyKey(QStringLiteral("d1"))}}));
    EXPECT_EQ(shown(QStringLiteral("d1"))->status, MessageStatus::sent);
    // Sending changes the message's status and leaves the draft's content as it was.
    EXPECT_EQ(shownPayload<DraftPayload>(QStringLiteral("d1")), draft());
    for (const ChatSession &thread : vm().threads()) {
        if (thread.id == QStringLiteral("t1")) {
            EXPECT_EQ(thread.externalThreadRef, QStringLiteral("C9"));
        }
    }
    ASSERT_EQ(sentRows().size(), 1);
    EXPECT_EQ(sentRows()[0].sessionId, QStringLiteral("t1"));

    const QList<RecordingAnalyticsSink::Event> sent = analytics.sink->named(QStringLiteral("draft_sent"));
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].properties.value(QStringLiteral("channel")), QStringLiteral("slack"));
    EXPECT_EQ(sent[0].properties.value(QStringLiteral("has_booking_extras")), false);
    // The approval is reported under its analytics name: ProposalApproval::automatic appears as
    // "auto".
    EXPECT_EQ(sent[0].properties.value(QStringLiteral("approval")), QStringLiteral("auto"));
    EXPECT_EQ(sent[0].properties.value(QStringLiteral("policy_blocked")), false);
}

// The channel datum is optional. Without it the send still succeeds and adds its row, but no
// reference is made up for the thread.
TEST_F(DraftSending, WithoutAChannelDatumTheThreadKeepsItsReference)
{
    dispatchWith({true, QStringLiteral("Sent"), {}});
    loadDraft(draft());
    ASSERT_TRUE(send());
    for (const ChatSession &thread : vm().threads())
        EXPECT_FALSE(thread.externalThreadRef) << thread.id.toStdString();
    EXPECT_EQ(sentRows().size(), 1);
}

// The first text of the failure is what the caller gets to show. A failed send adds neither a sent
// row nor a draft_sent event.
TEST_F(DraftSending, APluginFailureStampsFailedAndRecordsNothing)
{
    dispatchWith(ActionExecution::failed(QStringLiteral("_✗ Slack not connected_"), QStringLiteral("no token")));
    loadDraft(draft());
    const std::optional<PluginDispatch::Result> result = send();
    ASSERT_TRUE(result);
    EXPECT_FALSE(result->success);
    EXPECT_EQ(result->confirmation, QStringLiteral("_✗ Slack not connected_"));
    EXPECT_EQ(stored(QStringLiteral("d1"))->status, MessageStatus::failed);
    EXPECT_TRUE(sentRows().isEmpty());
    EXPECT_TRUE(analytics.sink->named(QStringLiteral("draft_sent")).isEmpty());

    // A failed draft can be sent again.
    dispatchWith(delivered);
    // The card is not loaded again, so this send starts from the failed status left by the first
    // one.
    EXPECT_TRUE(send()->success);
}

// No scripted dispatch is installed here. The refusal names the channel and stamps the card
// failed, just as a plugin failure does.
TEST_F(DraftSending, AnUnsupportedChannelFails)
{
    loadDraft(draft(std::nullopt, std::nullopt, ThreadChannel::linear));
    EXPECT_EQ(send(),
              (PluginDispatch::Result{false, QStringLiteral("_Linear sending isn't supported yet_"), std::nullopt,
                                      std::nullopt}));
    EXPECT_EQ(stored(QStringLiteral("d1"))->status, MessageStatus::failed);
}

// The organisation's decision outranks the plugin's own report: the result turns into a failure,
// its text is the policy's, and the same text reaches the notice handler.
TEST_F(DraftSending, APolicyRefusalOverridesThePluginsSuccess)
{
    // The factory ignores the tag it is asked for and builds a new refusing plugin for each
    // request.
    PluginDispatch refusing(
        [](const QString &) -> std::unique_ptr<ActionPlugin> { return std::make_unique<PolicyRefusedPlugin>(); });
    SharedInstance<PluginDispatch>::ScopedOverride use(&refusing);
    loadDraft(draft());
    EXPECT_EQ(send(),
              (PluginDispatch::Result{false, QStringLiteral("Your organization has turned this off."), std::nullopt,
                                      std::nullopt}));
    EXPECT_EQ(notices, QStringList{QStringLiteral("Your organization has turned this off.")});
    EXPECT_EQ(stored(QStringLiteral("d1"))->status, MessageStatus::failed);
    EXPECT_TRUE(sentRows().isEmpty());
    const QList<RecordingAnalyticsSink::Event> sent = analytics.sink->named(QStringLiteral("draft_sent"));
    // Unlike a plain plugin failure, a blocked send is still recorded once, marked by
    // policy_blocked.
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].properties.value(QStringLiteral("policy_blocked")), true);
}

// Neither the running send nor the finished one may be repeated, and a repeat must report that
// nothing was attempted rather than a failure.
TEST_F(DraftSending, ASecondSendWhileTheFirstRunsOrAfterItWasSentDoesNothing)
{
    Completion<bool> gate;
    dispatchWith(delivered, gate);
    // Flags that would fail the gate: a sent draft must not be stamped failed by them.
    loadDraft(draft(true));
    // The first send passes the override because the draft is flagged unverified. The repeats
    // below do not, so they would be refused and stamped failed if the gate were checked before
    // the status.
    QCoro::Task<std::optional<PluginDispatch::Result>> first
        = vm().proposals().sendDraft(QStringLiteral("d1"), ProposalApproval::user, true);
    // The status is already sending when the call returns its task, before any event is processed.
    // That leaves no gap in which a second click could slip in.
    EXPECT_EQ(shown(QStringLiteral("d1"))->status, MessageStatus::sending);
    EXPECT_FALSE(send());
    gate.complete(true);
    EXPECT_TRUE(waitForTask(std::move(first)));
    EXPECT_FALSE(send());
    EXPECT_EQ(calls->size(), 1);
    EXPECT_EQ(shown(QStringLiteral("d1"))->status, MessageStatus::sent);
    EXPECT_EQ(stored(QStringLiteral("d1"))->status, MessageStatus::sent);
}

// Once the plugin has been asked, the message may really go out, so the trace of the send must not
// depend on the card still being there.
TEST_F(DraftSending, ADraftDeletedDuringTheSendIsNotStampedButTheSendIsRecorded)
{
    Completion<bool> gate;
    dispatchWith(delivered, gate);
    loadDraft(draft());
    QCoro::Task<std::optional<PluginDispatch::Result>> sending
        = vm().proposals().sendDraft(QStringLiteral("d1"), ProposalApproval::user, false);
    // Replaces the loaded messages with none while the plugin's answer is held back.
    load({});
    gate.complete(true);
    EXPECT_TRUE(waitForTask(std::move(sending))->success);
    // The late completion must not bring the deleted draft back, neither in the list nor in the
    // store.
    EXPECT_FALSE(shown(QStringLiteral("d1")));
    EXPECT_FALSE(stored(QStringLiteral("d1")));
    EXPECT_EQ(analytics.sink->named(QStringLiteral("draft_sent")).size(), 1);
    ASSERT_EQ(sentRows().size(), 1);
    // The draft can no longer be asked for its thread at this point, so the thread has to be known
    // from before the wait.
    EXPECT_EQ(sentRows()[0].sessionId, QStringLiteral("t1"));
}

// Without a readable draft there is nothing to send and nothing to stamp: the result is empty, not
// failed.
TEST_F(DraftSending, MissingOrUnreadableDraftsAttemptNothing)
{
    dispatchWith(delivered);
    ChatMessage unreadable = card(QStringLiteral("d1"), MessageKind::draft, draft());
    // Valid JSON, but without the fields of a draft, so the decoding fails rather than the
    // parsing.
    unreadable.payload = QByteArray("{}");
    load({unreadable});
    EXPECT_FALSE(send());
    EXPECT_FALSE(waitForTask(vm().proposals().sendDraft(QStringLiteral("missing"), ProposalApproval::user, true)));
    EXPECT_TRUE(calls->isEmpty());
    // The unreadable card is compared whole, so it must keep its pending status too.
    EXPECT_EQ(vm().messages(), QList<ChatMessage>{unreadable});
}

} // namespace

// The message status alone cannot guard a running send, because a sync can overwrite it. A
// separate mark by message id has to hold until the send ends.
TEST_F(DraftSending, ASendRunningRefusesASecondSendAfterASyncPutBackThePendingCopy)
{
    Completion<bool> gate;
    dispatchWith(delivered, gate);
    loadDraft(draft());
    // Taken before the send starts, so this copy carries the pending status that is loaded back
    // later.
    const QList<ChatMessage> beforeSend = vm().messages();
    QCoro::Task<std::optional<PluginDispatch::Result>> first
        = vm().proposals().sendDraft(QStringLiteral("d1"), ProposalApproval::user, false);
    EXPECT_TRUE(vm().proposals().isApplyRunning(QStringLiteral("d1")));

    // A pull puts the stored, pending copy back while the plugin still sends.
    load(beforeSend);
    EXPECT_EQ(shown(QStringLiteral("d1"))->status, MessageStatus::pending);
    // The card looks ready to send again here, so this refusal can only come from the running
    // mark.
    EXPECT_FALSE(send());
    gate.complete(true);
    EXPECT_TRUE(waitForTask(std::move(first))->success);
    // The mark must be lifted at the end, or the id would stay blocked for later work.
    EXPECT_FALSE(vm().proposals().isApplyRunning(QStringLiteral("d1")));
    EXPECT_EQ(calls->size(), 1);
    EXPECT_EQ(sentRows().size(), 1);
}

// What is shown on the card must match what went out, so edits are refused at three moments: while
// sending, while a sync shows the draft as pending again, and after it was sent.
TEST_F(DraftSending, AnEditArrivingWhileTheDraftSendsOrAfterItWasSentChangesNothing)
{
    Completion<bool> gate;
    dispatchWith(delivered, gate);
    loadDraft(draft());
    const auto edit = [this] {
        return vm().proposals().updateProposalPayload(QStringLiteral("d1"), [](ChatPayload &payload) {
            std::get<DraftPayload>(payload).body = QStringLiteral("late words");
        });
    };
    const QList<ChatMessage> beforeSend = vm().messages();
    QCoro::Task<std::optional<PluginDispatch::Result>> sending
        = vm().proposals().sendDraft(QStringLiteral("d1"), ProposalApproval::user, false);
    EXPECT_FALSE(edit()) << "sending";
    // Puts the pending status back on the card, so that the second edit cannot be stopped by the
    // status alone.
    load(beforeSend);
    EXPECT_FALSE(edit()) << "pending copy put back while the send runs";
    gate.complete(true);
    waitForTask(std::move(sending));
    EXPECT_FALSE(edit()) << "sent";
    ASSERT_EQ(calls->size(), 1);
    EXPECT_EQ(shownPayload<DraftPayload>(QStringLiteral("d1")).body, QStringLiteral("Lunch on Friday?"));
}

// A card in editing would stay open on text that has already gone out, so the send itself removes
// the id and the caller does not have to.
TEST_F(DraftSending, TheSendTakesTheDraftOutOfTheEditedCards)
{
    dispatchWith(delivered);
    loadDraft(draft());
    vm().proposals().setEditing(QStringLiteral("d1"), true);
    EXPECT_TRUE(vm().proposals().editingMessageIds().contains(QStringLiteral("d1")));
    ASSERT_TRUE(send());
    EXPECT_FALSE(vm().proposals().editingMessageIds().contains(QStringLiteral("d1")));
}
