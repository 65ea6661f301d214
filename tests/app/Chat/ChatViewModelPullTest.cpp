/*
 * Runs the chat view model's pull, message deletion and timed pull against a test backend, with a
 * second device standing in for the user's other computer. Tests prepare the local side through
 * the store or the message list and the server side through uploads or seeded records, then pull
 * and compare what is shown with what is stored. The view model has to be built with make() before
 * it is used. Scripted answers are used up by the next requests in order, so they are set after
 * the uploads.
 */
#include "app/Chat/ComposerState.h"
#include "core/Chat/Store/SyncWire.h"
#include "core/Services/Async/Completion.h"
#include "tests/app/Chat/ChatViewModelFixture.h"
#include "tests/support/ChatViewModelHarness.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TempFixtures.h"
#include "tools/devbackend/ChatRoutes.h"
#include "ui/DesignTokens.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

using namespace quillstead;
using namespace quillstead::test;
namespace db = quillstead::devbackend;

namespace {

// A message record as the chat API stores it, for the fields an upload never sends.
QJsonObject record(const QString &id, const QString &threadId, int minute, const QJsonObject &extra = {})
{
    // The defaults describe a plain assistant message that has been sent, with no source, kind or
    // payload; a test adds those through extra.
    QJsonObject r{{QStringLiteral("id"), id},
                  {QStringLiteral("session_id"), threadId},
                  {QStringLiteral("role"), QStringLiteral("assistant")},
                  {QStringLiteral("body_plaintext"), QStringLiteral("Your briefing")},
                  {QStringLiteral("status"), QStringLiteral("sent")},
                  {QStringLiteral("created_at"), SyncWire::dateText(fixtureTime(minute))},
                  {QStringLiteral("attachment_ids"), QJsonArray()}};
    // Runs after the defaults are in place, and insert replaces the value of an existing key. An
    // extra "role" or "body_plaintext" therefore wins over the one above.
    for (auto it = extra.begin(); it != extra.end(); ++it)
        r.insert(it.key(), it.value());
    return r;
}

// Signed in, with a switch that holds the next identity-token request until released: a request
// started then waits while other requests go ahead.
class HoldingTokenProvider final : public AuthTokenProviding
{
public:
    QCoro::Task<std::optional<QString>> validIdToken() override
    {
        // Reads and clears the switch in one step, so a single request is held and those that
        // start later pass straight through.
        if (std::exchange(holdNext, false)) {
            // The waiting request keeps its own handle to the same completion, so it does not
            // depend on the member while it is suspended.
            const Completion<bool> gate = released;
            co_await gate.wait();
        }
        co_return QStringLiteral("id-1");
    }
    QCoro::Task<std::optional<QString>> validAccessToken() override { co_return QStringLiteral("access-1"); }
    QCoro::Task<bool> forceRefresh() override { co_return false; }
    void markSessionExpired() override { }
    QCoro::Task<void> refreshIfNeeded() override { co_return; }
    std::optional<QString> readKeychainItem(const QString &) override { return std::nullopt; }
    std::optional<QString> emailCached() override { return std::nullopt; }

    // Has to be set right before the request that should wait, because the next token request
    // takes it, whichever that is.
    bool holdNext = false;
    // A held request goes on only after the test completes this.
    Completion<bool> released;
};

// Shared base of the tests in this file. GoogleTest builds a new fixture object for each test, so
// store, backend and view model start afresh every time.
class ChatViewModelPull : public ::testing::Test
{
protected:
    ChatViewModel &make() { return harness.make(); }
    // Dereferences the harness's view model, so it is valid only after make() and not between a
    // reset and the next make().
    ChatViewModel &vm() { return *harness.vm; }
    // Returns once the whole pull has ended, which lets a test check its results on the next line
    // without polling.
    void pull() { waitForTask(vm().pullFromServer()); }
    // Goes through the second device, so the server changes while the list and the store on this
    // computer stay as they were.
    void upload(const ChatSession &session) { waitForTask(harness.secondDevice.uploadSession(session)); }
    void upload(const ChatMessage &m) { waitForTask(harness.secondDevice.uploadMessage(m)); }
    ChatSession shown(const QString &id) const
    {
        for (const ChatSession &t : harness.vm->threads()) {
            if (t.id == id)
                return t;
        }
        // Records a failure but does not stop the test; the default session returned below keeps
        // the caller's comparison well defined.
        ADD_FAILURE() << "no thread " << id.toStdString();
        return {};
    }
    // Reads the backend's request log and returns one entry per message request for the thread, in
    // order. Comparing the whole list thus checks the number of requests as well as their "since"
    // values.
    QList<std::string> sinceSent(const QString &threadId) const
    {
        QList<std::string> out;
        const std::string path = "/chat/sessions/" + threadId.toStdString() + "/messages";
        for (const auto &seen : harness.backend.requests()) {
            if (seen.method == "GET" && seen.path == path)
                out.append(seen.params.count("since") ? seen.params.find("since")->second : std::string("<none>"));
        }
        return out;
    }

    ChatViewModelHarness harness;
};

// MARK: - sessions

struct SessionMergeCase
{
    const char *name;
    int localUpdated; // < 0: no local copy
    // Minutes on the fixture's time scale, compared with localUpdated to decide which copy wins.
    int serverUpdated;
    // Read only when there is a local copy; for a session new to this computer the test takes the
    // server's copy without looking at this.
    bool serverWins;
};

class SessionMerge : public ChatViewModelPull, public ::testing::WithParamInterface<SessionMergeCase>
{
};

// The server's copy replaces the local one only if its update time is later, so equal times keep
// local edits. Even then, fields that are not sent over the wire must keep their local values.
TEST_P(SessionMerge, ReplacesOnlyWithAStrictlyNewerCopyAndKeepsWhatTheWireLacks)
{
    const SessionMergeCase &row = GetParam();
    ChatSession local = fixtureThread(QStringLiteral("t1"), row.localUpdated);
    // This field and the three set below it exist only on this computer. A merge that simply took
    // over the server's session would wipe them.
    local.pinned = true;
    local.externalThreadRef = QStringLiteral("C42");
    local.notificationMutedUntil = fixtureTime(900);
    local.notificationSoundEnabled = false;
    // With a negative minute the local session is built but not saved, so the pull meets a thread
    // it does not know.
    if (row.localUpdated >= 0)
        harness.store.saveSession(local);
    make();

    ChatSession server = fixtureThread(QStringLiteral("t1"), row.serverUpdated);
    // Title and status differ from the local copy, so the comparison shows which side won.
    server.title = QStringLiteral("Renamed elsewhere");
    server.status = ThreadStatus::closed;
    upload(server);
    pull();

    const ChatSession after = shown(QStringLiteral("t1"));
    // Starts from the local copy, so a row where the server loses expects no change at all. A
    // server win moves over just title, status and update time.
    ChatSession expected = local;
    if (row.localUpdated < 0) {
        expected = server;
        // With no local copy to keep them from, the fields the wire lacks must end up unset.
        expected.externalThreadRef.reset();
        expected.pinned.reset();
        expected.notificationMutedUntil.reset();
        expected.notificationSoundEnabled.reset();
    } else if (row.serverWins) {
        expected.title = server.title;
        expected.status = server.status;
        expected.updatedAt = server.updatedAt;
    }
    EXPECT_EQ(after, expected);
    EXPECT_TRUE(harness.store.listSessions().contains(after)) << "saved as shown";
}

// Around a local time of 5, the server's 6 wins, while 5 and 4 lose. The lambda turns each row's
// name into the test name, so names must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Rows, SessionMerge,
                         ::testing::Values(SessionMergeCase{"NewToThisComputer", -1, 5, true},
                                           SessionMergeCase{"NewerOnTheServer", 5, 6, true},
                                           SessionMergeCase{"SameTimeKeepsLocal", 5, 5, false},
                                           SessionMergeCase{"OlderOnTheServer", 5, 4, false}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(ChatViewModelPull, SessionsFollowTheSyncOrderAndLocalOnesStay)
{
    // Pinned but the oldest, so it would come earlier if pins counted in this order.
    ChatSession pinnedOld = fixtureThread(QStringLiteral("pinned-old"), 1);
    pinnedOld.pinned = true;
    harness.store.saveSession(pinnedOld);
    harness.store.saveSession(fixtureThread(QStringLiteral("local-only"), 3));
    make();
    // The four ordinary threads have the times 9, 3, 2 and 1, which gives the newest-first tail of
    // the expected list. "local-only" is unknown to the server and must neither vanish nor lose
    // its place.
    upload(fixtureThread(QStringLiteral("remote-new"), 9));
    upload(fixtureThread(QStringLiteral("remote-mid"), 2));

    pull();

    // The sync order puts "assistant" first and ignores pins; the standing threads were made now.
    EXPECT_EQ(idsOf(vm().threads()),
              (QStringList{"assistant", "catchup-default", "remote-new", "local-only", "remote-mid", "pinned-old"}));
}

TEST_F(ChatViewModelPull, AFailedSessionListChangesNothing)
{
    harness.store.saveSession(fixtureThread(QStringLiteral("t1"), 1));
    make();
    harness.store.saveMessage(fixtureMessage(QStringLiteral("m1"), QStringLiteral("t1"), 1));
    // This thread and the message below are waiting on the server, so a pull that went on after
    // the failure would show them.
    upload(fixtureThread(QStringLiteral("t2"), 2));
    upload(fixtureMessage(QStringLiteral("r1"), QStringLiteral("t1"), 2));
    const QList<ChatSession> threads = vm().threads();
    const QList<ChatMessage> messages = vm().messages();
    LogCapture log("com.quillstead.chat-sync");
    // Set after the uploads, because they are requests too and would use up the answer. The
    // session list is the first request of a pull and so gets the 500.
    db::scriptChatApiAnswers(harness.backend, {{500, R"({"error":"down"})"}});

    pull();

    EXPECT_EQ(vm().threads(), threads);
    EXPECT_EQ(vm().messages(), messages);
    // Without a session list the pull ends before it asks for the messages of any thread, even one
    // known locally.
    EXPECT_EQ(harness.requestsTo("GET", "/chat/sessions/t1/messages"), 0);
    // Matches the severity and the start of the line only, since the text after the dash depends
    // on the error.
    bool logged = false;
    for (const LogCapture::Line &line : log.lines())
        logged |= line.type == QtCriticalMsg && line.message.startsWith(QStringLiteral("pullFromServer: failed — "));
    EXPECT_TRUE(logged) << log.messages().join(QLatin1Char('\n')).toStdString();
}

TEST_F(ChatViewModelPull, WithoutSyncNothingIsAskedOrChanged)
{
    // Uses a harness of its own, built without sync, and leaves the fixture's harness untouched.
    ChatViewModelHarness unconfigured(false);
    unconfigured.make();
    const QList<ChatSession> threads = unconfigured.vm->threads();
    LogCapture log("com.quillstead.chat-sync");
    waitForTask(unconfigured.vm->pullFromServer());
    EXPECT_EQ(unconfigured.vm->threads(), threads);
    // Covers building the view model as well as the pull: neither may send a request.
    EXPECT_TRUE(unconfigured.backend.requests().empty());
    EXPECT_TRUE(log.messages().contains(QStringLiteral("pullFromServer: sync not configured — skip")));
}

// MARK: - messages

TEST_F(ChatViewModelPull, AFreshComputerPullsTheWholeAccount)
{
    // Nothing was saved beforehand, so thread t1 and its messages can come only from the server.
    make();
    const ChatSession t1 = fixtureThread(QStringLiteral("t1"), 4);
    upload(t1);
    // Listed by time, minutes 1 and 2, because the checks below compare complete messages and
    // their order.
    const QList<ChatMessage> sent{fixtureMessage(QStringLiteral("u1"), QStringLiteral("t1"), 1),
                                  fixtureMessage(QStringLiteral("a1"), QStringLiteral("t1"), 2, MessageRole::assistant,
                                                 QStringLiteral("Hi there"))};
    for (const ChatMessage &m : sent)
        upload(m);

    pull();

    EXPECT_EQ(vm().messages(QStringLiteral("t1")), sent);
    EXPECT_EQ(harness.store.listMessages(QStringLiteral("t1")), sent);
    EXPECT_EQ(sinceSent(QStringLiteral("t1")), QList<std::string>{"<none>"}) << "a thread new here is read whole";
}

// Message id -> body; the two messages of a turn share one time, so their order is not compared.
QHash<QString, QString> bodiesById(const QList<ChatMessage> &messages)
{
    QHash<QString, QString> out;
    for (const ChatMessage &m : messages)
        out.insert(m.id, m.body);
    return out;
}

// Follows one turn all the way: typed here, uploaded, wiped from the local disk and pulled back.
// Ids are made during the run, so the test remembers the shown id and body pairs and expects the
// same pairs again.
TEST_F(ChatViewModelPull, ATurnTypedHereIsPulledByAComputerWithAnEmptiedDataFolder)
{
    make();
    // The reply arrives as one piece of text followed by the end of the turn. The "<final>" tag in
    // it is not part of the message, whose body must be "It is sunny".
    harness.turns->scripts.push_back({TurnStep::of(ChatStreamEvent::delta(QStringLiteral("<final>It is sunny"))),
                                      TurnStep::of(ChatStreamEvent::done(QString(), 1, 2))});
    vm().composer().setText(QStringLiteral("weather?"));
    ASSERT_TRUE(vm().send(true));
    ASSERT_TRUE(processEventsUntil([&] { return vm().inFlightTurnCount() == 0; }));
    const QHash<QString, QString> turn = bodiesById(vm().messages(QStringLiteral("assistant")));
    // Iterating a QHash yields its values, so this set holds the two bodies and leaves out the
    // generated ids.
    ASSERT_EQ(QSet<QString>(turn.cbegin(), turn.cend()),
              (QSet<QString>{QStringLiteral("weather?"), QStringLiteral("It is sunny")}));
    // Uploads go out side by side; wait until the server holds both messages as shown here.
    ASSERT_TRUE(processEventsUntil([&] {
        const auto delta
            = waitForTask(harness.secondDevice.pullMessagesDelta(QStringLiteral("assistant"), std::nullopt));
        // Compares ids as well as bodies, so a partly uploaded turn or an unfinished reply keeps
        // the wait going.
        return bodiesById(delta.messages) == turn;
    }));

    // The view model is destroyed before its folder is removed, so the old instance cannot hand
    // its messages to the new one.
    harness.vm.reset();
    QDir(harness.store.root()).removeRecursively();
    make();
    // Shows that nothing survived locally; otherwise the comparison after the pull would prove
    // nothing.
    EXPECT_TRUE(vm().messages().isEmpty());
    pull();

    EXPECT_EQ(bodiesById(vm().messages(QStringLiteral("assistant"))), turn);
    EXPECT_EQ(bodiesById(harness.store.listMessages(QStringLiteral("assistant"))), turn);
}

TEST_F(ChatViewModelPull, AskOnlySinceAMinuteBeforeTheNewestLocalMessage)
{
    harness.store.saveSession(fixtureThread(QStringLiteral("t1"), 1));
    // Saved before the older message on purpose: the newest is found by time, not by the order of
    // saving. Minute 30 less one gives the 29 expected below.
    harness.store.saveMessage(fixtureMessage(QStringLiteral("m2"), QStringLiteral("t1"), 30));
    harness.store.saveMessage(fixtureMessage(QStringLiteral("m1"), QStringLiteral("t1"), 10));
    make();
    upload(fixtureThread(QStringLiteral("t1"), 1));

    pull();

    EXPECT_EQ(sinceSent(QStringLiteral("t1")), QList<std::string>{SyncWire::dateText(fixtureTime(29)).toStdString()});
    // The assistant thread has no local messages, so there is no time to start from and the whole
    // thread is requested.
    EXPECT_EQ(sinceSent(QStringLiteral("assistant")), QList<std::string>{"<none>"});
}

TEST_F(ChatViewModelPull, TheServerNeverChangesAMessageThatIsHere)
{
    // A reply that is still being written, with half its text. Taking the server's copy here would
    // swap the message under the running stream.
    ChatMessage streaming = fixtureMessage(QStringLiteral("a1"), QStringLiteral("assistant"), 5, MessageRole::assistant,
                                           QStringLiteral("half a repl"));
    streaming.status = MessageStatus::sending;
    make();
    // Placed in the list only, so the merge has to respect what is shown and not just what is
    // stored.
    vm().setMessages({streaming});
    ChatMessage serverCopy = streaming;
    serverCopy.body = QStringLiteral("the whole reply");
    serverCopy.status = MessageStatus::sent;
    upload(serverCopy);
    upload(fixtureMessage(QStringLiteral("u9"), QStringLiteral("assistant"), 6));

    pull();
    // The second pull gets messages that the first one already merged, which would expose
    // duplicates.
    pull();

    EXPECT_EQ(idsOf(vm().messages()), (QStringList{"a1", "u9"})) << "each message once";
    // Compares the complete message, so body and status must both still be the local ones.
    EXPECT_EQ(vm().messages().first(), streaming);
}

TEST_F(ChatViewModelPull, DeletedIdsRemoveHereAndWinOverTheSameResponse)
{
    harness.store.saveSession(fixtureThread(QStringLiteral("t1"), 1));
    harness.store.saveMessage(fixtureMessage(QStringLiteral("gone"), QStringLiteral("t1"), 1));
    harness.store.saveMessage(fixtureMessage(QStringLiteral("kept"), QStringLiteral("t1"), 2));
    harness.store.saveMessage(fixtureMessage(QStringLiteral("other-thread"), QStringLiteral("assistant"), 2));
    make();
    upload(fixtureThread(QStringLiteral("t1"), 1));
    // Comes as a message and as a deleted id in the same response. The deletion has to win
    // whichever part is handled first.
    upload(fixtureMessage(QStringLiteral("back-and-gone"), QStringLiteral("t1"), 3));
    // "other-thread" is listed under t1 but its message is in the assistant thread, so this id
    // must have no effect.
    db::seedDeletedMessageIds(
        harness.backend, QStringLiteral("t1"),
        {QStringLiteral("gone"), QStringLiteral("back-and-gone"), QStringLiteral("other-thread")});

    pull();

    EXPECT_EQ(idsOf(vm().messages(QStringLiteral("t1"))), QStringList{"kept"});
    EXPECT_EQ(idsOf(harness.store.listMessages(QStringLiteral("t1"))), QStringList{"kept"});
    EXPECT_EQ(idsOf(vm().messages(QStringLiteral("assistant"))), QStringList{"other-thread"})
        << "deleted ids name messages of their own thread only";
}

TEST_F(ChatViewModelPull, OneThreadsFailureDoesNotStopTheOthers)
{
    harness.store.saveSession(fixtureThread(QStringLiteral("t1"), 1));
    make();
    upload(fixtureMessage(QStringLiteral("in-assistant"), QStringLiteral("assistant"), 1));
    upload(fixtureMessage(QStringLiteral("in-t1"), QStringLiteral("t1"), 1));
    // The session list, then the first thread's messages (the assistant thread comes first).
    db::scriptChatApiAnswers(harness.backend, {{200, R"({"sessions":[]})"}, {500, R"({"error":"down"})"}});

    pull();

    // The assistant thread's request got the scripted 500, so its uploaded message does not arrive
    // in this pull.
    EXPECT_TRUE(vm().messages(QStringLiteral("assistant")).isEmpty());
    // The scripted session list is empty, yet t1 is still asked for because it is known locally.
    // Its request comes after the two scripted answers and gets the server's real one.
    EXPECT_EQ(idsOf(vm().messages(QStringLiteral("t1"))), QStringList{"in-t1"});
}

struct SilenceCase
{
    const char *name;
    MessageRole role;
    // nullopt leaves the key out of the record altogether, which is a different case from an
    // explicit text kind.
    std::optional<MessageKind> kind;
    QStringList attachments;
    bool added;
};

class SilencedReplies : public ChatViewModelPull, public ::testing::WithParamInterface<SilenceCase>
{
};

// A silenced body is dropped only when it is all the message has: written by the assistant, of no
// kind or plain text, and without attachments. The same words from the user, on a card or beside a
// file must still appear.
TEST_P(SilencedReplies, AreNeverAdded)
{
    const SilenceCase &row = GetParam();
    // Registers the body to be treated as silenced; the rows all use this same text, so only role,
    // kind and attachments decide.
    harness.interception->silencedBodies.insert(QStringLiteral("NO_REPLY"));
    make();

    QJsonObject extra{{QStringLiteral("role"), rawValue(row.role)},
                      {QStringLiteral("body_plaintext"), QStringLiteral("NO_REPLY")},
                      {QStringLiteral("attachment_ids"), QJsonArray::fromStringList(row.attachments)}};
    // A kind comes together with a payload here, so the record describes a complete card.
    if (row.kind) {
        extra.insert(QStringLiteral("kind"), rawValue(*row.kind));
        extra.insert(QStringLiteral("payload_json"),
                     QStringLiteral(R"({"channel":"slack","recipient":"M","sentAt":0})"));
    }
    db::seedChatMessage(harness.backend, QStringLiteral("assistant"),
                        record(QStringLiteral("s1"), QStringLiteral("assistant"), 1, extra));

    pull();

    EXPECT_EQ(vm().messages().size(), row.added ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, SilencedReplies,
    ::testing::Values(SilenceCase{"AssistantText", MessageRole::assistant, std::nullopt, {}, false},
                      SilenceCase{"AssistantTextKind", MessageRole::assistant, MessageKind::text, {}, false},
                      SilenceCase{"UserMessage", MessageRole::user, std::nullopt, {}, true},
                      SilenceCase{"WithAKind", MessageRole::assistant, MessageKind::sent, {}, true},
                      SilenceCase{
                          "WithAnAttachment", MessageRole::assistant, std::nullopt, {QStringLiteral("f1")}, true}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(ChatViewModelPull, ACancelledTurnComesBackMarkedCancelled)
{
    // Kept in the defaults and saved before make(), so the new view model starts with the
    // cancelled turn already known.
    CancelledTurnIds cancelled;
    cancelled.insert(QStringLiteral("u1"), fixtureTime(7));
    cancelled.saveToDefaults(harness.env.defaults.store());
    make();
    // Uploaded without a cancel time. The mark at minute 7 must therefore come from the local
    // record, matched by message id.
    ChatMessage pending = fixtureMessage(QStringLiteral("u1"), QStringLiteral("assistant"), 5);
    upload(pending);
    upload(fixtureMessage(QStringLiteral("u2"), QStringLiteral("assistant"), 6));

    pull();

    const QList<ChatMessage> shown = vm().messages(QStringLiteral("assistant"));
    // Stops here on a wrong count, since the lines below index the list.
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[0].cancelledAt, fixtureTime(7));
    EXPECT_FALSE(shown[1].cancelledAt);
    EXPECT_EQ(harness.store.listMessages(QStringLiteral("assistant")), shown) << "saved as shown";
}

// Only records whose source is "cron" raise a notice. The title is the job's name, or "Scheduled
// briefing" when there is none, and a draft shows text made from its payload instead of the
// message body.
TEST_F(ChatViewModelPull, ScheduledJobMessagesNotify)
{
    harness.store.saveSession(fixtureThread(QStringLiteral("t1"), 1));
    make();
    // With t1 selected, the last field of the expected notices is true for t1 and false for the
    // catchup thread.
    vm().selectThread(QStringLiteral("t1"));
    db::seedChatMessage(
        harness.backend, QStringLiteral("t1"),
        record(QStringLiteral("c1"), QStringLiteral("t1"), 1, {{QStringLiteral("source"), QStringLiteral("cron")}}));
    db::seedChatMessage(harness.backend, QStringLiteral("t1"),
                        record(QStringLiteral("c2"), QStringLiteral("t1"), 2,
                               {{QStringLiteral("source"), QStringLiteral("cron")},
                                {QStringLiteral("cron_job_name"), QStringLiteral("Morning brief")}}));
    // Has no source, so it is pulled like the others but must not add a fourth notice.
    db::seedChatMessage(harness.backend, QStringLiteral("t1"), record(QStringLiteral("n1"), QStringLiteral("t1"), 3));
    const QString draft
        = QStringLiteral(R"({"channel":"slack","sender":"Marlo","inbound":"Lunch?","draft":"Sure, noon works"})");
    db::seedChatMessage(harness.backend, QStringLiteral("catchup-default"),
                        record(QStringLiteral("c3"), QStringLiteral("catchup-default"), 4,
                               {{QStringLiteral("source"), QStringLiteral("cron")},
                                {QStringLiteral("kind"), rawValue(MessageKind::catchupDraft)},
                                {QStringLiteral("payload_json"), draft}}));
    LogCapture catchup("com.quillstead.catchup");

    pull();

    using Shown = RecordingNotificationService::Notice;
    const QString draftBody
        = CatchupDraftPayload::notificationBody(draft.toUtf8(), QStringLiteral("Your briefing"), &ChannelColor::name);
    // The plain body was passed as the fallback, so a different result shows that the draft's
    // payload was really used.
    EXPECT_NE(draftBody, QStringLiteral("Your briefing"));
    // Compared as an ordered list: the catchup thread comes before t1, and within t1 the messages
    // go by time.
    EXPECT_EQ(harness.notifications.notices,
              (QList<Shown>{{"catchup-default", "Scheduled briefing", draftBody, false},
                            {"t1", "Scheduled briefing", "Your briefing", true},
                            {"t1", "Morning brief", "Your briefing", true}}));
    EXPECT_TRUE(catchup.messages().contains(
        QStringLiteral("pullFromServer catchup: remote=1 new=1 kinds=[%1=1]").arg(rawValue(MessageKind::catchupDraft))))
        << catchup.messages().join(QLatin1Char('\n')).toStdString();
}

// MARK: - deletion by the user

TEST_F(ChatViewModelPull, ADeletedMessageIsGoneHereAndOnTheServer)
{
    make();
    const ChatMessage doomed = fixtureMessage(QStringLiteral("m1"), QStringLiteral("assistant"), 1);
    const ChatMessage kept = fixtureMessage(QStringLiteral("m2"), QStringLiteral("assistant"), 2);
    // Puts both messages on the server, in the store and, after the loop, in the list, so the
    // deletion has three places to clear.
    for (const ChatMessage &m : {doomed, kept}) {
        upload(m);
        harness.store.saveMessage(m);
    }
    vm().setMessages({doomed, kept});

    waitForTask(vm().deleteMessage(doomed));

    EXPECT_EQ(vm().messages(), QList<ChatMessage>{kept});
    EXPECT_EQ(harness.store.listMessages(QStringLiteral("assistant")), QList<ChatMessage>{kept});
    EXPECT_FALSE(vm().messageDeleteError());
    pull();
    EXPECT_EQ(vm().messages(), QList<ChatMessage>{kept}) << "the next pull does not bring it back";
}

struct DeleteAnswerCase
{
    const char *name;
    std::optional<int> status; // none: the server's own answer (the message is not there: 404)
    bool restored;
};

class DeleteAnswers : public ChatViewModelPull, public ::testing::WithParamInterface<DeleteAnswerCase>
{
};

// The row disappears at once and returns only if the server refuses. A 404 means the message is
// already gone there, which counts as success just like 200 and 204.
TEST_P(DeleteAnswers, OnlyARefusalBringsTheRowBack)
{
    const DeleteAnswerCase &row = GetParam();
    make();
    const ChatMessage first = fixtureMessage(QStringLiteral("m1"), QStringLiteral("assistant"), 1);
    const ChatMessage doomed = fixtureMessage(QStringLiteral("m2"), QStringLiteral("assistant"), 2);
    const ChatMessage last = fixtureMessage(QStringLiteral("m3"), QStringLiteral("assistant"), 3);
    // None of the three is uploaded, so without a scripted answer the backend replies 404 by
    // itself.
    vm().setMessages({first, doomed, last});
    if (row.status)
        db::scriptChatApiAnswers(harness.backend, {{*row.status, R"({"error":"scripted"})"}});
    LogCapture log("com.quillstead.chat-sync");

    waitForTask(vm().deleteMessage(doomed));

    if (row.restored) {
        EXPECT_EQ(idsOf(vm().messages(QStringLiteral("assistant"))), (QStringList{"m1", "m2", "m3"}))
            << "back at its place";
        // Nothing was in the store before, so the single entry shows that bringing a row back also
        // saves it, and touches no other message.
        EXPECT_EQ(harness.store.listMessages(QStringLiteral("assistant")), QList<ChatMessage>{doomed});
        EXPECT_EQ(vm().messageDeleteError(),
                  QStringLiteral("Couldn't delete that message. Check your connection and try again."));
        // Reading the status is valid here because both rows that expect a restore have one.
        EXPECT_TRUE(log.messages().contains(QStringLiteral("deleteMessage failed id=m2 err=http %1").arg(*row.status)));
    } else {
        EXPECT_EQ(idsOf(vm().messages()), (QStringList{"m1", "m3"}));
        EXPECT_FALSE(vm().messageDeleteError());
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, DeleteAnswers,
                         ::testing::Values(DeleteAnswerCase{"Refused500", 500, true},
                                           DeleteAnswerCase{"Refused403", 403, true},
                                           DeleteAnswerCase{"AlreadyGone404", std::nullopt, false},
                                           DeleteAnswerCase{"Accepted204", 204, false},
                                           DeleteAnswerCase{"Accepted200", 200, false}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(ChatViewModelPull, AMessageDeletedWhileAPullRunsIsNotBroughtBack)
{
    make();
    HoldingTokenProvider tokens;
    // Declared after the provider it points to, so it is taken down first and the override never
    // outlives its target.
    SharedInstance<AuthTokenProviding>::ScopedOverride installed(&tokens);
    const ChatMessage doomed = fixtureMessage(QStringLiteral("m1"), QStringLiteral("assistant"), 1);
    // Uploaded while the switch is still off, so this request is not the one that gets held.
    upload(doomed);
    vm().setMessages({doomed});

    // The delete waits for its token while a whole pull runs and reads the message from the server.
    tokens.holdNext = true;
    // Returns with the task still waiting for its token. The row has left the list by now, but the
    // server has not heard of the deletion.
    auto deletion = vm().deleteMessage(doomed);
    pull();
    // The server still lists the message as present, so only the view model's own knowledge of the
    // running deletion can keep it out.
    EXPECT_TRUE(vm().messages().isEmpty());

    // Lets the held request go on, so the server receives the deletion only after the pull is
    // over.
    tokens.released.complete(true);
    waitForTask(std::move(deletion));
    EXPECT_TRUE(vm().messages().isEmpty());
    EXPECT_FALSE(vm().messageDeleteError());
}

TEST_F(ChatViewModelPull, WithoutSyncADeletionIsLocalOnly)
{
    ChatViewModelHarness unconfigured(false);
    unconfigured.make();
    const ChatMessage doomed = fixtureMessage(QStringLiteral("m1"), QStringLiteral("assistant"), 1);
    // Saved and shown, so the test can see that both local copies go away although no server takes
    // part.
    unconfigured.store.saveMessage(doomed);
    unconfigured.vm->setMessages({doomed});
    waitForTask(unconfigured.vm->deleteMessage(doomed));
    EXPECT_TRUE(unconfigured.vm->messages().isEmpty());
    EXPECT_TRUE(unconfigured.store.listMessages(QStringLiteral("assistant")).isEmpty());
    EXPECT_FALSE(unconfigured.vm->messageDeleteError());
}

struct UndeletableCase
{
    const char *name;
    ChatMessage message;
};

class Undeletable : public ChatViewModelPull, public ::testing::WithParamInterface<UndeletableCase>
{
};

// Such messages are refused before anything happens: the list stays the same and no request is
// sent.
TEST_P(Undeletable, MessagesAreLeftAlone)
{
    make();
    const ChatMessage &m = GetParam().message;
    vm().setMessages({m});
    waitForTask(vm().deleteMessage(m));
    EXPECT_EQ(vm().messages(), QList<ChatMessage>{m});
    EXPECT_TRUE(harness.backend.requests().empty());
}

// Takes the message by value and returns the changed copy, so it can be nested around
// fixtureMessage in the table below.
ChatMessage withStatus(ChatMessage m, MessageStatus status)
{
    m.status = status;
    return m;
}

ChatMessage withKind(ChatMessage m, MessageKind kind)
{
    m.kind = kind;
    return m;
}

// Each row has a single reason to be refused: a reply still pending, a reply still streaming, a
// message of the catchup thread, or a proposal card.
INSTANTIATE_TEST_SUITE_P(
    Rows, Undeletable,
    ::testing::Values(UndeletableCase{"PendingReply",
                                      withStatus(fixtureMessage("a", "assistant", 1, MessageRole::assistant),
                                                 MessageStatus::pending)},
                      UndeletableCase{"StreamingReply",
                                      withStatus(fixtureMessage("a", "assistant", 1, MessageRole::assistant),
                                                 MessageStatus::sending)},
                      UndeletableCase{"CatchupThread", fixtureMessage("c", "catchup-default", 1)},
                      UndeletableCase{"Proposal",
                                      withKind(fixtureMessage("p", "assistant", 1, MessageRole::assistant),
                                               MessageKind::emailProposal)}),
    [](const auto &info) { return std::string(info.param.name); });

// MARK: - the 30 s loop

TEST_F(ChatViewModelPull, ThePeriodicPullMergesWithoutOverwritingAndAppliesDeletions)
{
    harness.store.saveSession(fixtureThread(QStringLiteral("t1"), 1));
    harness.store.saveMessage(fixtureMessage(QStringLiteral("edited-here"), QStringLiteral("t1"), 1));
    harness.store.saveMessage(fixtureMessage(QStringLiteral("deleted-elsewhere"), QStringLiteral("t1"), 2));
    make();
    // Same id and time as the local message but other words, so an overwrite by the timed pull
    // would be visible in the body.
    ChatMessage serverCopy = fixtureMessage(QStringLiteral("edited-here"), QStringLiteral("t1"), 1);
    serverCopy.body = QStringLiteral("other words");
    upload(fixtureThread(QStringLiteral("t1"), 1));
    upload(serverCopy);
    upload(fixtureMessage(QStringLiteral("new-elsewhere"), QStringLiteral("t1"), 3));
    db::seedDeletedMessageIds(harness.backend, QStringLiteral("t1"), {QStringLiteral("deleted-elsewhere")});

    // Moves the test clock to the next round of the loop; this test never calls pull() itself, so
    // any change below comes from the timer.
    harness.clock.clock.advance(std::chrono::seconds(30));
    // Waits for the new message, which sorts last at minute 3. Calling last() in the condition is
    // valid because "edited-here" keeps the list from being empty.
    ASSERT_TRUE(processEventsUntil(
        [&] { return vm().messages(QStringLiteral("t1")).last().id == QLatin1String("new-elsewhere"); }));

    const QList<ChatMessage> shown = vm().messages(QStringLiteral("t1"));
    EXPECT_EQ(idsOf(shown), (QStringList{"edited-here", "new-elsewhere"}));
    // "hello" is the text the fixture gives a message by default, so the local words were kept.
    EXPECT_EQ(shown.first().body, QStringLiteral("hello"));
}

} // namespace
