/*
 * Checks what the coordinator does with the proposals found in a voice reply: show the first as a
 * HUD card, send it to the main window, refuse it by policy, or run it at once for a wearable
 * turn. The plain tests cover the static rules, approvalRequest and runsWithoutReview; the fixture
 * tests put real cards into the chat and pass them to handleVoiceProposals. They start in the
 * sending phase, where a turn stands when its reply arrives, and follow the result through the
 * phase, the HUD's recorded calls and the status of the chat message.
 */
#include "app/Chat/ChatProposals.h"
#include "app/Coordinator/VoiceApprovalRules.h"
#include "core/Actions/Policy/OrgPolicy.h"
#include "core/Chat/Payloads/ProposalPayloadKinds.h"
#include "tests/app/Coordinator/VoiceTurnFixture.h"
#include "tests/support/ScriptedProposalPlugin.h"
#include "tests/support/WaitForTask.h"

#include <gtest/gtest.h>

#include <functional>

using namespace quillstead;
using namespace quillstead::test;
using namespace std::chrono_literals;
using Case = CoordinatorPhase::Case;

namespace quillstead {

// Internal: another test may print the same type its own way.
static void PrintTo(const HudRoutedResult &result, std::ostream *out)
{
    *out << '{' << qPrintable(result.recipient) << " | " << qPrintable(result.channel) << " | "
         << qPrintable(result.summary) << '}';
}

} // namespace quillstead

namespace {

// The attendee is what decides the handling: without one the event touches only the user's own
// calendar and a wearable turn may run it, with one it invites somebody and needs review.
CalendarProposalPayload lunch(bool withAttendee = false)
{
    CalendarProposalPayload payload;
    payload.title = QStringLiteral("Lunch with Sam");
    payload.startIso = QStringLiteral("2026-01-15T12:00:00Z");
    payload.endIso = QStringLiteral("2026-01-15T13:00:00Z");
    if (withAttendee) {
        CalendarProposalPayload::Attendee sam;
        sam.email = QStringLiteral("sam@example.com");
        sam.displayName = QStringLiteral("Sam");
        payload.attendees << sam;
    }
    return payload;
}

// A thread id is what makes the mail a reply. An unverified recipient of true sends the proposal
// to the main window instead of the HUD, while nullopt leaves the question unset.
EmailProposalPayload mail(bool reply, int ccCount, std::optional<bool> unverified = std::nullopt)
{
    EmailProposalPayload payload;
    payload.to.address = QStringLiteral("sam@example.com");
    payload.to.displayName = QStringLiteral("Sam");
    for (int i = 0; i < ccCount; ++i)
        payload.cc.append({QStringLiteral("cc%1@example.com").arg(i), QStringLiteral("Cc %1").arg(i)});
    payload.subject = QStringLiteral("Friday");
    payload.body = QStringLiteral("See you then.");
    if (reply)
        payload.threadId = QStringLiteral("t-1");
    payload.recipientUnverified = unverified;
    return payload;
}

TEST(VoiceProposalCards, CardTextsPerKind)
{
    // The result is optional, since some kinds have no HUD form. The email helper below
    // dereferences it unchecked and so suits only kinds that have one.
    const auto card = [](InsertedProposal::Value value) {
        return AppCoordinator::approvalRequest(InsertedProposal(std::move(value)));
    };
    const auto email = [&](bool reply, int cc) {
        const auto request
            = card(InsertedCard<EmailProposalPayload>{QStringLiteral("t"), QStringLiteral("m"), mail(reply, cc)});
        return std::get<HudEmailApproval>(*request);
    };
    // The cc note appears from one copy upward: 0 gives "Reply to Sam", 1 adds "(+1 cc)". The lead
    // word depends on the thread id alone.
    EXPECT_EQ(email(true, 0).recipientLabel, QStringLiteral("Reply to Sam"));
    EXPECT_EQ(email(true, 1).recipientLabel, QStringLiteral("Reply to Sam (+1 cc)"));
    EXPECT_EQ(email(false, 2).recipientLabel, QStringLiteral("To Sam (+2 cc)"));
    EXPECT_TRUE(email(true, 0).isReply);

    CronProposalPayload cron;
    cron.name = QStringLiteral("Digest");
    cron.schedule = QStringLiteral("not a schedule");
    cron.prompt = QStringLiteral("   ");
    const auto job = std::get<HudCronApproval>(*card(InsertedCard<CronProposalPayload>{{}, QStringLiteral("m"), cron}));
    EXPECT_EQ(job.scheduleLabel, QStringLiteral("not a schedule")) << "shown as typed";
    EXPECT_FALSE(job.prompt) << "a prompt of spaces is absent";

    const auto event = std::get<HudCalendarApproval>(
        *card(InsertedCard<CalendarProposalPayload>{{}, QStringLiteral("m"), lunch(true)}));
    EXPECT_EQ(event.attendees, QStringLiteral("Sam"));

    DriveProposalPayload trash;
    trash.action = DriveProposalPayload::Action::delete_;
    trash.filename = QStringLiteral("old.pdf");
    const auto drive
        = std::get<HudDriveApproval>(*card(InsertedCard<DriveProposalPayload>{{}, QStringLiteral("m"), trash}));
    EXPECT_EQ(drive.action, DriveProposalPayload::Action::delete_);
    EXPECT_TRUE(drive.destructive);

    EXPECT_FALSE(card(InsertedCard<ReplyTargetPickerPayload>{{}, QStringLiteral("m"), {}})) << "no HUD form";
    EXPECT_FALSE(card(InsertedCard<VaultRequestProposalPayload>{{}, QStringLiteral("m"), {}}));
    EXPECT_FALSE(card(InsertedCard<ConnectIntegrationPayload>{{}, QStringLiteral("m"), {}}));
}

// Fixes the line between what a wearable turn may do by itself and what waits for the user. Kind
// alone is not enough: an event depends on its attendees and a Drive change on its action, so
// saving and renaming run while replacing and deleting wait. A new proposal kind needs a
// deliberate row here.
TEST(VoiceProposalCards, WhatAWearableTurnRunsOnItsOwn)
{
    struct Row
    {
        const char *name;
        InsertedProposal proposal;
        bool runs;
    };
    DraftPayload draft;
    draft.recipient = QStringLiteral("Sam");
    draft.body = QStringLiteral("On my way");
    DriveProposalPayload save, replace, trash, rename;
    save.action = DriveProposalPayload::Action::save;
    replace.action = DriveProposalPayload::Action::update;
    trash.action = DriveProposalPayload::Action::delete_;
    rename.action = DriveProposalPayload::Action::rename;
    // Payloads are left at their defaults where only the kind matters. Each row's name is printed
    // on failure, as the loop uses one expectation for the whole table.
    const Row rows[] = {
        {"EventWithoutAttendees", InsertedProposal(InsertedCard<CalendarProposalPayload>{{}, {}, lunch(false)}), true},
        {"InvitationToOthers", InsertedProposal(InsertedCard<CalendarProposalPayload>{{}, {}, lunch(true)}), false},
        {"ScheduledJob", InsertedProposal(InsertedCard<CronProposalPayload>{{}, {}, {}}), true},
        {"Reminder", InsertedProposal(InsertedCard<ReminderProposalPayload>{{}, {}, {}}), true},
        {"GmailChange", InsertedProposal(InsertedCard<GmailModifyProposalPayload>{{}, {}, {}}), true},
        {"DriveSave", InsertedProposal(InsertedCard<DriveProposalPayload>{{}, {}, save}), true},
        {"DriveRename", InsertedProposal(InsertedCard<DriveProposalPayload>{{}, {}, rename}), true},
        {"DriveReplace", InsertedProposal(InsertedCard<DriveProposalPayload>{{}, {}, replace}), false},
        {"DriveTrash", InsertedProposal(InsertedCard<DriveProposalPayload>{{}, {}, trash}), false},
        {"Delegation", InsertedProposal(InsertedDraft{{}, {}, draft}), false},
        {"Email", InsertedProposal(InsertedCard<EmailProposalPayload>{{}, {}, mail(false, 0)}), false},
        {"Slack", InsertedProposal(InsertedCard<SlackProposalPayload>{{}, {}, {}}), false},
        {"LinearIssue", InsertedProposal(InsertedCard<LinearIssueProposalPayload>{{}, {}, {}}), false},
        {"IntegrationWrite", InsertedProposal(InsertedCard<IntegrationWritePayload>{{}, {}, {}}), false},
    };
    for (const Row &row : rows)
        EXPECT_EQ(AppCoordinator::runsWithoutReview(row.proposal), row.runs) << row.name;
}

// Starts an idle coordinator with scripted plugins for five proposal kinds and moves it to
// sending, so that a test can call handleVoiceProposals directly without recording anything.
class VoiceProposals : public ::testing::Test, public VoiceTurnFixture
{
protected:
    // Each withScriptedProposal wraps the factory passed as its last argument, so the five kinds
    // form one chain. The chain has to be in place before startIdle(), which builds the
    // coordinator. Only the calendar script is kept in a member, because only its applied list is
    // read later.
    VoiceProposals()
    {
        f.plugins = withScriptedProposal(
            QStringLiteral("calendar"), calendar,
            withScriptedProposal(
                QStringLiteral("cron"), std::make_shared<ProposalScript<CronProposalPayload>>(),
                withScriptedProposal(
                    QStringLiteral("reminder"), std::make_shared<ProposalScript<ReminderProposalPayload>>(),
                    withScriptedProposal(
                        QStringLiteral("drive"), std::make_shared<ProposalScript<DriveProposalPayload>>(),
                        withScriptedProposal(QStringLiteral("gmail_modify"),
                                             std::make_shared<ProposalScript<GmailModifyProposalPayload>>())))));
        coordinator = f.startIdle();
        EXPECT_TRUE(coordinator);
        coordinator->setPhase(CoordinatorPhase::sending());
    }

    // Inserts a real card into the chat and returns the proposal with the ids the chat gave it.
    // Without that message statusOf would find nothing, and a run could not be seen in the card's
    // status.
    template <typename P>
    InsertedProposal inserted(const P &payload)
    {
        const auto [threadId, messageId] = coordinator->chat().proposals().insertCard(QString(), payload);
        return InsertedProposal(InsertedCard<P>{threadId, messageId, payload});
    }
    // A missing message gives nullopt, which equals no status, so a comparison with pending or
    // applied fails instead of passing by accident.
    std::optional<ProposalStatus> statusOf(const QString &messageId) const
    {
        for (const ChatMessage &message : coordinator->chat().messages())
            if (message.id == messageId)
                return ProposalPayloadKinds::proposalStatus(message);
        return std::nullopt;
    }

    // Shared with the plugin, which records here what it applied. The initialiser runs before the
    // constructor's body, so the script exists when the chain is built.
    std::shared_ptr<ProposalScript<CalendarProposalPayload>> calendar
        = std::make_shared<ProposalScript<CalendarProposalPayload>>();
};

TEST_F(VoiceProposals, NoProposalsCloseTheHudAndClearTheVoiceLogEntry)
{
    coordinator->turn.pendingVoiceLogEntryId = voiceLog.record(QStringLiteral("hi"), QStringLiteral("assistant"), {});
    // Compared with a count taken beforehand, so that a hide from an earlier step cannot satisfy
    // the test.
    const int hides = f.hud->hides;
    coordinator->handleVoiceProposals({});
    ASSERT_TRUE(processEventsUntil([&] { return coordinator->phase().is(Case::idle); }));
    EXPECT_GT(f.hud->hides, hides);
    EXPECT_FALSE(coordinator->turn.pendingVoiceLogEntryId);
}

TEST_F(VoiceProposals, OnlyTheFirstProposalBecomesTheCard)
{
    const InsertedProposal first = inserted(lunch());
    const InsertedProposal second = inserted(mail(false, 0));
    coordinator->turn.pendingVoiceLogEntryId
        = voiceLog.record(QStringLiteral("lunch"), QStringLiteral("assistant"), {});
    // The card appears within this call: phase, HUD and log entry are checked without running the
    // event loop. The log entry takes the message id of the first proposal, which ties the spoken
    // turn to its card.
    coordinator->handleVoiceProposals({first, second});
    EXPECT_EQ(coordinator->phase(), CoordinatorPhase::approving(first.messageId()));
    ASSERT_EQ(f.hud->approvals.size(), 1);
    EXPECT_EQ(messageIdOf(f.hud->approvals.first()), first.messageId());
    EXPECT_EQ(coordinator->turn.currentApprovalRequest, f.hud->approvals.first());
    EXPECT_EQ(voiceLog.entries().first().messageId, first.messageId());
    EXPECT_EQ(statusOf(second.messageId()), ProposalStatus::pending) << "the second stays a card in the chat";
}

TEST_F(VoiceProposals, AFirstProposalThatNeedsReviewGoesToTheMainWindow)
{
    // The first proposal decides for the whole list. The event behind it could be shown on the
    // HUD, yet no card appears, because the unverified mail ahead of it needs the main window.
    const InsertedProposal unverified = inserted(mail(false, 0, true));
    coordinator->handleVoiceProposals({unverified, inserted(lunch())});
    ASSERT_TRUE(processEventsUntil([&] { return coordinator->phase().is(Case::idle); }));
    EXPECT_TRUE(f.hud->approvals.isEmpty());
}

TEST_F(VoiceProposals, AKindThePolicyTurnedOffShowsItsReason)
{
    // The answer is only what the next fetch returns. The refresh has to finish before the
    // proposals are handled, or the store would not yet hold the block on email_send.
    f.policy.answer
        = EffectivePolicy::decode(QByteArray(R"({"managed":true,"policy":{"capabilities":{"email_send":"blocked"}}})"))
              .value();
    waitForTask(f.policy.store.refresh());
    coordinator->handleVoiceProposals({inserted(mail(false, 0))});
    EXPECT_TRUE(coordinator->phase().is(Case::idle));
    EXPECT_EQ(f.hud->cancelledCards, QStringList{OrgPolicyCopy::blockedCard});
    EXPECT_TRUE(f.hud->approvals.isEmpty());
}

TEST_F(VoiceProposals, AWearableTurnRunsTheSafeOnesAndLeavesTheRestForTheUser)
{
    // The source of the turn, not the proposals, selects the automatic path; with the hotkey as
    // source the same event would become a card to hold.
    coordinator->turn.currentVoiceSource = TurnSource::omi;
    const InsertedProposal event = inserted(lunch());
    const InsertedProposal email = inserted(mail(false, 0));
    coordinator->handleVoiceProposals({event, email});
    ASSERT_TRUE(f.settleUntil([&] { return coordinator->phase().is(Case::idle); }));
    EXPECT_EQ(calendar->applied.size(), 1);
    EXPECT_EQ(statusOf(event.messageId()), ProposalStatus::applied);
    EXPECT_EQ(statusOf(email.messageId()), ProposalStatus::pending) << "nothing is sent without review";
    EXPECT_TRUE(f.hud->routed.isEmpty()) << "a card waits: the main window comes forward instead";
    // The source falls back to the hotkey once the turn is over, so the next turn does not run
    // proposals without review by inheritance.
    EXPECT_EQ(coordinator->turn.currentVoiceSource, TurnSource::hotkey);
}

TEST_F(VoiceProposals, AWearableTurnWhoseProposalsAllRanShowsTheLastResult)
{
    coordinator->turn.currentVoiceSource = TurnSource::omi;
    coordinator->handleVoiceProposals({inserted(lunch())});
    ASSERT_TRUE(f.settleUntil([&] { return coordinator->phase().is(Case::idle); }));
    // One result is shown because nothing waits for the user. In the test above, the pending email
    // kept this list empty.
    ASSERT_EQ(f.hud->routed.size(), 1);
    EXPECT_EQ(f.hud->routed.first().recipient, QStringLiteral("Lunch with Sam"));
    EXPECT_EQ(f.hud->routed.first().channel, QStringLiteral("Calendar"));
}

// A job run on its own reads as the HUD's card of the same proposal once held; a Drive change run on
// its own is told by its summary instead of the card's detail line.
TEST_F(VoiceProposals, AWearableTurnsResultReadsAsTheHudCardOfItsKind)
{
    CronProposalPayload cron;
    cron.name = QStringLiteral("Digest");
    // Neither this text nor "soon" below can be read as a schedule or a time, so both are shown as
    // typed and the expected strings do not depend on locale or time zone.
    cron.schedule = QStringLiteral("not a schedule");
    ReminderProposalPayload reminder;
    reminder.message = QStringLiteral("Call mum");
    reminder.whenIso = QStringLiteral("soon");
    reminder.channel = QStringLiteral("push");
    DriveProposalPayload rename;
    rename.action = DriveProposalPayload::Action::rename;
    rename.filename = QStringLiteral("deck.pdf");
    rename.newName = QStringLiteral("deck-final.pdf");
    rename.fileId = QStringLiteral("f-1");
    rename.summary = QStringLiteral("Rename the deck");
    DriveProposalPayload folder;
    folder.action = DriveProposalPayload::Action::createFolder;
    folder.filename = QStringLiteral("Q3");
    folder.destinationFolderName = QStringLiteral("Projects");
    folder.summary = QStringLiteral("A folder for Q3");
    GmailModifyProposalPayload archive;
    archive.summary = QStringLiteral("Invoices");
    archive.messageIds = {QStringLiteral("a"), QStringLiteral("b")};
    // Copied from the archive proposal, so it still carries two message ids. The thread id takes
    // precedence: the text becomes "Entire conversation" instead of "2 messages".
    GmailModifyProposalPayload thread = archive;
    thread.threadId = QStringLiteral("t-1");
    // The proposal is held as a function because inserting it adds a chat message; that should
    // happen when the row's turn comes, not while the table is built.
    struct Row
    {
        const char *name;
        std::function<InsertedProposal()> insert;
        HudRoutedResult routed;
        std::optional<QString> runSummary = std::nullopt; // the summary once run on its own, where it differs
    };
    const Row rows[] = {
        {"ScheduledJob",
         [&] { return inserted(cron); },
         {QStringLiteral("Digest"), QStringLiteral("Scheduled"), QStringLiteral("not a schedule")}},
        {"Reminder",
         [&] { return inserted(reminder); },
         {QStringLiteral("Call mum"), QStringLiteral("Reminder · push"), QStringLiteral("soon")}},
        {"DriveRename",
         [&] { return inserted(rename); },
         {QStringLiteral("deck.pdf"), QStringLiteral("Drive · Rename"), QStringLiteral("→ deck-final.pdf")},
         QStringLiteral("Rename the deck")},
        {"DriveNewFolder",
         [&] { return inserted(folder); },
         {QStringLiteral("Q3"), QStringLiteral("Drive · New folder"), QStringLiteral("in Projects")},
         QStringLiteral("A folder for Q3")},
        {"GmailMessages",
         [&] { return inserted(archive); },
         {QStringLiteral("Invoices"), QStringLiteral("Gmail · Archive"), QStringLiteral("2 messages")}},
        {"GmailThread",
         [&] { return inserted(thread); },
         {QStringLiteral("Invoices"), QStringLiteral("Gmail · Archive"), QStringLiteral("Entire conversation")}},
    };
    for (const Row &row : rows) {
        const InsertedProposal proposal = row.insert();
        const std::optional<HudApprovalRequest> card = AppCoordinator::approvalRequest(proposal);
        ASSERT_TRUE(card) << row.name;
        // Asked of the rule directly, without a hold, to get the text that an approved card would
        // show.
        EXPECT_EQ(VoiceApprovalRules::outcome(*card, true).routed, row.routed) << row.name << ": held on the HUD";
        // Results pile up over the rows, so each row waits for the list to grow past this size and
        // then reads the last entry.
        const qsizetype shown = f.hud->routed.size();
        // Needed for every row, since a finished wearable turn puts the source back to the hotkey.
        coordinator->turn.currentVoiceSource = TurnSource::omi;
        coordinator->handleVoiceProposals({proposal});
        ASSERT_TRUE(f.settleUntil([&] { return f.hud->routed.size() > shown; })) << row.name;
        HudRoutedResult run = row.routed;
        // The rename row shows the difference: the held card says "→ deck-final.pdf", the
        // automatic run says "Rename the deck". The job row has no runSummary and keeps "not a
        // schedule" in both cases.
        run.summary = row.runSummary.value_or(run.summary);
        EXPECT_EQ(f.hud->routed.last(), run) << row.name << ": run on its own";
        // The result may show before the turn has ended. The next row must not start until the
        // phase is idle.
        ASSERT_TRUE(f.settleUntil([&] { return coordinator->phase().is(Case::idle); })) << row.name;
    }
}

TEST_F(VoiceProposals, TheWatchdogFreesTheHudOnlyForItsOwnTurnWhileSending)
{
    // The token names the turn the watchdog was armed for. With 5 current, a timeout for 4 belongs
    // to a turn already replaced and must leave the phase alone.
    coordinator->turn.voiceTurnToken = 5;
    coordinator->routingTimedOut(4);
    EXPECT_TRUE(coordinator->phase().is(Case::sending)) << "an older token";
    // The token now matches but the phase has moved on to a card, so the timeout must not take the
    // card away with an error.
    coordinator->setPhase(CoordinatorPhase::approving(QStringLiteral("m")));
    coordinator->routingTimedOut(5);
    EXPECT_TRUE(f.hud->errors.isEmpty()) << "the proposals were handled already";

    coordinator->setPhase(CoordinatorPhase::sending());
    // A handler still waiting for the reply has to be dropped with the timeout; otherwise a late
    // reply could raise a card over whatever the user is doing by then.
    coordinator->chat().pendingVoiceProposalHandler = [](QList<InsertedProposal>) {};
    coordinator->routingTimedOut(5);
    EXPECT_TRUE(coordinator->phase().is(Case::idle));
    EXPECT_FALSE(coordinator->chat().pendingVoiceProposalHandler);
    ASSERT_EQ(f.hud->errors.size(), 1);
    EXPECT_EQ(f.hud->errors.first(), std::pair(QStringLiteral("Still working — check the chat for the reply"), false));
}

TEST_F(VoiceProposals, ASentTurnWithoutAReplyIsReleasedAfterFourMinutes)
{
    // The fixture leaves the phase at sending, and a press in that phase starts no capture, so
    // this turn needs an idle start.
    coordinator->setPhase(CoordinatorPhase::idle());
    auto gate = std::make_shared<Completion<bool>>();
    f.turns->scripts.push_back({TurnStep::waitFor(gate)});
    ASSERT_TRUE(
        turnOf(HotkeyMode::assistant, 1500ms, [&] { return coordinator->turn.lastVoiceUserMessageId.has_value(); }));
    // Four minutes are 240 s. The first step stops 1 s short and must change nothing; the second
    // completes the time and releases the HUD.
    advance(239000ms);
    EXPECT_TRUE(coordinator->phase().is(Case::sending));
    advance(1000ms);
    ASSERT_TRUE(processEventsUntil([&] { return coordinator->phase().is(Case::idle); }));
    EXPECT_FALSE(f.hud->errors.isEmpty());
    // Lets the suspended chat turn finish instead of leaving it waiting on the gate when the
    // fixture goes.
    gate->complete(true);
}

} // namespace
