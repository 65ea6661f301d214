#include "app/Chat/ChatCatchup.h"
#include "app/Chat/ChatCatchupRegistrations.h"
#include "app/Services/LocalSources/IMessagePermissions.h"
#include "core/Actions/Plugins/PluginDispatch.h"
#include "platform/Desktop/SystemSettingsOpener.h"
#include "platform/Messages/MessagesAutomation.h"
#include "tests/support/ChatViewModelHarness.h"
#include "tests/support/FakeCatchupCalls.h"
#include "tests/support/LogCapture.h"
#include "tests/support/MessagesDatabaseFixture.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ScriptedActionPlugin.h"
#include "tools/devbackend/ChatRoutes.h"
#include "tools/devbackend/SendRoutes.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

using namespace quillstead;
using namespace quillstead::test;

namespace {

// Bound, not copied: the identifier is initialised in another library, in an order of its own.
const QString &catchup = ChatSession::catchupId;
// Spells out the session id instead of building it from catchup. The tests expect zero requests
// here, and a zero proves something only while this path is the one uploads really use.
const std::string uploadsPath = "/chat/sessions/catchup-default/messages";

// Leaves local, userState, sentParts and replyTarget at their defaults. The tests rely on that for
// a server draft that is still pending, and tests that need a reply target add their own.
CatchupDraftPayload draftOn(const QString &channel, const QString &handle = QStringLiteral("+15550100"))
{
    CatchupDraftPayload p;
    p.channel = channel;
    p.sender = QStringLiteral("Marlo");
    p.handle = handle;
    p.inbound = QStringLiteral("Dinner Friday?");
    p.setDraft(QStringLiteral("Sounds good"));
    return p;
}

// The handle goes into both the payload and the reply target. It is also the key under which a
// skipped or dismissed thread is remembered, so drafts made with the same handle belong to one
// thread.
CatchupDraftPayload localDraft(const QString &handle, const QString &userState = QStringLiteral("pending"))
{
    CatchupDraftPayload p = draftOn(QStringLiteral("imessage"), handle);
    p.local = true;
    p.userState = userState;
    CatchupReplyTarget target;
    target.sendable = true;
    target.imessageHandle = handle;
    p.replyTarget = target;
    return p;
}

// Encodes the payload as it is at the time of the call, so later changes to the struct don't reach
// the message. The draft text ends up in two places, the body and the payload, and the two can
// then drift apart.
ChatMessage draftMessage(const QString &id, const CatchupDraftPayload &payload, int minute = 0)
{
    return ChatMessage(id, catchup, MessageRole::assistant, payload.draft(), MessageStatus::sent, fixtureTime(minute),
                       {}, std::nullopt, std::nullopt, MessageKind::catchupDraft, JsonEncoder::plain().encode(payload));
}

// As the server's job writes it: a plain record of the catch-up session.
QJsonObject serverRecord(const QString &id, const CatchupDraftPayload &payload)
{
    // payload_json is a string that holds JSON, not a nested object, so the payload is encoded
    // twice by the time the record goes out.
    return {{QStringLiteral("id"), id},
            {QStringLiteral("session_id"), catchup},
            {QStringLiteral("role"), QStringLiteral("assistant")},
            {QStringLiteral("status"), QStringLiteral("sent")},
            {QStringLiteral("created_at"), QStringLiteral("2026-01-10T08:00:00.000Z")},
            {QStringLiteral("kind"), QStringLiteral("catchup_draft")},
            {QStringLiteral("body_plaintext"), payload.draft()},
            {QStringLiteral("payload_json"), QString::fromUtf8(JsonEncoder::plain().encode(payload))}};
}

// Lets a test act while a task is still waiting. The task is taken by value so that this
// coroutine's frame owns it, but out is a reference: the optional must outlive the coroutine. As
// long as it is empty, the task hasn't finished.
QCoro::Task<void> keepResult(QCoro::Task<bool> task, std::optional<bool> &out)
{
    out = co_await std::move(task);
}

class ChatCatchupTest : public ::testing::Test
{
protected:
    // The constructor body runs after the members below are initialised, so the permissions
    // override is already in place when the harness makes the view model.
    ChatCatchupTest() { harness.make(); }

    ChatViewModel &vm() { return *harness.vm; }
    // Decodes the message's own payload and doesn't go through catchupDrafts(), so it doesn't
    // depend on the cached list. An unknown id or a message with no payload gives nullopt; tests
    // that dereference the result directly need the draft to be shown.
    std::optional<CatchupDraftPayload> payloadOf(const QString &id) const
    {
        for (const ChatMessage &m : harness.vm->messages()) {
            if (m.id == id && m.payload)
                return JsonDecoder::plain().decode<CatchupDraftPayload>(*m.payload);
        }
        return std::nullopt;
    }
    QStringList idsShown() const
    {
        QStringList ids;
        for (const ChatMessage &m : harness.vm->messages()) {
            if (m.sessionId == catchup)
                ids.append(m.id);
        }
        return ids;
    }
    // Reads the store, not the view model, so a draft that has gone from the screen but stayed on
    // disk still appears here. The ids are sorted to make the result independent of the store's
    // order.
    QStringList idsStored() const
    {
        QStringList ids;
        for (const ChatMessage &m : harness.store.listMessages(catchup))
            ids.append(m.id);
        ids.sort();
        return ids;
    }
    // Every upload the view model started has reached the stand-in.
    int uploadsSettled()
    {
        // The second device's round trip gives requests already under way time to arrive. The
        // predicate after it is never true, so the event loop runs for its whole limit and doesn't
        // stop early; without this wait a count of zero could just mean too soon.
        waitForTask(harness.secondDevice.pullSessions());
        processEventsUntil([] { return false; }, 20);
        return harness.requestsTo("POST", uploadsPath);
    }

    // Must stay the first member: permissions takes its defaults store from the harness while
    // being constructed. Destruction runs the other way, so the override goes first, then
    // permissions, then the harness.
    ChatViewModelHarness harness;
    // The process-wide model would keep this test's defaults past its end.
    IMessagePermissions permissions{
        IMessagePermissions::Parts{MessagesAutomation::create(), SystemSettingsOpener::create(), QString()},
        harness.env.defaults.store()};
    // Holds only a pointer to permissions, hence its place after it.
    SharedInstance<IMessagePermissions>::ScopedOverride installedPermissions{&permissions};
};

// Caching is checked by address: if the first element is still at the same place, the list wasn't
// rebuilt. Equal contents alone would not show that.
TEST_F(ChatCatchupTest, TheDraftListIsRebuiltOnlyWhenAPayloadChanges)
{
    // Only d1 should be listed. The plain message is no draft, and the broken one has the right
    // kind but a payload that can't be decoded, so it is left out and doesn't spoil the rest.
    vm().setMessages({draftMessage(QStringLiteral("d1"), draftOn(QStringLiteral("email"))),
                      fixtureMessage(QStringLiteral("plain"), catchup, 1),
                      ChatMessage(QStringLiteral("broken"), catchup, MessageRole::assistant, QStringLiteral("x"),
                                  MessageStatus::sent, fixtureTime(2), {}, std::nullopt, std::nullopt,
                                  MessageKind::catchupDraft, QByteArray("{not json"))});
    const auto &first = vm().catchupDrafts();
    ASSERT_EQ(first.size(), 1);
    // The list is reached through a const reference on purpose: non-const access to a shared QList
    // may detach it, which would move the elements and make the address useless.
    const auto *listed = &first.first();

    QList<ChatMessage> bodyOnly = vm().messages();
    bodyOnly[0].body = QStringLiteral("another body");
    vm().setMessages(bodyOnly);
    EXPECT_EQ(&vm().catchupDrafts().first(), listed) << "a body change keeps the cached list";

    QList<ChatMessage> messages = vm().messages();
    messages.append(fixtureMessage(QStringLiteral("elsewhere"), ChatSession::assistantId, 3));
    vm().setMessages(messages);
    EXPECT_EQ(&vm().catchupDrafts().first(), listed) << "another thread's message keeps the cached list";

    // The new text goes into the payload, so this edit has to reach the list, unlike the body
    // change above.
    vm().updateCatchupDraft(QStringLiteral("d1"), [](CatchupDraftPayload &p) { p.setDraft(QStringLiteral("New")); });
    EXPECT_EQ(vm().catchupDrafts().first().second.draft(), QStringLiteral("New"));

    // A new list is seen at once: a changed payload, a draft added, one taken away.
    messages = vm().messages();
    messages[0].payload = JsonEncoder::plain().encode(draftOn(QStringLiteral("slack")));
    messages.append(draftMessage(QStringLiteral("d2"), draftOn(QStringLiteral("imessage")), 4));
    vm().setMessages(messages);
    ASSERT_EQ(vm().catchupDrafts().size(), 2);
    EXPECT_EQ(vm().catchupDrafts().first().second.channel, QStringLiteral("slack"));
    EXPECT_EQ(vm().catchupDrafts().last().first.id, QStringLiteral("d2"));
    // Takes out d1, the slack draft. The broken message and the one from the other thread are
    // still there, yet d2 is the only draft left to list.
    messages.removeFirst();
    vm().setMessages(messages);
    ASSERT_EQ(vm().catchupDrafts().size(), 1);
    EXPECT_EQ(vm().catchupDrafts().first().first.id, QStringLiteral("d2"));
    vm().setMessages({});
    EXPECT_TRUE(vm().catchupDrafts().isEmpty());
}

// The server holds A and B, the device B, C, the local L and a plain note. A refresh adds A at the
// end, removes C because the server no longer has it, and keeps L and the note, which the server
// isn't expected to know. That gives B, L, note, A.
TEST_F(ChatCatchupTest, RefreshAddsRemovesAndTakesTheServersSentStateWithoutUploading)
{
    CatchupDraftPayload sentElsewhere = draftOn(QStringLiteral("email"));
    sentElsewhere.userState = QStringLiteral("sent");
    sentElsewhere.sentParts = 2;
    sentElsewhere.setDraft(QStringLiteral("the server's wording"));
    devbackend::seedChatMessage(harness.backend, catchup,
                                serverRecord(QStringLiteral("A"), draftOn(QStringLiteral("slack"))));
    devbackend::seedChatMessage(harness.backend, catchup, serverRecord(QStringLiteral("B"), sentElsewhere));

    CatchupDraftPayload here = draftOn(QStringLiteral("email"));
    // One part is out here and two on the server, so the merge has to move the count from 1 to 2.
    here.sentParts = 1;
    vm().setMessages({draftMessage(QStringLiteral("B"), here),
                      draftMessage(QStringLiteral("C"), draftOn(QStringLiteral("email"))),
                      draftMessage(QStringLiteral("L"), localDraft(QStringLiteral("+1"))),
                      fixtureMessage(QStringLiteral("note"), catchup, 3)});
    // C is put in the store as well, otherwise the later check that it is gone from there would
    // hold without any removal.
    harness.store.saveMessage(draftMessage(QStringLiteral("C"), draftOn(QStringLiteral("email"))));

    waitForTask(vm().refreshCatchup());

    EXPECT_EQ(idsShown(),
              (QStringList{QStringLiteral("B"), QStringLiteral("L"), QStringLiteral("note"), QStringLiteral("A")}));
    EXPECT_FALSE(idsStored().contains(QStringLiteral("C")));
    const CatchupDraftPayload b = *payloadOf(QStringLiteral("B"));
    EXPECT_EQ(b.userState, QStringLiteral("sent"));
    EXPECT_EQ(b.sentParts, 2);
    EXPECT_EQ(b.draft(), QStringLiteral("Sounds good")) << "nothing else is taken from the server copy";
    EXPECT_EQ(uploadsSettled(), 0);

    // Never backwards: a server copy behind this one changes nothing.
    devbackend::seedChatMessage(harness.backend, catchup,
                                serverRecord(QStringLiteral("B"), draftOn(QStringLiteral("email"))));
    waitForTask(vm().refreshCatchup());
    EXPECT_EQ(payloadOf(QStringLiteral("B"))->userState, QStringLiteral("sent"));
    EXPECT_EQ(payloadOf(QStringLiteral("B"))->sentParts, 2);
}

struct LinearCase
{
    const char *name;
    std::vector<devbackend::ScriptedAnswer> answers;
    bool sent;
};

// The HTTP status isn't enough: the second row answers 200 with ok set to false, and the draft
// must stay pending so that it can be sent again.
TEST_F(ChatCatchupTest, ALinearReplyCountsAsSentOnlyWhenTheAnswerSaysSo)
{
    const std::vector<LinearCase> rows{
        {"ok", {}, true},
        {"ok false", {{200, R"({"ok":false,"provider":"linear"})"}}, false},
        {"server error", {{500, R"({"error":"down"})"}}, false},
    };
    for (const LinearCase &row : rows) {
        CatchupDraftPayload linear = draftOn(QStringLiteral("linear"));
        CatchupReplyTarget target;
        target.sendable = true;
        target.linearIssueId = QStringLiteral("LIN-1");
        linear.replyTarget = target;
        // Replaces the draft under the same id for each row. Without this the first row's sent
        // state would carry over into the rows that expect pending.
        vm().setMessages({draftMessage(QStringLiteral("lin"), linear)});
        devbackend::scriptSendAnswers(harness.backend, "POST /v1/send", row.answers);

        EXPECT_EQ(waitForTask(vm().sendCatchupDraft(QStringLiteral("lin"))), row.sent) << row.name;
        EXPECT_EQ(payloadOf(QStringLiteral("lin"))->userState,
                  row.sent ? QStringLiteral("sent") : QStringLiteral("pending"))
            << row.name;
        // The count has to fall back to zero after a failed send too, not just after a good one.
        EXPECT_EQ(vm().catchupSendsInFlight(), 0) << row.name;
    }
}

// Starts each test with a local draft of three parts, "one", "two" and "three", and a scripted
// imessage plugin that shares the call log and gate with the test. A test can therefore stop the
// send in the middle of a part and look at the log meanwhile.
class ChatCatchupParts : public ChatCatchupTest
{
protected:
    ChatCatchupParts()
    {
        calls = std::make_shared<QList<PluginCall>>();
        dispatch.emplace(scriptedPlugins(
            {{QStringLiteral("imessage"), ActionExecution{true, QStringLiteral("sent"), {}}}}, calls, gate));
        // The base constructor has already made the view model, so a send must look up the shared
        // dispatch when it runs; one kept from construction would bypass the script.
        installed.emplace(&*dispatch);
        CatchupDraftPayload split = localDraft(QStringLiteral("+1"));
        ChatViewModel::setCatchupDraftParts(split,
                                            {QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")});
        vm().setMessages({draftMessage(QStringLiteral("p"), split)});
    }

    PluginCallLog calls;
    Completion<bool> gate;
    std::optional<PluginDispatch> dispatch;
    // Declared last so that the override is lifted before the dispatch it points to is destroyed.
    std::optional<SharedInstance<PluginDispatch>::ScopedOverride> installed;
};

// The dismissal arrives while the first part is still with the plugin. That part can't be called
// back, but after the pause between parts the sender must notice that the draft is gone, stop at
// one call and report false.
TEST_F(ChatCatchupParts, NoFurtherPartGoesOutOnceTheDraftIsDismissed)
{
    std::optional<bool> sent;
    auto running = keepResult(vm().sendCatchupDraft(QStringLiteral("p")), sent);
    ASSERT_TRUE(processEventsUntil([&] { return calls->size() == 1; }));
    EXPECT_TRUE(waitForTask(vm().dismissCatchupDraft(QStringLiteral("p"))));
    // Taken before the gate opens as a baseline, since other sleeps may already be pending. A
    // higher count afterwards means the sender has reached its pause; advancing the clock before
    // that would not wake it.
    const int sleeping = harness.clock.clock.pendingSleeps();
    gate.complete(true);
    ASSERT_TRUE(processEventsUntil([&] { return harness.clock.clock.pendingSleeps() > sleeping; }));
    // Has to cover the pause between two parts, or the send would go on sleeping and sent would
    // never get a value.
    harness.clock.clock.advance(std::chrono::milliseconds(400));
    ASSERT_TRUE(processEventsUntil([&] { return sent.has_value(); }));
    EXPECT_FALSE(*sent);
    EXPECT_EQ(calls->size(), 1);
    EXPECT_EQ(uploadsSettled(), 0) << "a local draft never reaches the server";
}

// The rewrite was asked for while all three parts were unsent, so its answer has three parts. By
// the time it arrives "one" is out, and applying it would show "ONE" as sent although the
// recipient got other words.
TEST_F(ChatCatchupParts, AVoiceEditArrivingAfterAPartWentOutIsNotApplied)
{
    // Never handed to the view model: constructing it is enough for the rewrite to reach it, so it
    // must exist before the edit starts.
    FakeCatchupCalls backend;
    backend.gate.emplace();
    backend.rewriteAnswer = CatchupRewrite{
        QStringLiteral("x"), QStringList{QStringLiteral("ONE"), QStringLiteral("TWO"), QStringLiteral("THREE")}};
    std::optional<bool> applied;
    auto running = keepResult(vm().voiceEditCatchupDraft(QStringLiteral("p"), QStringLiteral("shorter")), applied);
    // No event loop is needed here, as a QCoro task runs at once up to its first suspension. The
    // request is therefore recorded before keepResult returns.
    ASSERT_EQ(backend.rewriteCalls.size(), 1);
    vm().updateCatchupDraft(QStringLiteral("p"), [](CatchupDraftPayload &p) { p.sentParts = 1; });
    backend.gate->complete(true);
    ASSERT_TRUE(processEventsUntil([&] { return applied.has_value(); }));
    EXPECT_FALSE(*applied);
    EXPECT_EQ(payloadOf(QStringLiteral("p"))->sendParts().first(), QStringLiteral("one"));
}

// With sentParts at 1 only "two" and "three" are offered for rewriting. The two parts that come
// back are put behind the untouched first one, giving "one", "TWO", "THREE", and the count stays
// 1.
TEST_F(ChatCatchupParts, AVoiceEditKeepsThePartAlreadySent)
{
    FakeCatchupCalls backend;
    backend.rewriteAnswer
        = CatchupRewrite{QStringLiteral("x"), QStringList{QStringLiteral("TWO"), QStringLiteral("THREE")}};
    vm().updateCatchupDraft(QStringLiteral("p"), [](CatchupDraftPayload &p) { p.sentParts = 1; });
    EXPECT_TRUE(waitForTask(vm().voiceEditCatchupDraft(QStringLiteral("p"), QStringLiteral(" shorter \n"))));
    ASSERT_EQ(backend.rewriteCalls.size(), 1);
    // The instruction goes out trimmed: the spaces and the newline typed around it are gone.
    EXPECT_EQ(backend.rewriteCalls[0].instruction, QStringLiteral("shorter"));
    EXPECT_EQ(backend.rewriteCalls[0].drafts, (QStringList{QStringLiteral("two"), QStringLiteral("three")}));
    EXPECT_EQ(payloadOf(QStringLiteral("p"))->draftParts,
              (QStringList{QStringLiteral("one"), QStringLiteral("TWO"), QStringLiteral("THREE")}));
    EXPECT_EQ(payloadOf(QStringLiteral("p"))->sentParts, 1);
}

// The dismissed set is keyed by handle, "+1", not by message id. Going back to pending must take
// the handle out again, not merely change the draft's own state.
TEST_F(ChatCatchupTest, UndoingASkipForgetsTheDismissedThread)
{
    vm().setMessages({draftMessage(QStringLiteral("l"), localDraft(QStringLiteral("+1")))});
    vm().updateCatchupDraft(QStringLiteral("l"),
                            [](CatchupDraftPayload &p) { p.userState = QStringLiteral("skipped"); });
    EXPECT_TRUE(vm().loadIMessageDismissed().contains(QStringLiteral("+1")));
    vm().updateCatchupDraft(QStringLiteral("l"),
                            [](CatchupDraftPayload &p) { p.userState = QStringLiteral("pending"); });
    EXPECT_FALSE(vm().loadIMessageDismissed().contains(QStringLiteral("+1")));
}

// All rows share one handle, so the outcome hangs on state, parts out and age. Sent drafts are
// kept for a while only: one day old stays, eight days old goes. A pending draft with a part out
// is kept as well.
TEST_F(ChatCatchupTest, ClearingKeepsSentDraftsAndDraftsWithPartsOut)
{
    struct Row
    {
        const char *id;
        QString userState;
        std::optional<qint64> sentParts;
        int ageDays;
        bool kept;
    };
    const std::vector<Row> rows{
        {"unsent", QStringLiteral("pending"), std::nullopt, 0, false},
        {"skipped", QStringLiteral("skipped"), std::nullopt, 0, false},
        {"sent", QStringLiteral("sent"), std::nullopt, 1, true},
        {"parts out", QStringLiteral("pending"), 1, 1, true},
        {"sent long ago", QStringLiteral("sent"), std::nullopt, 8, false},
    };
    QList<ChatMessage> messages;
    const QDateTime now = harness.clock.clock.now();
    for (const Row &row : rows) {
        CatchupDraftPayload p = localDraft(QStringLiteral("+1"), row.userState);
        p.sentParts = row.sentParts;
        ChatMessage m = draftMessage(QString::fromLatin1(row.id), p);
        // Ages count back from the harness clock, not the wall clock, so the rows don't change
        // with the day the test is run.
        m.createdAt = now.addDays(-row.ageDays);
        messages.append(m);
    }
    // Pending like the first row, but not local, so clearing must leave it alone.
    CatchupDraftPayload server = draftOn(QStringLiteral("email"));
    messages.append(draftMessage(QStringLiteral("server"), server));
    vm().setMessages(messages);

    vm().clearTransientIMessageDrafts({});

    for (const Row &row : rows)
        EXPECT_EQ(idsShown().contains(QString::fromLatin1(row.id)), row.kept) << row.id;
    EXPECT_TRUE(idsShown().contains(QStringLiteral("server")));
}

TEST_F(ChatCatchupTest, DismissalsAsksTheServerOnlyForServerDrafts)
{
    vm().setMessages({draftMessage(QStringLiteral("local"), localDraft(QStringLiteral("+1"))),
                      draftMessage(QStringLiteral("gone"), draftOn(QStringLiteral("email")))});
    EXPECT_TRUE(waitForTask(vm().dismissCatchupDraft(QStringLiteral("local"))));
    EXPECT_EQ(harness.requestsTo("DELETE", "/chat/sessions/catchup-default/messages/local"), 0);
    // The thread is remembered on the device even though no request was made.
    EXPECT_TRUE(vm().loadIMessageDismissed().contains(QStringLiteral("+1")));

    // The stand-in never had it: 404 counts as already gone, and the log line says so as a Boolean.
    {
        // The capture lasts to the end of this block, so it sees only the lines logged by this one
        // dismissal.
        test::LogCapture logs("com.quillstead.catchup");
        EXPECT_TRUE(waitForTask(vm().dismissCatchupDraft(QStringLiteral("gone"))));
        EXPECT_TRUE(logs.messages().contains(QStringLiteral("dismissCatchupDraft: removed id=gone already_gone=true")))
            << qPrintable(logs.messages().join(u'\n'));
    }
    EXPECT_EQ(harness.requestsTo("DELETE", "/chat/sessions/catchup-default/messages/gone"), 1);
    EXPECT_TRUE(idsShown().isEmpty());

    vm().setMessages({draftMessage(QStringLiteral("kept"), draftOn(QStringLiteral("email")))});
    // Any failure other than a 404 leaves it open whether the server still has the draft, so the
    // dismissal reports false and the draft stays on screen.
    devbackend::scriptChatApiAnswers(harness.backend, {{500, R"({"error":"down"})"}});
    EXPECT_FALSE(waitForTask(vm().dismissCatchupDraft(QStringLiteral("kept"))));
    EXPECT_EQ(idsShown(), QStringList{QStringLiteral("kept")});
}

// The sender's address in the reply target is what gets suppressed. A slack draft and mail without
// a reply target have none, so both give nullopt and make no call; on success the draft also
// leaves the thread.
TEST_F(ChatCatchupTest, LessLikeThisOnlyForMailWithAnAddress)
{
    FakeCatchupCalls backend;
    CatchupDraftPayload mail = draftOn(QStringLiteral("email"));
    mail.inbound = QString(1000, QLatin1Char('x'));
    CatchupReplyTarget target;
    target.emailTo = QStringLiteral("a@b.c");
    mail.replyTarget = target;
    CatchupDraftPayload noAddress = draftOn(QStringLiteral("email"));
    vm().setMessages({draftMessage(QStringLiteral("slack"), draftOn(QStringLiteral("slack"))),
                      draftMessage(QStringLiteral("bare"), noAddress), draftMessage(QStringLiteral("mail"), mail)});

    EXPECT_EQ(waitForTask(vm().showLessCatchupDraft(QStringLiteral("slack"))), std::nullopt);
    EXPECT_EQ(waitForTask(vm().showLessCatchupDraft(QStringLiteral("bare"))), std::nullopt);
    EXPECT_TRUE(backend.suppressionCalls.isEmpty());
    EXPECT_EQ(waitForTask(vm().showLessCatchupDraft(QStringLiteral("mail"))), QStringLiteral("Less from them"));
    EXPECT_EQ(backend.suppressionCalls, QList<QString>{QStringLiteral("a@b.c")});
    EXPECT_FALSE(idsShown().contains(QStringLiteral("mail")));
}

// MARK: - the Messages scan

class ChatCatchupScan : public ChatCatchupTest
{
protected:
    // Turns consent on and writes two conversations. The members below are initialised before this
    // body runs, so dbPath is ready to use.
    ChatCatchupScan()
    {
        harness.env.defaults.store().set(ChatCatchup::consentKey, true);
        MessagesDatabaseFixture db(dbPath);
        const QDateTime now = harness.clock.clock.now();
        const qint64 quick = db.addConversation(QStringLiteral("+15550001"));
        db.addMessage({quick, 0, now.addSecs(-600), QStringLiteral("hi there"), {}, true, {}});
        db.addMessage({quick, 0, now.addSecs(-300), QStringLiteral("are you around?"), {}, false, {}});
        const qint64 deep = db.addConversation(QStringLiteral("+15550002"));
        // Six lines a minute apart, from 3000 to 2700 seconds ago. With the question added below
        // the thread has seven, more than the 4 lines of a first request and fewer than the 12 of
        // a second.
        for (int i = 0; i < 6; ++i)
            db.addMessage({deep, 0, now.addSecs(-3000 + i * 60), QStringLiteral("line %1").arg(i), {}, i % 2 == 0, {}});
        db.addMessage({deep, 0, now.addSecs(-100), QStringLiteral("so what do you think?"), {}, false, {}});
        db.finish();
    }

    // The next three members build on each other in this order: the folder gives the database
    // path, and the path goes into the config.
    TempDir dir;
    QString dbPath = dir.filePath(QStringLiteral("chat.db"));
    ScopedAppConfig config{{{QStringLiteral("CHAT_API_BASE_URL"), harness.backend.baseUrl()},
                            {QStringLiteral("MESSAGES_DATABASE_PATH"), dbPath}}};
};

TEST_F(ChatCatchupScan, OneScanAsksTwiceAtMostPlacesLocalDraftsAndSendsNothing)
{
    FakeCatchupCalls backend;
    IMessageCatchup::DraftResult first;
    // index ties an answer to its candidate's position in the request.
    first.index = 0;
    first.draft = QStringLiteral("Yes, what's up?");
    IMessageCatchup::DraftResult second;
    second.index = 1;
    second.draft = QStringLiteral("Let me think");
    backend.draftAnswers.append(QList<IMessageCatchup::DraftResult>{first, second});
    waitForTask(vm().runIMessageCatchup(true));
    ASSERT_EQ(backend.draftCalls.size(), 1);
    EXPECT_EQ(backend.draftCalls[0].contextLimit, 4);
    const auto drafts = vm().catchupDrafts();
    ASSERT_EQ(drafts.size(), 2);
    for (const auto &[message, payload] : drafts) {
        EXPECT_TRUE(payload.local);
        EXPECT_EQ(payload.channel, QStringLiteral("imessage"));
    }
    EXPECT_EQ(uploadsSettled(), 0);
    EXPECT_EQ(harness.requestsTo("POST", "/v1/send"), 0);

    // The long thread's oldest line sent was relevant: it alone is asked again with 12 lines.
    const QList<IMessageCandidate> sent = backend.draftCalls[0].candidates;
    // The order of the candidates isn't taken for granted, so the long thread is looked up by its
    // handle. The list is a copy, which keeps it usable after the recorded calls are cleared
    // below.
    const qsizetype deep = sent[0].handle == QStringLiteral("+15550002") ? 0 : 1;
    const QList<IMessageContextLine> &lines = sent[deep].contextMessages;
    // A limit of 4 sends the last four lines, so size - 4 is the oldest of them: index 3 of seven.
    // At least five are needed so that an older line exists for the second request to add.
    ASSERT_GE(lines.size(), 5);
    IMessageCatchup::DraftResult relevant = deep == 0 ? first : second;
    relevant.contextRelevant = QStringList{QString::number(*lines[lines.size() - 4].rowId)};
    IMessageCatchup::DraftResult wider;
    // Zero although the long thread may have been second before: the repeated request has a single
    // candidate, and positions count within each request.
    wider.index = 0;
    wider.draft = QStringLiteral("With all that in mind, yes");
    backend.draftCalls.clear();
    // One answer per call, in order: the first marks the line as relevant and so causes the second
    // call, which gets the wider draft.
    backend.draftAnswers
        = {QList<IMessageCatchup::DraftResult>{deep == 0 ? relevant : first, deep == 1 ? relevant : second},
           QList<IMessageCatchup::DraftResult>{wider}};
    // Forced, because the conversations haven't changed since the first scan.
    waitForTask(vm().runIMessageCatchup(true));
    ASSERT_EQ(backend.draftCalls.size(), 2);
    EXPECT_EQ(backend.draftCalls[1].contextLimit, 12);
    ASSERT_EQ(backend.draftCalls[1].candidates.size(), 1);
    EXPECT_EQ(backend.draftCalls[1].candidates[0].handle, QStringLiteral("+15550002"));
    QStringList texts;
    for (const auto &[message, payload] : vm().catchupDrafts())
        texts.append(payload.draft());
    EXPECT_TRUE(texts.contains(QStringLiteral("With all that in mind, yes")));
    EXPECT_EQ(texts.size(), 2) << "the redrafted threads' older drafts are cleared";
}

TEST_F(ChatCatchupScan, AnUnchangedSetIsNotAskedAgainUntilForced)
{
    FakeCatchupCalls backend;
    backend.draftAnswers.append(CatchupCallFailure(422, QStringLiteral("refused")));
    waitForTask(vm().runIMessageCatchup(false));
    ASSERT_EQ(backend.draftCalls.size(), 1);
    // Fifteen minutes pass but the database stays as it was, so the set still has the stored
    // fingerprint. Time alone must not lead to another request; only forcing does.
    harness.clock.clock.advance(std::chrono::seconds(900));
    waitForTask(vm().runIMessageCatchup(false));
    EXPECT_EQ(backend.draftCalls.size(), 1) << "a 422 stores the fingerprint";
    waitForTask(vm().runIMessageCatchup(true));
    EXPECT_EQ(backend.draftCalls.size(), 2);
}

// The checks run in a fixed order and the first to fail picks the status: consent, configuration,
// then the database. In the first row everything is false and consent still wins. When the
// database can't be opened, everConnected tells lost access from never having had it.
TEST_F(ChatCatchupScan, ChecksPickTheBanner)
{
    struct Row
    {
        const char *name;
        bool consent;
        bool configured;
        bool database;
        bool everConnected;
        IMessageCatchupStatus status;
    };
    const std::vector<Row> rows{
        {"consent first", false, false, false, false, IMessageCatchupStatus::consentOff},
        {"not configured", true, false, true, false, IMessageCatchupStatus::notConfigured},
        {"never connected", true, true, false, false, IMessageCatchupStatus::notConnected},
        {"lost access", true, true, false, true, IMessageCatchupStatus::noFullDiskAccess},
    };
    for (const Row &row : rows) {
        FakeCatchupCalls backend;
        backend.configured = row.configured;
        Defaults &defaults = harness.env.defaults.store();
        // Both keys are written for every row, so nothing is left over from the row before.
        defaults.set(ChatCatchup::consentKey, row.consent);
        defaults.set(QStringLiteral("imessage.everConnected"), row.everConnected);
        // Lasts for one row. Where the row has no database, the path names a file that was never
        // created.
        ScopedAppConfig moved{{{QStringLiteral("MESSAGES_DATABASE_PATH"),
                                row.database ? dbPath : dir.filePath(QStringLiteral("missing.db"))}}};
        waitForTask(vm().runIMessageCatchup(true));
        EXPECT_EQ(vm().imessageCatchupStatus(), row.status) << row.name;
        EXPECT_TRUE(backend.draftCalls.isEmpty()) << row.name;
    }
}

} // namespace
