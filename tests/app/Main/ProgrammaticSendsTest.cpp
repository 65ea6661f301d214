// Every send that is not the person's own Send in the composer: a voice turn, a suggestion chip, a
// card's resume, a helper ask, a confirmed project move, a catch-up discussion. Each runs over a
// half-typed draft and a staged file, which belong to the composer alone.

#include "app/Chat/ChatProposals.h"
#include "app/Chat/ComposerState.h"
#include "app/Main/Catchup/CatchupView.h"
#include "app/Main/Thread/ThreadPane.h"
#include "app/Main/Thread/ThreadPaneBinder.h"
#include "core/Actions/Plugins/PurchasePlan.h"
#include "core/Chat/Catchup/CatchupDiscuss.h"
#include "core/Chat/Payloads/ProposalPayloadKinds.h"
#include "tests/support/ChatViewModelHarness.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/RecordingAnalytics.h"
#include "ui/HelperPlaceholders.h"

#include <QPushButton>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace quillstead;
using namespace quillstead::test;

namespace {

// Both values are put in place before each send and compared after it, so a send that clears,
// takes or replaces either one fails the row.
const QString draft = QStringLiteral("half a thought");
const ChatAttachment stagedFile{QStringLiteral("shot"), QStringLiteral("image/png"), 9, QStringLiteral("shot.png"),
                                std::nullopt};

// A drafted reply as the catch-up job stores it.
const QByteArray catchupDraft = R"({"channel":"slack","sender":"Quinn","inbound":"Are you free?","draft":"Yes"})";

// A signed-in chat with threads "t1" and "t2", "t2" current, and the views a send may come from.
struct Desk
{
    // "t2" is selected last, so a row that expects "t1", the assistant or a project proves the
    // turn followed its own target and not the thread on screen.
    Desk()
    {
        harness.make();
        QList<ChatSession> threads = vm().threads();
        threads << fixtureThread(QStringLiteral("t1"), 1) << fixtureThread(QStringLiteral("t2"), 2);
        // The whole list is written back with the two fixtures appended, which keeps the threads
        // the harness already made.
        vm().setThreads(threads);
        vm().selectThread(QStringLiteral("t2"));
    }

    ChatViewModel &vm() { return *harness.vm; }
    // An assistant message of that kind, as stored.
    void load(const QString &id, const QString &threadId, MessageKind kind, const std::optional<QByteArray> &payload)
    {
        // Appends to a copy of the current messages and sets the whole list again, so cards loaded
        // earlier stay. The id given here is the one the rows later use to reject the proposal or
        // find the card.
        QList<ChatMessage> messages = vm().messages();
        messages << ChatMessage(id, threadId, MessageRole::assistant, QStringLiteral("card"), MessageStatus::pending,
                                fixtureTime(0), {}, std::nullopt, std::nullopt, kind, payload);
        vm().setMessages(messages);
    }

    // Members are destroyed in reverse order, so the pane and the catch-up view go before the
    // harness that holds the view model they were built on. The analytics recorder, declared
    // first, outlives them all.
    ScopedRecordingAnalytics analytics;
    ChatViewModelHarness harness;
    std::unique_ptr<ThreadPane> pane;
    std::unique_ptr<CatchupView> catchup;
};

// Table test: each row performs one kind of send on a fresh desk and names the thread it should
// reach, then one shared set of checks runs on the turn that was requested.
TEST(ProgrammaticSends, TheDraftAndTheStagedFileStayAndTheTurnCarriesOnlyTheSendsOwnText)
{
    struct Row
    {
        const char *name;
        QString text; // what the agent reads, before the send trims it
        // Sends; answers the thread the turn goes to.
        std::function<QString(Desk &)> send;
    };
    // Decoded from the same bytes the card is loaded with below, so the expected seed and the one
    // the click sends come from one draft.
    const CatchupDraftPayload discussed = JsonDecoder::plain().decode<CatchupDraftPayload>(catchupDraft);
    const Row rows[] = {
        {"voice turn", QStringLiteral("what's on today"),
         [](Desk &desk) {
             // The padding is deliberate: the two leading spaces and the trailing one must be gone
             // from the message, which leaves "what's on today".
             desk.vm().sendTranscript(QStringLiteral("  what's on today "));
             return QStringLiteral("t2");
         }},
        {"suggestion chip", QStringLiteral("Plan my week"),
         [](Desk &desk) {
             // Made without a parent and kept on the desk, so the pane is still alive after this
             // lambda returns, while the turn is awaited.
             desk.pane.reset(ThreadPaneBinder::createPane(desk.vm(), nullptr));
             // The signal is raised directly, without a chip being clicked, so the row covers what
             // the binder connected to it.
             Q_EMIT desk.pane->suggestionSent(QStringLiteral("Plan my week"));
             return QStringLiteral("t2");
         }},
        {"resume after a refused purchase", PurchasePlan::rejectedMessage(QStringLiteral("Blue mug")),
         [](Desk &desk) {
             BrowserApprovalProposalPayload purchase;
             purchase.site = QStringLiteral("shop.example");
             purchase.label = QStringLiteral("Blue mug");
             purchase.status = ProposalStatus::pending;
             // The card lives in "t1" while "t2" is current. The resumed turn has to go to the
             // card's thread, not to the one being looked at.
             desk.load(QStringLiteral("buy"), QStringLiteral("t1"), MessageKind::browserApprovalProposal,
                       ProposalPayloadKinds::encode(ChatPayload(purchase)));
             // No send is called here: rejecting the pending proposal is itself what starts the
             // turn, with the refusal message as its text.
             desk.vm().proposals().rejectProposal(QStringLiteral("buy"));
             return QStringLiteral("t1");
         }},
        {"helper ask", HelperPrompts::helperBuildInstruction(QStringLiteral("a weekly report")),
         [](Desk &desk) {
             // Takes the bare request, but the agent must read the full instruction that
             // HelperPrompts builds around it.
             desk.vm().askChiefOfStaff(QStringLiteral("a weekly report"));
             return ChatSession::assistantId;
         }},
        {"confirmed project move", QStringLiteral("plan the offsite"),
         [](Desk &desk) {
             const std::optional<ChatSession> project = desk.vm().createProject(QStringLiteral("Offsite"));
             // Selects "t2" again, so the move starts from that thread whatever creating the
             // project left selected.
             desk.vm().selectThread(QStringLiteral("t2"));
             // The suggestion carries the words to send and the thread they came from. Confirming
             // it must send those words to the project, while the composer keeps its different
             // draft.
             desk.vm().setProjectSuggestion(ProjectSuggestion{project->id, project->title, QStringLiteral("offsite"),
                                                              QStringLiteral("t2"), QStringLiteral("plan the offsite"),
                                                              QString()});
             desk.vm().confirmProjectSuggestion();
             return project->id;
         }},
        {"catch-up discussion", CatchupDiscuss::seed(discussed),
         [](Desk &desk) {
             desk.load(QStringLiteral("q"), ChatSession::catchupId, MessageKind::catchupDraft, catchupDraft);
             // The card is loaded before the view is built, so it can be looked up by its message
             // id straight away.
             desk.catchup = std::make_unique<CatchupView>(desk.vm());
             desk.catchup->card(QStringLiteral("q"))
                 ->findChild<QPushButton *>(QStringLiteral("catchupCardDiscuss"))
                 ->click();
             return ChatSession::assistantId;
         }},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // A new desk for each row keeps turns, threads and cards of one send out of the next, so
        // the last request belongs to this row.
        Desk desk;
        desk.vm().composer().setText(draft);
        desk.vm().setStagedAttachments({stagedFile});

        const QString threadId = row.send(desk);

        EXPECT_EQ(desk.vm().composer().text(), draft);
        EXPECT_EQ(desk.vm().stagedAttachments(), QList<ChatAttachment>{stagedFile});
        // The request may arrive on a later pass of the event loop, so it is waited for. The
        // assertion also guards last(), which must not be called on an empty list.
        ASSERT_TRUE(processEventsUntil([&] { return !desk.harness.turns->requests.isEmpty(); }));
        const ScriptedTurnSource::Request &turn = desk.harness.turns->requests.last();
        EXPECT_EQ(turn.sessionId, threadId);
        EXPECT_TRUE(turn.attachmentIds.isEmpty()) << turn.attachmentIds.join(u',').toStdString();
        ASSERT_FALSE(turn.history.isEmpty());
        // The newest message of the history is the one this send added; the checks below read its
        // role, text and files.
        const ChatMessage &sent = turn.history.last();
        EXPECT_EQ(sent.role, MessageRole::user);
        EXPECT_EQ(sent.body, row.text.trimmed());
        // The staged file could leak in two places, the request's own id list and the stored
        // message, so both are checked.
        EXPECT_TRUE(sent.attachmentIds.isEmpty());
    }
}

} // namespace
