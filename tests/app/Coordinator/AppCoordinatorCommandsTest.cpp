/*
 * Puts a coordinator into a chosen phase over a fixture of recording fakes, then checks what its
 * commands do to the HUD, the proposal service, the voice recorder, the analytics and the current
 * turn. The shared fixture class starts the coordinator idle, and tests set the phase and the
 * turn's fields by hand, so that a command meets a known state without a whole voice turn before
 * it. Resolution of approval messages, phase equality and raw value parsing are checked without a
 * coordinator. The test without a proposal service builds its own fixture, since the service has
 * to be gone before the coordinator starts.
 */
#include "app/Chat/ChatProposals.h"
#include "core/Chat/Payloads/ProposalPayloadKinds.h"
#include "tests/app/Coordinator/CoordinatorFixture.h"
#include "tests/support/LogCapture.h"
#include "tests/support/RecordingAnalytics.h"

#include <gtest/gtest.h>

using namespace quillstead;
using namespace quillstead::test;
using Case = CoordinatorPhase::Case;

namespace {

// The timestamp is fixed so that nothing depends on the clock. The payload is written only when a
// kind is given: with nullopt the message has none, while a kind with an empty object still gets
// the text "{}".
ChatMessage cardMessage(const QString &id, std::optional<MessageKind> kind, const QJsonObject &payload,
                        MessageStatus status = MessageStatus::sent)
{
    ChatMessage message(id, QStringLiteral("assistant"), MessageRole::assistant, QString(), status,
                        QDateTime(QDate(2026, 1, 15), QTime(9, 0), Qt::UTC));
    message.kind = kind;
    if (kind)
        message.payload = QJsonDocument(payload).toJson(QJsonDocument::Compact);
    return message;
}

// In these rows a plain, text or draft message is judged by its message status, and a draft counts
// as resolved once it leaves pending, even when sending failed. The approval and integration rows
// all have the message status sent, so the difference in their results comes from the status
// inside the payload.
TEST(ApprovalResolution, EveryKindFollowsItsPayloadStatus)
{
    struct Row
    {
        const char *name;
        std::optional<MessageKind> kind;
        QJsonObject payload;
        MessageStatus status;
        bool resolved;
    };
    const QJsonObject approvalRequest{{QStringLiteral("title"), QStringLiteral("Send?")},
                                      {QStringLiteral("items"), QJsonArray()}};
    // Takes the object by value, so the shared base stays without a status and each row gets its
    // own copy.
    const auto with = [](QJsonObject object, const char *status) {
        object.insert(QStringLiteral("status"), QString::fromLatin1(status));
        return object;
    };
    const QJsonObject integrationWrite{{QStringLiteral("provider"), QStringLiteral("notion")},
                                       {QStringLiteral("action"), QStringLiteral("create_page")},
                                       {QStringLiteral("summary"), QStringLiteral("New page")}};
    // The last row has a kind but an empty payload with no status to read. It is expected to be
    // unresolved, so a card that can't be read stays open instead of counting as decided.
    const Row rows[] = {
        {"PlainPending", std::nullopt, {}, MessageStatus::pending, false},
        {"PlainSent", std::nullopt, {}, MessageStatus::sent, true},
        {"TextKindSent", MessageKind::text, {}, MessageStatus::sent, true},
        {"DraftPending", MessageKind::draft, {}, MessageStatus::pending, false},
        {"DraftSending", MessageKind::draft, {}, MessageStatus::sending, true},
        {"DraftSent", MessageKind::draft, {}, MessageStatus::sent, true},
        {"DraftFailed", MessageKind::draft, {}, MessageStatus::failed, true},
        {"ApprovalRequestPending", MessageKind::approvalRequest, with(approvalRequest, "pending"), MessageStatus::sent,
         false},
        {"ApprovalRequestApplied", MessageKind::approvalRequest, with(approvalRequest, "applied"), MessageStatus::sent,
         true},
        {"IntegrationWritePending", MessageKind::integrationWrite, with(integrationWrite, "pending"),
         MessageStatus::sent, false},
        {"IntegrationWriteRejected", MessageKind::integrationWrite, with(integrationWrite, "rejected"),
         MessageStatus::sent, true},
        {"IntegrationWriteExecuting", MessageKind::integrationWrite, with(integrationWrite, "executing"),
         MessageStatus::sent, true},
        {"UnreadablePayload", MessageKind::integrationWrite, {}, MessageStatus::sent, false},
    };
    for (const Row &row : rows) {
        const ChatMessage message = cardMessage(QStringLiteral("m"), row.kind, row.payload, row.status);
        // The row's name is printed on failure, since the line number is the same for the whole
        // table.
        EXPECT_EQ(AppCoordinator::isApprovalMessageResolved(message), row.resolved) << row.name;
    }
}

class CoordinatorCommands : public ::testing::Test
{
protected:
    CoordinatorCommands()
    {
        coordinator = f.startIdle();
        // A fatal ASSERT can't be used in a constructor because it returns from the function. A
        // null coordinator is therefore reported here, but the test body still runs.
        EXPECT_TRUE(coordinator);
    }
    // Sets the phase and the matching request together, with the same message id in both. The type
    // of the request decides what a rejection does: a calendar approval reaches the proposal
    // service, a delegation does not.
    void approve(const QString &messageId, bool delegation = false)
    {
        coordinator->setPhase(CoordinatorPhase::approving(messageId));
        if (delegation)
            coordinator->turn.currentApprovalRequest = HudDelegationApproval{messageId, {}, ThreadChannel::slack, {}};
        else
            coordinator->turn.currentApprovalRequest = HudCalendarApproval{messageId, {}, {}, {}, {}, {}};
    }

    CoordinatorFixture f;
    ScopedRecordingAnalytics analytics; // after the fixture's own facade, so it is the one in force
    AppCoordinator *coordinator = nullptr;
};

TEST_F(CoordinatorCommands, EscapeInIdleOnlyHidesTheHud)
{
    // Read before the command so that the check is on the difference, whatever the start-up did to
    // the counter.
    const int hides = f.hud->hides;
    coordinator->cancelActiveTurn();
    EXPECT_TRUE(coordinator->phase().is(Case::idle));
    EXPECT_EQ(f.hud->hides, hides + 1);
    EXPECT_TRUE(analytics.sink->named(QStringLiteral("voice_assistant_stopped")).isEmpty()) << "nothing was running";
    // Escape in idle still moves the turn id on, from 0 to 1. Rejecting an approval leaves it at
    // 0.
    EXPECT_EQ(coordinator->turn.currentTurnId, 1);
}

TEST_F(CoordinatorCommands, EscapeWhileTheVoiceReplyStreamsCancelsThatTurn)
{
    // The gate is never completed, so the scripted reply stays open and the cancel finds a turn in
    // flight.
    auto gate = std::make_shared<Completion<bool>>();
    f.turns->scripts.push_back({TurnStep::waitFor(gate)});
    coordinator->turn.lastVoiceUserMessageId = coordinator->chat().sendTranscript(QStringLiteral("what's on today"));
    ASSERT_TRUE(coordinator->turn.lastVoiceUserMessageId);
    // The turn has to be running before the phase is set and the cancel is sent, or there would be
    // no streaming reply to stop.
    ASSERT_TRUE(processEventsUntil([&] { return coordinator->chat().inFlightTurnCount() == 1; }));
    coordinator->setPhase(CoordinatorPhase::sending());

    coordinator->cancelActiveTurn();
    EXPECT_EQ(f.hud->cancelledCards, QStringList{QStringLiteral("Cancelled")});
    EXPECT_TRUE(coordinator->phase().is(Case::idle));
    EXPECT_FALSE(coordinator->turn.lastVoiceUserMessageId);
    const auto stopped = analytics.sink->named(QStringLiteral("voice_assistant_stopped"));
    ASSERT_EQ(stopped.size(), 1);
    EXPECT_EQ(stopped.first().properties.value(QStringLiteral("outcome")), QStringLiteral("cancelled"));
    EXPECT_EQ(f.voice->discarded, 1);
}

// Escape here answers the card and does not cancel a voice turn: the recorder discards nothing and
// the turn id stays at 0.
TEST_F(CoordinatorCommands, EscapeWhileApprovingRejectsWithoutTouchingTheRecorder)
{
    approve(QStringLiteral("card-1"));
    coordinator->cancelActiveTurn();
    EXPECT_EQ(f.proposals->rejected, QStringList{QStringLiteral("card-1")});
    EXPECT_TRUE(coordinator->phase().is(Case::idle));
    EXPECT_FALSE(coordinator->turn.currentApprovalRequest);
    EXPECT_EQ(f.voice->discarded, 0);
    EXPECT_EQ(coordinator->turn.currentTurnId, 0);
}

TEST_F(CoordinatorCommands, RejectingADelegationRejectsNoCard)
{
    approve(QStringLiteral("delegation-1"), true);
    const int hides = f.hud->hides;
    coordinator->approvalReject();
    EXPECT_TRUE(f.proposals->rejected.isEmpty());
    EXPECT_EQ(f.hud->hides, hides + 1);
    EXPECT_TRUE(coordinator->phase().is(Case::idle));

    coordinator->approvalReject();
    EXPECT_TRUE(f.proposals->rejected.isEmpty()) << "outside approving nothing happens";
}

// The same message list is set twice, and only approvalApprovingFromHud differs. While it is set,
// the decided card leaves the HUD alone; once it is cleared, the same card closes it.
TEST_F(CoordinatorCommands, ACardDecidedInTheChatClosesTheHud)
{
    // An approval request decided in the chat: its payload status moved on.
    const QJsonObject decided{{QStringLiteral("title"), QStringLiteral("Send?")},
                              {QStringLiteral("items"), QJsonArray()},
                              {QStringLiteral("status"), QStringLiteral("applied")}};
    QList<ChatMessage> messages = coordinator->chat().messages();
    messages.append(cardMessage(QStringLiteral("card-2"), MessageKind::approvalRequest, decided));

    approve(QStringLiteral("card-2"));
    coordinator->turn.approvalApprovingFromHud = true;
    coordinator->chat().setMessages(messages);
    // The condition is never true, so events are pumped for the full limit. This gives a wrong
    // close the time to happen, and the false result is expected and ignored.
    processEventsUntil([] { return false; }, 20);
    EXPECT_TRUE(coordinator->phase().is(Case::approving)) << "the HUD's own approval is never dropped";

    coordinator->turn.approvalApprovingFromHud = false;
    // Setting the list again gives the coordinator a new change to react to after the flag is
    // cleared.
    coordinator->chat().setMessages(messages);
    ASSERT_TRUE(processEventsUntil([&] { return coordinator->phase().is(Case::idle); }));
    EXPECT_FALSE(coordinator->turn.currentApprovalRequest);
    // The card was already decided in the chat, so closing the HUD must not send a rejection as
    // well.
    EXPECT_TRUE(f.proposals->rejected.isEmpty());
}

TEST_F(CoordinatorCommands, VoiceEditAndComposerMicrophoneByPhase)
{
    // Has to exist before the first call, since that call's log line is checked too.
    LogCapture log("com.quillstead.app");
    coordinator->toggleVoiceEdit(QStringLiteral("draft-1"), nullptr);
    EXPECT_EQ(coordinator->activeVoiceEditId(), QStringLiteral("draft-1"));

    coordinator->setPhase(CoordinatorPhase::recording());
    coordinator->toggleVoiceEdit(QStringLiteral("draft-2"), nullptr);
    // The refused request leaves the first edit active; draft-2 does not replace it.
    EXPECT_EQ(coordinator->activeVoiceEditId(), QStringLiteral("draft-1"));
    coordinator->setPhase(CoordinatorPhase::dictating());
    coordinator->toggleComposerDictation();

    // An ignored tap shows the user nothing here, so the log is what proves which branch ran. The
    // lines are compared whole, so a change in their wording breaks this test.
    const QStringList lines = log.messages();
    EXPECT_TRUE(lines.contains(QStringLiteral("toggleVoiceEdit: tapped — id=draft-1 phase=idle activeId=nil")));
    EXPECT_TRUE(
        lines.contains(QStringLiteral("toggleVoiceEdit: ignored — another voice turn is active (activeId=draft-1)")));
    EXPECT_TRUE(lines.contains(QStringLiteral("toggleComposerDictation: ignored — phase=dictating")));
}

// The message id takes part in equality, and approving with an empty id still differs from idle.
// Raw values are matched by their exact stored spelling: "voice_edit" parses, while the
// enumerator's name "voiceEdit" gives nullopt.
TEST(CoordinatorPhaseValue, EqualityAndNames)
{
    EXPECT_EQ(CoordinatorPhase::approving(QStringLiteral("a")), CoordinatorPhase::approving(QStringLiteral("a")));
    EXPECT_NE(CoordinatorPhase::approving(QStringLiteral("a")), CoordinatorPhase::approving(QStringLiteral("b")));
    EXPECT_NE(CoordinatorPhase::approving(QString()), CoordinatorPhase::idle());
    EXPECT_EQ(CoordinatorPhase::approving(QStringLiteral("a")).name(), QStringLiteral("approving(messageId: a)"));
    EXPECT_EQ(fromRawValue<VoiceEntryPoint>(QStringLiteral("voiceEdit")), std::nullopt);
    EXPECT_EQ(fromRawValue<VoiceEntryPoint>(QStringLiteral("voice_edit")), VoiceEntryPoint::voiceEdit);
    EXPECT_EQ(fromRawValue<TurnKind>(QStringLiteral("Command")), std::nullopt);
}

} // namespace

TEST(CoordinatorProposals, WithoutAProposalServiceTheHudsRejectionRefusesTheChatsCard)
{
    CoordinatorFixture f;
    // Done before startIdle, so the coordinator comes up without the service and the rejection has
    // to land on the card in the chat.
    f.proposals.reset();
    AppCoordinator *coordinator = f.startIdle();
    ASSERT_TRUE(coordinator);
    CalendarProposalPayload payload;
    payload.title = QStringLiteral("Lunch");
    const QString id = coordinator->chat().proposals().insertCard(QString(), payload).second;
    coordinator->setPhase(CoordinatorPhase::approving(id));
    coordinator->turn.currentApprovalRequest = HudCalendarApproval{id, {}, {}, {}, {}, {}};

    coordinator->approvalReject();
    // Stays empty if no message has the id, so a lost card fails the check below.
    std::optional<ProposalStatus> status;
    for (const ChatMessage &m : coordinator->chat().messages()) {
        if (m.id == id)
            status = ProposalPayloadKinds::proposalStatus(m);
    }
    EXPECT_EQ(status, ProposalStatus::rejected);
}

namespace {

// The catch-up pane opens first with the default settings, which shows that the later refusals
// come from the setting and not from the pane.
TEST_F(CoordinatorCommands, ADictationOnlyAccountKeepsThePanesThatNeedTheAssistantShut)
{
    ChatViewModel &chat = coordinator->chat();
    ASSERT_TRUE(chat.assistantGate);
    chat.selectCatchup();
    EXPECT_EQ(chat.activeView(), ChatViewModel::AppView::catchup);
    // Goes back to a thread first; otherwise a refused selectCatchup would leave the catch-up pane
    // showing and the loop's first check would fail.
    chat.selectThread(ChatSession::assistantId);

    // Changed after the coordinator has started, so the gate has to read the setting when a pane
    // is selected.
    f.defaults().set(CoordinatorKeys::skipAssistantSetup, true);
    for (auto select : {&ChatViewModel::selectCatchup, &ChatViewModel::selectReminders, &ChatViewModel::selectTasks,
                        &ChatViewModel::selectHelpers}) {
        (chat.*select)();
        EXPECT_EQ(chat.activeView(), ChatViewModel::AppView::thread);
    }
}

} // namespace
