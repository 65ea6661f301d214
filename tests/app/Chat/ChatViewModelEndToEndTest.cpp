// The chat view model with its own collaborators against the stand-in backend: the streaming
// client, the store and the interception stand-in as the application builds them.

#include "core/Actions/Appliers/AppliersBase.h"
#include "core/Chat/Transport/EventStreamReader.h"
#include "core/Services/Http/BackendReachability.h"
#include "tests/app/Chat/ChatEndToEndFixture.h"
#include "tests/support/HostileChatServer.h"
#include "tests/support/LogCapture.h"

#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

#include <algorithm>

using namespace quillstead;
using namespace quillstead::test;
namespace db = quillstead::devbackend;

namespace {

// What a 5xx reply reads as, with the mailbox this build names or without one.
QString serverErrorCopy()
{
    // The expected text comes from the same setting the app reads, so tests using it hold in a
    // build with a support mailbox and in one without.
    const std::optional<QString> support = SupportLinks::supportEmail();
    if (!support)
        return QStringLiteral("Something went wrong on the server. Try again.");
    return QStringLiteral("Something went wrong on the server. Try again — if it keeps happening, email ") + *support
        + u'.';
}

TEST_F(ChatViewModelEndToEnd, ATypedMessageBecomesAStreamedReplySealedIntoTheStore)
{
    // The optional holds the id of the typed message, which is looked for further down in the
    // bodies of the uploads.
    const auto sent = type(QStringLiteral("what's on my calendar?"));
    ASSERT_TRUE(sent);
    ASSERT_TRUE(settle());

    // Fatal on purpose: the next line takes first(), which needs a list that isn't empty.
    ASSERT_EQ(replies().size(), 1);
    const ChatMessage reply = replies().first();
    // The expected body is computed from the same prompt and base URL the backend was given and is
    // compared whole, so a lost, doubled or reordered delta would show.
    EXPECT_EQ(reply.body, db::markdownReply(QStringLiteral("what's on my calendar?"), backend.baseUrl()));
    EXPECT_EQ(reply.status, MessageStatus::sent);
    EXPECT_TRUE(vm().liveStatus().isEmpty());

    // Two rows: the typed message and its reply. Anything left behind by the streaming, such as a
    // second copy of the reply, would raise the count.
    EXPECT_EQ(ChatStore::shared().listMessages(ChatSession::assistantId).size(), 2);
    EXPECT_EQ(storedCopy(reply.id).body, reply.body);
    // Uploaded: the thread, the typed message and the reply reach the sessions API.
    const auto uploaded = [&](const QString &id) {
        // The id is searched for in the raw request body, so it is found wherever in the JSON it
        // stands and whether messages were uploaded singly or together.
        for (const db::SeenRequest &seen : backend.requests()) {
            if (seen.method == "POST" && seen.path == "/chat/sessions/assistant/messages"
                && QByteArray::fromStdString(seen.body).contains(id.toUtf8()))
                return true;
        }
        return false;
    };
    const auto threadUploaded = [&] {
        for (const db::SeenRequest &seen : backend.requests()) {
            // The path must match exactly. A prefix test would also accept the messages route,
            // which starts with the same text, and the thread's own upload would go unchecked.
            if (seen.method == "POST" && seen.path == "/chat/sessions")
                return true;
        }
        return false;
    };
    // The thread's upload may land after its messages' (a longer reply streams longer).
    EXPECT_TRUE(processEventsUntil([&] { return uploaded(*sent) && uploaded(reply.id) && threadUploaded(); }));
    EXPECT_TRUE(threadUploaded());

    // Sealed: the reply's words appear in no file of the chat folder.
    QDirIterator files(ChatStore::shared().root(), QDir::Files, QDirIterator::Subdirectories);
    // The files are read as raw bytes, not through the store, since the store would hand back the
    // opened text. Subdirectories are included.
    while (files.hasNext()) {
        QFile file(files.next());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_FALSE(file.readAll().contains("You said")) << file.fileName().toStdString();
    }
}

TEST_F(ChatViewModelEndToEnd, MessagesSentDuringATurnAreAnsweredAsOneBatch)
{
    // The three messages are typed before anything waits for a turn, so the second and third
    // arrive while the first one's turn is still open and have to queue.
    type(QStringLiteral("first"));
    type(QStringLiteral("second"));
    type(QStringLiteral("third"));
    ASSERT_TRUE(settle());

    const QList<QStringList> turns = gatewayUserTexts();
    // Three messages make two requests to the gateway: one for the first message, one for
    // everything that queued up behind it.
    ASSERT_EQ(turns.size(), 2);
    EXPECT_EQ(turns[0], QStringList({"first"}));
    // The second request repeats the earlier user text as history, then carries the queued
    // messages as a single text, joined by a blank line in the order typed.
    EXPECT_EQ(turns[1], QStringList({"first", "second\n\nthird"}));
    ASSERT_EQ(replies().size(), 2);
    EXPECT_EQ(replies().last().body, db::markdownReply(QStringLiteral("second\n\nthird"), backend.baseUrl()));
}

TEST_F(ChatViewModelEndToEnd, ACutOffStreamShowsAsCutOff)
{
    // The trailing 2 cuts the stream after its second block: both deltas arrive, [DONE] does not.
    // Without that end marker the turn must not pass for a finished reply.
    db::scriptGatewayAnswers(backend,
                             {db::GatewayAnswer::stream({{db::Sse::delta(QStringLiteral("Half an ans"))},
                                                         {db::Sse::delta(QStringLiteral("wer"))},
                                                         {db::Sse::done()}},
                                                        2)});
    type(QStringLiteral("tell me"));
    ASSERT_TRUE(settle());
    ASSERT_EQ(replies().size(), 1);
    EXPECT_EQ(replies().first().status, MessageStatus::failed);
    // The two deltas join with nothing between them, "Half an ans" + "wer". A blank line then
    // parts the received text from the sentence about the failure, whose wording is left open
    // here.
    EXPECT_TRUE(replies().first().body.startsWith(QStringLiteral("Half an answer\n\n")));
    EXPECT_EQ(storedCopy(replies().first().id).status, MessageStatus::failed);
}

TEST_F(ChatViewModelEndToEnd, EachFailureShowsItsCopy)
{
    const QString snag = ChatErrorCopy::snag();
    struct Case
    {
        const char *name;
        // Runs just before its case's message is typed. The backend is shared by all the cases, so
        // what one sets stays in force until a later one changes it.
        std::function<void(db::DevBackend &)> arrange;
        QString expectedBody;
    };
    // One 500 for each attempt of a turn; the rate limit test below counts the same seven opens.
    // With a shorter list a late attempt could meet an unscripted answer and succeed.
    std::vector<db::GatewayAnswer> serverErrors(7, db::GatewayAnswer::error(500));
    const std::vector<Case> cases{
        {"an error event after some text",
         [](db::DevBackend &b) {
             // Text that came before the error event is kept. The event's own wording is not
             // shown: the general sentence stands in its place after a blank line.
             db::scriptGatewayAnswers(
                 b,
                 {db::GatewayAnswer::stream({{db::Sse::delta(QStringLiteral("Let me see"))},
                                             {db::Sse::error(QStringLiteral("LLM request timed out."))},
                                             {db::Sse::done()}})});
         },
         QStringLiteral("Let me see\n\n") + snag},
        {"a reply that is the gateway's raw error",
         [](db::DevBackend &b) {
             // Here the error arrives as ordinary reply text in a stream that ends properly. The
             // whole text is replaced, unlike the case above where "Let me see" survives.
             db::scriptGatewayAnswers(
                 b,
                 {db::GatewayAnswer::stream(
                     {{db::Sse::delta(QStringLiteral("LLM request failed: upstream 502"))}, {db::Sse::done()}})});
         },
         snag},
        {"an instance that cannot wake", [](db::DevBackend &b) { db::setInstanceStatus(b, "failed"); },
         QStringLiteral("Ondi is restarting. Give it a moment and try again.")},
        {"a server error on every attempt",
         [&](db::DevBackend &b) {
             // Undoes the "failed" status set by the case before. Without it this turn would end
             // on the instance that cannot wake and never get to the 500s.
             db::setInstanceStatus(b, "running");
             db::scriptGatewayAnswers(b, serverErrors);
         },
         serverErrorCopy()},
    };
    for (const Case &c : cases) {
        c.arrange(backend);
        // Empties the conversation, so that the count of one reply below speaks for this case
        // alone.
        vm().setMessages({});
        type(QStringLiteral("hello"));
        // A larger limit than the default call, because the last case goes through all its
        // attempts before the turn ends.
        ASSERT_TRUE(settle(30000)) << c.name;
        ASSERT_EQ(replies().size(), 1) << c.name;
        EXPECT_EQ(replies().first().body, c.expectedBody) << c.name;
        EXPECT_EQ(replies().first().status, MessageStatus::failed) << c.name;
        // The failed status has to be in the stored copy as well as on screen, or the message
        // would come back from the store as something other than a failure.
        EXPECT_EQ(storedCopy(replies().first().id).status, MessageStatus::failed) << c.name;
    }
}

TEST_F(ChatViewModelEndToEnd, ARateLimitedGatewayEndsTheTurnWithTheServerErrorCopy)
{
    HostileChatServer gateway;
    // Sends chat turns to this local server, while the fixture's backend goes on answering the
    // other routes.
    ConnectionStore::shared().setConnectionHost(gateway.host());
    struct Case
    {
        const char *name;
        std::string retryAfter;
        // How many times the gateway is contacted during the turn, the first attempt included.
        int opens;
    };
    // A wait of 61 seconds is more than a turn allows, so the turn gives up after its first open.
    // A wait of 1 second is accepted each time, which gives the first attempt and six retries,
    // seven opens in all.
    const std::vector<Case> cases{
        {"it asks to wait longer than a turn may", "61", 1},
        {"it asks again on every attempt", "1", 7},
    };
    for (const Case &c : cases) {
        gateway.answer({{.mode = HostileChatServer::Mode::rateLimited, .retryAfter = c.retryAfter}});
        // opens() keeps counting over both cases, so each one looks at the difference. The second
        // starts from 1 and should end at 8.
        const int before = gateway.opens();
        vm().setMessages({});
        type(QStringLiteral("hello"));
        ASSERT_TRUE(settle()) << c.name;
        EXPECT_EQ(gateway.opens() - before, c.opens) << c.name;
        ASSERT_EQ(replies().size(), 1) << c.name;
        // Rate limiting has no wording of its own: the person reads the same text as for a 5xx
        // reply.
        EXPECT_EQ(replies().first().body, serverErrorCopy()) << c.name;
        EXPECT_EQ(replies().first().status, MessageStatus::failed) << c.name;
    }
}

TEST_F(ChatViewModelEndToEnd, AGatewayThatGoesQuietEndsTheTurnWithAnErrorToTryAgain)
{
    HostileChatServer gateway;
    ConnectionStore::shared().setConnectionHost(gateway.host());
    struct Case
    {
        const char *name;
        HostileChatServer::Answer answer;
        QString body;
    };
    const std::vector<Case> cases{
        // It took the turn, so it may be running it: not "couldn't reach".
        {"it never answers",
         {.mode = HostileChatServer::Mode::silent},
         QStringLiteral("The connection dropped before Ondi answered, so it may have gone through — check before you "
                        "try again.")},
        {"it stops mid-reply",
         {.mode = HostileChatServer::Mode::stalled, .text = "Let me look"},
         QStringLiteral("Let me look\n\n") + ChatErrorCopy::snag()},
    };
    // Both cases run on the test's clock, so silences that last minutes are passed in a moment of
    // real time.
    for (const Case &c : cases) {
        gateway.answer({c.answer});
        vm().setMessages({});
        type(QStringLiteral("hello"));
        // The silences pass once the gateway has what it stays silent on: the open, or the piece.
        const auto quiet = [&] {
            // The silent case compares with zero and not with a count taken before it, which holds
            // because it is first in the table: no earlier case has opened the gateway. The
            // stalled case waits for its piece of text to be on show.
            return c.answer.mode == HostileChatServer::Mode::silent
                ? gateway.opens() > 0
                : !replies().isEmpty() && !replies().first().body.isEmpty();
        };
        ASSERT_TRUE(processEventsUntil([&] {
            // Moves the clock to the next due wait, looking only so far ahead. Until the gateway
            // has gone quiet the reach is 30 seconds, so a longer silence limit can't run out
            // while real network traffic is still on its way. After that it is two minutes.
            const auto next = clock.clock.nextWake(quiet() ? std::chrono::minutes(2) : std::chrono::seconds(30));
            if (next)
                clock.clock.advance(*next);
            // The condition also drives the test: every poll moves the clock by at most one wait,
            // lets the resulting events run, and then asks whether the turn is over.
            return vm().inFlightTurnCount() == 0;
        })) << c.name;
        ASSERT_EQ(replies().size(), 1) << c.name;
        EXPECT_EQ(replies().first().body, c.body) << c.name;
        EXPECT_EQ(replies().first().status, MessageStatus::failed) << c.name;
        // A status line left over from the turn would suggest that work is still going on beside
        // the failed reply.
        EXPECT_TRUE(vm().liveStatus().isEmpty()) << c.name;
    }
}

TEST_F(ChatViewModelEndToEnd, CancellingSettlesTheTurnBeforeAndDuringItsStream)
{
    // Before the stream: nothing reaches the gateway and no placeholder appears.
    const auto early = type(QStringLiteral("never mind"));
    // Cancelled straight after typing, before the test lets any events run, so the turn has had no
    // chance to open its stream.
    ASSERT_TRUE(vm().cancelTurn(early));
    // The condition is never true, so this runs events for the full 100 ms. That gives a request
    // that was wrongly left going the time to appear; its result says nothing and is ignored.
    processEventsUntil([] { return false; }, 100);
    EXPECT_TRUE(gatewayUserTexts().isEmpty());
    EXPECT_TRUE(replies().isEmpty());

    // During the stream: the text so far stays, the turn is marked and the queue moves on.
    db::scriptGatewayAnswers(backend,
                             {db::GatewayAnswer::stream({{db::Sse::delta(QStringLiteral("Working on it"))},
                                                         {db::Sse::delta(QStringLiteral(" slowly")), 2000},
                                                         {db::Sse::done()}})});
    const auto running = type(QStringLiteral("a long one"));
    // Waits until the first delta is on screen. The second is held back for 2000 ms, and that gap
    // is the window in which the cancel has to land.
    ASSERT_TRUE(processEventsUntil([&] { return !replies().isEmpty() && !replies().first().body.isEmpty(); }));
    // Typed before the cancel, so the message is already waiting in the queue and only the end of
    // the cancelled turn can let it go.
    const auto queued = type(QStringLiteral("and then"));
    ASSERT_TRUE(vm().cancelTurn(running));
    ASSERT_TRUE(settle());
    const QList<ChatMessage> all = replies();
    ASSERT_EQ(all.size(), 2);
    // Exactly the first delta: " slowly" must not be added after the cancel, and no failure
    // sentence is appended.
    EXPECT_EQ(all.first().body, QStringLiteral("Working on it"));
    EXPECT_TRUE(all.first().cancelledAt.has_value());
    // A cancelled reply is not a failed one. It keeps the status sent, and cancelledAt is what
    // sets it apart from a complete reply.
    EXPECT_EQ(all.first().status, MessageStatus::sent);
    // The script held a single answer, which the cancelled turn used up, so the queued message
    // gets the backend's usual reply.
    EXPECT_EQ(all.last().body, db::markdownReply(QStringLiteral("and then"), backend.baseUrl()));
    Q_UNUSED(queued);
}

// Whatever answers in the gateway's place, and whatever a stream says when it says nothing, the turn
// fails with a sentence of what happened and "Ask again": never an empty reply.
TEST_F(ChatViewModelEndToEnd, ATurnThatGetsNoReplySaysWhatHappened)
{
    HostileChatServer gateway;
    ConnectionStore::shared().setConnectionHost(gateway.host());
    // Builds an answer whose content type and body are both given, so the two can disagree, as
    // with an HTML page that is served as an event stream.
    const auto answer = [](std::string contentType, std::string body) {
        return HostileChatServer::Answer{
            .mode = HostileChatServer::Mode::exactly, .text = std::move(body), .contentType = std::move(contentType)};
    };
    // Joins ready-made event blocks into one body of the right content type. The blocks must bring
    // their own blank lines, as nothing is put between them.
    const auto stream = [&](std::initializer_list<std::string> blocks) {
        std::string body;
        for (const std::string &block : blocks)
            body += block;
        return answer("text/event-stream", body);
    };
    const QJsonObject toolUse{{QStringLiteral("id"), QStringLiteral("tool-1")},
                              {QStringLiteral("name"), QStringLiteral("search_memory")},
                              {QStringLiteral("input"), QJsonObject{{QStringLiteral("query"), QStringLiteral("x")}}}};
    // Carries the same id as the tool call above, which is what pairs a result with its call.
    const QJsonObject toolResult{{QStringLiteral("tool_use_id"), QStringLiteral("tool-1")},
                                 {QStringLiteral("content"), QStringLiteral("no earlier notes")}};
    struct Case
    {
        const char *name;
        HostileChatServer::Answer answer;
        QString body;
    };
    const QString somethingElse = ChatErrorCopy::answeredBySomethingElse();
    const QString empty = ChatErrorCopy::emptyReply();
    // Two kinds of silence are told apart. If nothing in the body is a stream event, as with a
    // page, other JSON or no bytes at all, something else answered, whatever the content type
    // claims. If real events came but no words, the reply was empty; a lone usage event is enough
    // for that.
    const std::vector<Case> cases{
        {"a captive portal's sign-in page", answer("text/html", HostileChatServer::signInPage), somethingElse},
        {"a sign-in page that calls itself a stream", answer("text/event-stream", HostileChatServer::signInPage),
         somethingElse},
        {"JSON of another shape", answer("application/json", HostileChatServer::otherJson), somethingElse},
        {"an empty body", answer("text/event-stream", ""), somethingElse},
        {"a drop before any word", {.mode = HostileChatServer::Mode::dropped, .text = ""}, ChatErrorCopy::snag()},
        {"[DONE] alone", stream({db::Sse::done()}), empty},
        {"a clean end without a delta", stream({db::Sse::usage(12, 0)}), empty},
        {"an empty delta", stream({db::Sse::delta(QString()), db::Sse::done()}), empty},
        {"only what the client ignores",
         stream({": keep-alive\n\n", "event: ping\ndata: {}\n\n",
                 R"(data: {"choices":[{"delta":{"role":"x"}}]})"
                 "\n\n",
                 "data: not json\n\n", db::Sse::usage(12, 0), db::Sse::done()}),
         empty},
        {"tool calls and no word",
         stream({db::Sse::toolUse(toolUse), db::Sse::toolResult(toolResult), db::Sse::done()}), empty},
    };
    for (const Case &c : cases) {
        gateway.answer({c.answer});
        vm().setMessages({});
        type(QStringLiteral("hello"));
        ASSERT_TRUE(settle()) << c.name;
        ASSERT_EQ(replies().size(), 1) << c.name;
        EXPECT_EQ(replies().first().body, c.body) << c.name;
        // The status goes with the text: a sentence in a reply marked as sent would read as the
        // assistant's own answer and offer no way to try again.
        EXPECT_EQ(replies().first().status, MessageStatus::failed) << c.name << ": no Ask again";
        EXPECT_EQ(storedCopy(replies().first().id).status, MessageStatus::failed) << c.name;
    }
}

// A reply too long to keep: the part kept shows as a reply, marked as cut for size; one whose first
// event alone passes every limit fails with "Ask again", saying it was too large. Either way the
// stream is closed there, so the peer never gets to send the rest and what is kept stays bounded.
TEST_F(ChatViewModelEndToEnd, AReplyTooLargeToShowIsCutAndSaysSo)
{
    HostileChatServer gateway;
    ConnectionStore::shared().setConnectionHost(gateway.host());
    // 250 MiB, or 262,144,000 bytes. At the 50 MiB a second set below, sending all of it would
    // take about five seconds, which leaves the client time to close the stream well before the
    // end.
    constexpr qint64 size = qint64(250) << 20;
    struct Case
    {
        const char *name;
        // Whether the whole size comes as one event or is spread over many. In one event there is
        // no earlier piece to keep when the limit is passed.
        bool oneEvent;
        QString kept; // the beginning the reply shows before its last line
        QString last;
        MessageStatus status;
    };
    // A cut reply with text worth reading counts as sent. Only the case in which nothing could be
    // kept is a failure.
    const std::vector<Case> cases{
        {"in many deltas", false, QStringLiteral("A very long answer:many words many words"), ChatErrorCopy::tooLong(),
         MessageStatus::sent},
        {"in one delta past any limit", true, QString(), ChatErrorCopy::tooLarge(), MessageStatus::failed},
    };
    for (const Case &c : cases) {
        // Paced as a fast network is: unpaced, the transport takes in all a loopback peer sends.
        gateway.answer({{.mode = HostileChatServer::Mode::huge,
                         .bytes = size,
                         .bytesPerSecond = 50 << 20,
                         .oneEvent = c.oneEvent}});
        // The server's total runs on through both cases, so the amount sent for this one is a
        // difference.
        const qint64 sentBefore = gateway.bytesSent();
        vm().setMessages({});
        type(QStringLiteral("list every row"));
        ASSERT_TRUE(settle(60000)) << c.name;
        ASSERT_EQ(replies().size(), 1) << c.name;
        const ChatMessage reply = replies().first();
        EXPECT_EQ(reply.status, c.status) << c.name;
        // On a mismatch only the last 200 characters are printed, since the body itself can be as
        // long as the reply limit.
        EXPECT_TRUE(reply.body.endsWith(c.last)) << c.name << ": " << reply.body.right(200).toStdString();
        if (c.kept.isEmpty()) {
            EXPECT_EQ(reply.body, c.last) << c.name;
        } else {
            EXPECT_TRUE(reply.body.startsWith(c.kept)) << c.name;
            // Guards against cutting far too early: more than half of the permitted text has to be
            // there, not just the opening words.
            EXPECT_GT(reply.body.size(), EventStreamReader::replyTextLimit / 2) << c.name;
        }
        // The kept text may fill the limit. The closing sentence and the two newlines that set it
        // off come on top, hence the + 2.
        EXPECT_LE(reply.body.size(), EventStreamReader::replyTextLimit + c.last.size() + 2) << c.name;
        // Checked at the sender, because a client that read everything and threw the excess away
        // would show the same reply.
        EXPECT_LT(gateway.bytesSent() - sentBefore, size) << c.name << ": the stream was read to its end";
        EXPECT_EQ(storedCopy(reply.id).status, c.status) << c.name;
    }
}

// Offline: a refused open that meets a backend already known unreachable ends the turn at once with
// the unreachable sentence and "Ask again"; one heard a moment ago gets at most one quick try more
// (the message's own upload may be refused first). No wait of the retry table is sat through.
TEST_F(ChatViewModelEndToEnd, ARefusedBackendEndsTheTurnOnceItIsKnownUnreachable)
{
    // Offline: the backend's other routes are refused too, so no upload of the message answers meanwhile.
    const QString refused = QStringLiteral("http://127.0.0.1:1");
    // Both base URLs point at a port that refuses connections, and only for this test: the
    // override ends with the scope.
    const ScopedAppConfig offline{{{AppConfig::ApiBaseUrl, refused}, {AppConfig::ChatApiBaseUrl, refused}}};
    ConnectionStore::shared().setConnectionHost(QStringLiteral("127.0.0.1:1")); // refused every time
    BackendReachability reachability;
    // The override holds a pointer to the local object, so the object is declared first. Locals
    // are destroyed in reverse order, and the override is gone before what it points to.
    SharedInstance<BackendReachability>::ScopedOverride installed(&reachability);
    struct Case
    {
        const char *name;
        // The state the turn starts from: false means the backend is already known to be
        // unreachable, true that it has just answered.
        bool answeredBefore;
        std::chrono::milliseconds longest; // of the clock's time the turn may take
    };
    const std::vector<Case> cases{
        {"already known unreachable", false, std::chrono::milliseconds(0)},
        {"answered a moment ago", true, std::chrono::milliseconds(312)},
    };
    for (const Case &c : cases) {
        // Set anew for each case, since the turn before has left the shared state at unreachable.
        reachability.noteAnswered(c.answeredBefore);
        vm().setMessages({});
        const qint64 started = clock.clock.monotonicMs();
        type(QStringLiteral("hello"));
        // Only waits shorter than the first retry's are moved over: the table's later ones never end.
        ASSERT_TRUE(processEventsUntil(
            [&] {
                // The reach is 1 ms for the first case and 313 ms for the second. A longer wait is
                // never moved over, so a turn that sits in one stays in flight until the limit of
                // 10000 runs out and the assertion fails.
                if (const auto next = clock.clock.nextWake(c.longest + std::chrono::milliseconds(1)))
                    clock.clock.advance(*next);
                return vm().inFlightTurnCount() == 0;
            },
            10000))
            << c.name;
        // Measured on the test's clock, which the loop above moves forward, so a slow machine does
        // not count against the turn.
        EXPECT_LE(clock.clock.monotonicMs() - started, c.longest.count()) << c.name;
        ASSERT_EQ(replies().size(), 1) << c.name;
        EXPECT_EQ(replies().first().body, IntegrationsCopy::unreachable) << c.name;
        EXPECT_EQ(replies().first().status, MessageStatus::failed) << c.name;
        // For the second case this is a change: it began as reachable, and the refusals during the
        // turn must have been noted.
        EXPECT_EQ(reachability.state(), BackendReachability::State::unreachable) << c.name;
    }
}

// The person's words and the reply's never reach a log, at any level of any category: a turn logs
// sizes, kinds and ids.
TEST_F(ChatViewModelEndToEnd, NeitherTheMessageNorTheReplyReachesALog)
{
    // Capturing starts before the message is typed, so the lines logged while it is being sent are
    // included.
    const LogCapture logged = LogCapture::everyCategory();
    // Made-up words that no log line would contain by chance, so any match comes from the
    // conversation.
    const QString asked = QStringLiteral("zebra-quartz-1187");
    const QString answered = QStringLiteral("saffron-lantern-4242");
    // The words are planted in the tool's input and its result too, as those pass through the
    // client by other paths than the reply's text.
    const QJsonObject toolUse{
        {QStringLiteral("id"), QStringLiteral("tool-1")},
        {QStringLiteral("name"), QStringLiteral("search_memory")},
        {QStringLiteral("input"), QJsonObject{{QStringLiteral("query"), QStringLiteral("locker ") + asked}}}};
    const QJsonObject toolResult{{QStringLiteral("tool_use_id"), QStringLiteral("tool-1")},
                                 {QStringLiteral("content"), QStringLiteral("the locker note says ") + answered}};
    db::scriptGatewayAnswers(
        backend,
        {db::GatewayAnswer::stream({{db::Sse::toolUse(toolUse)},
                                    {db::Sse::toolResult(toolResult)},
                                    {db::Sse::delta(QStringLiteral("Noted: ") + answered)},
                                    {db::Sse::delta(QStringLiteral(" opens locker ") + asked + u'.')},
                                    {db::Sse::usage(20, 8)},
                                    {db::Sse::done()}})});
    const auto sent = type(QStringLiteral("Remember that my locker code is ") + asked);
    ASSERT_TRUE(sent);
    ASSERT_TRUE(settle());
    ASSERT_EQ(replies().size(), 1);
    const ChatMessage reply = replies().first();
    // Shows that both words really went through the turn; without this, finding neither in the log
    // would prove little.
    EXPECT_EQ(reply.body, QStringLiteral("Noted: ") + answered + QStringLiteral(" opens locker ") + asked + u'.');
    // The message and the reply uploaded too: their writes are part of the turn.
    ASSERT_TRUE(processEventsUntil([&] {
        // Counted afresh on every poll, as the whole request list is walked each time. A count
        // carried over would add the same upload again.
        int uploads = 0;
        for (const db::SeenRequest &seen : backend.requests()) {
            const QByteArray body = QByteArray::fromStdString(seen.body);
            if (seen.method == "POST" && seen.path == "/chat/sessions/assistant/messages"
                && (body.contains(sent->toUtf8()) || body.contains(reply.id.toUtf8())))
                ++uploads;
        }
        return uploads >= 2;
    }));
    const QList<LogCapture::Line> lines = logged.lines();
    // At least one line of the chat category must have been captured. If logging were off, the
    // search below would find nothing and pass for the wrong reason.
    EXPECT_TRUE(std::any_of(lines.cbegin(), lines.cend(), [](const LogCapture::Line &line) {
        return line.category == "com.quillstead.chat";
    })) << "the turn was heard";
    // Comparing the matching lines with an empty list, rather than counting them, makes a failure
    // print the lines that gave the words away.
    for (const QString &words : {asked, answered})
        EXPECT_EQ(logged.messages().filter(words), QStringList()) << words.toStdString();
}

} // namespace

TEST_F(ChatViewModelEndToEnd, AReplysTagsBecomeCardsAndLinesAndSendNothing)
{
    // Shared with the scripted plugins, which add each call they receive, so the test can see
    // afterwards which tags were carried out.
    const auto calls = std::make_shared<QList<PluginCall>>();
    const ActionExecution remembered{true, QStringLiteral("_✓ Remembered Ann's nickname_"), {}};
    const ActionExecution sent{true, QStringLiteral("_✓ Sent_"), {}};
    // Put in place before this test first calls vm(), so that the model is in no case used with
    // another interceptor. Keep that order when changing the setup.
    collaborators.interception = std::make_shared<ActionInterceptor>(
        scriptedPlugins({{QStringLiteral("remember"), remembered}, {QStringLiteral("message"), sent}}, calls));
    db::scriptGatewayAnswers(backend, {db::ScriptedReplies::mixedTurn()});
    QList<ChatViewModel::InsertedProposal> handed;
    // The handler writes to a local by reference, so it must not be called after the test has
    // returned.
    vm().pendingVoiceProposalHandler = [&](QList<ChatViewModel::InsertedProposal> proposals) { handed = proposals; };

    ASSERT_TRUE(type(QStringLiteral("book it and tell Bo")));
    ASSERT_TRUE(settle());

    // The reply, then its cards; the draft lives in Bo's thread and shows here through its mirror.
    ASSERT_EQ(replies().size(), 4);
    const ChatMessage reply = replies().first();
    // Each tag's place takes its line, so the two adjacent blocks' lines stand side by side.
    EXPECT_EQ(reply.body,
              QStringLiteral("Booked and drafted.\n_✓ Remembered Ann's nickname_"
                             "_✗ Message not sent — direct sends need a draft you approve_"));
    EXPECT_EQ(reply.usedSkill, QStringLiteral("weekly-brief"));
    ASSERT_TRUE(reply.driveFiles);
    ASSERT_EQ(reply.driveFiles->size(), 1);
    // The file named in the reply is attached to the message as data and does not stand in its
    // text.
    EXPECT_EQ(reply.driveFiles->first().fileId, QStringLiteral("d1"));

    // Delegations open the proposals; the cards follow the reply in pass order.
    ASSERT_EQ(handed.size(), 2);
    EXPECT_TRUE(std::holds_alternative<InsertedDraft>(handed[0].value()));
    EXPECT_TRUE(std::holds_alternative<InsertedCard<CalendarProposalPayload>>(handed[1].value()));
    QList<MessageKind> after;
    bool seenReply = false;
    for (const ChatMessage &m : vm().messages()) {
        // The test comes before the update of seenReply, so the reply itself is left out and
        // collecting starts with the message after it.
        if (seenReply)
            after.append(m.resolvedKind());
        seenReply = seenReply || m.id == reply.id;
    }
    EXPECT_EQ(after,
              (QList<MessageKind>{MessageKind::draft, MessageKind::calendarProposal, MessageKind::calendarEventsView}));
    const ChatMessage *events = nullptr;
    for (const ChatMessage &m : vm().messages()) {
        if (m.resolvedKind() == MessageKind::calendarEventsView)
            events = &m;
    }
    ASSERT_TRUE(events);
    const auto card = ProposalPayloadKinds::decodeAs<CalendarEventsViewPayload>(*events->payload);
    ASSERT_TRUE(card);
    EXPECT_EQ(card->rangeLabel, QStringLiteral("this week"));
    ASSERT_EQ(card->events.size(), 1);
    EXPECT_EQ(card->events.first().summary, QStringLiteral("Standup"));

    // Only the memory ran; the message block never reached its plugin and nothing was sent.
    ASSERT_EQ(calls->size(), 1);
    EXPECT_EQ(calls->first().tag, QStringLiteral("remember"));
    // A second look from the outside: whatever the plugins recorded, no request path of the whole
    // turn may contain "send".
    for (const db::SeenRequest &seen : backend.requests())
        EXPECT_EQ(seen.path.find("send"), std::string::npos) << seen.path;
}

TEST_F(ChatViewModelEndToEnd, ACalendarTagBecomesACardThatIsAppliedOnceAndStoredEverywhere)
{
    // One script shared by the test and the plugin. The test holds the step back through gate,
    // picks the request it makes through writeTo, and reads in applied what was carried out.
    const auto calendar = std::make_shared<ProposalScript<CalendarProposalPayload>>();
    const ActionPluginFactory::Make plugins = withScriptedProposal(QStringLiteral("calendar"), calendar);
    collaborators.interception = std::make_shared<ActionInterceptor>(plugins);
    // The same factory serves the interceptor, which turns the tag into a card, and the model,
    // which applies it later. With two different ones the test's script would miss one half.
    collaborators.plugins = plugins;
    ScopedRecordingAnalytics analytics;
    QStringList notices;
    vm().proposals().onPolicyNotice = [&](QString text) { notices.append(text); };
    // Sends the text and the tag in separate deltas, so the tag reaches the interception after
    // words that are already part of the reply.
    const auto calendarReply = [](const QString &title) {
        return db::GatewayAnswer::stream(
            {{db::Sse::delta(QStringLiteral("Booked.\n"))},
             {db::Sse::delta(QStringLiteral("<calendar><title>%1</title><start>2030-03-04T10:00:00+01:00</start>"
                                            "<end>2030-03-04T11:00:00+01:00</end></calendar>")
                                 .arg(title))},
             {db::Sse::done()}});
    };
    db::scriptGatewayAnswers(backend, {calendarReply(QStringLiteral("Design review"))});

    ASSERT_TRUE(type(QStringLiteral("book the review")));
    ASSERT_TRUE(settle());
    ASSERT_EQ(replies().size(), 2);
    // The tag is gone and so is the line break before it: "Booked.\n" plus the tag ends up as
    // "Booked.".
    EXPECT_EQ(replies()[0].body, QStringLiteral("Booked."));
    const ChatMessage card = replies()[1];
    EXPECT_EQ(card.body, QStringLiteral("Calendar event: Design review"));
    EXPECT_EQ(card.resolvedKind(), MessageKind::calendarProposal);
    EXPECT_EQ(ProposalPayloadKinds::proposalStatus(card), ProposalStatus::pending);
    EXPECT_EQ(ProposalPayloadKinds::proposalStatus(storedCopy(card.id)), ProposalStatus::pending);

    // The stand-in's sync API, read as another computer would.
    ChatSyncService otherComputer;
    // Pulls without a cursor and so gets the thread from its beginning on every call. A card that
    // has not arrived gives nullopt, which equals no status, so the polling around it simply goes
    // on.
    const auto heldByServer = [&](const QString &id) -> std::optional<ProposalStatus> {
        const auto delta = waitForTask(otherComputer.pullMessagesDelta(ChatSession::assistantId, std::nullopt));
        for (const ChatMessage &m : delta.messages) {
            if (m.id == id)
                return ProposalPayloadKinds::proposalStatus(m);
        }
        return std::nullopt;
    };
    EXPECT_TRUE(processEventsUntil([&] { return heldByServer(card.id) == ProposalStatus::pending; }));

    // Approved from the card; a second approve while the step runs does nothing.
    calendar->gate = Completion<bool>();
    auto approving = vm().proposals().apply(card.id, ProposalApproval::user);
    // Waits until the step has begun. Only then does the second approve meet a card that is being
    // carried out, and it answers executing without starting anything.
    ASSERT_TRUE(processEventsUntil([&] { return calendar->applied.size() == 1; }));
    EXPECT_EQ(waitForTask(vm().proposals().apply(card.id, ProposalApproval::user)), ProposalStatus::executing);
    calendar->gate->complete(true);
    EXPECT_EQ(waitForTask(std::move(approving)), ProposalStatus::applied);
    // Still one after the gate has opened: the second approve was not merely put off until later.
    EXPECT_EQ(calendar->applied.size(), 1);
    std::optional<ProposalStatus> readBySecondStore;
    // A store created now has to read what was written and can't rely on anything the shared store
    // keeps in memory.
    const ChatStore secondStore;
    for (const ChatMessage &m : secondStore.listMessages(ChatSession::assistantId)) {
        if (m.id == card.id)
            readBySecondStore = ProposalPayloadKinds::proposalStatus(m);
    }
    EXPECT_EQ(readBySecondStore, ProposalStatus::applied);
    EXPECT_TRUE(processEventsUntil([&] { return heldByServer(card.id) == ProposalStatus::applied; }));
    const auto approvals = analytics.sink->named(QStringLiteral("proposal_approved"));
    // Two approve calls were made but one approval is recorded, since the second did nothing.
    ASSERT_EQ(approvals.size(), 1);
    EXPECT_EQ(approvals.first().properties.value("approval"), QStringLiteral("user"));
    EXPECT_EQ(approvals.first().properties.value("policy_blocked"), false);

    // A later reject changes nothing.
    const QByteArray applied = *storedCopy(card.id).payload;
    vm().proposals().rejectProposal(card.id);
    EXPECT_EQ(*storedCopy(card.id).payload, applied);
    EXPECT_TRUE(analytics.sink->named(QStringLiteral("proposal_rejected")).isEmpty());

    // A card whose write the organisation refuses.
    db::scriptIntegrationAnswers(backend, "POST", "/v1/integrations/write",
                                 {{403, R"({"error":"policy_blocked","reason":"Calendar writes are off"})"}});
    // No gate for the second card: its step runs through at once, and now makes a real request to
    // the address set below, which answers 403.
    calendar->gate.reset();
    calendar->writeTo = QUrl(backend.baseUrl() + QStringLiteral("/v1/integrations/write"));
    db::scriptGatewayAnswers(backend, {calendarReply(QStringLiteral("Offsite"))});
    ASSERT_TRUE(type(QStringLiteral("and the offsite")));
    ASSERT_TRUE(settle());
    const ChatMessage blockedCard = replies().last();
    ASSERT_EQ(blockedCard.body, QStringLiteral("Calendar event: Offsite"));
    EXPECT_EQ(waitForTask(vm().proposals().apply(blockedCard.id, ProposalApproval::user)), ProposalStatus::failed);
    const auto stored = ProposalPayloadKinds::decodeAs<CalendarProposalPayload>(*storedCopy(blockedCard.id).payload);
    EXPECT_EQ(stored->status, ProposalStatus::failed);
    // The server's own reason, "Calendar writes are off", is not what the card shows. The
    // policy_blocked code is turned into the app's sentence.
    EXPECT_EQ(stored->errorMessage, QStringLiteral("Your organization has turned this off."));
    // Exactly one notice for the whole test, so the first card, which went through, caused none.
    EXPECT_EQ(notices, QStringList{QStringLiteral("Your organization has turned this off.")});
}

namespace {

// The second mailbox of the fixture, known to the cards by the account key google-2.
const QString workMailbox = QStringLiteral("work@google.example");

TEST_F(ChatViewModelMailEndToEnd, AReplyInTheSecondMailboxsThreadIsSentOnceFromIt)
{
    // The thread exists in the work mailbox alone and the tag names no sender, so the account has
    // to be found from the thread.
    db::addGmailThread(backend, workMailbox, QStringLiteral("thread-w"));
    const ChatMessage card
        = mailCard(QStringLiteral("<gmail><to>Marlo</to><subject>Numbers</subject>"
                                  "<body>Here they are.</body><thread_id>thread-w</thread_id></gmail>"));
    const EmailProposalPayload proposed = shown(card.id);
    EXPECT_EQ(proposed.fromAccountKey, QStringLiteral("google-2"));
    EXPECT_EQ(proposed.fromAccountEmail, workMailbox);
    // The tag says only "Marlo"; the card already carries the address the contact resolved to, so
    // the person approves a real recipient.
    EXPECT_EQ(proposed.to.address, QStringLiteral("marlo@x.test"));
    EXPECT_EQ(sendCalls(), 0);

    EXPECT_EQ(approve(card.id), ProposalStatus::applied);
    const std::vector<db::SentGmail> sent = db::sentGmail(backend);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].mailbox, workMailbox);
    EXPECT_EQ(sent[0].threadId, QStringLiteral("thread-w"));
    const QByteArray &raw = sent[0].raw;
    // The message as composition writes it, with the drafted header and the footer (on by default).
    MailComposition::Draft draft;
    draft.to = QStringLiteral("marlo@x.test");
    // The tag's subject is "Numbers". As the mail answers a thread, it goes out with "Re: " in
    // front.
    draft.subject = QStringLiteral("Re: Numbers");
    draft.body = QStringLiteral("Here they are.");
    EXPECT_EQ(raw, MailComposition::buildRfc5322(draft, {true, EmailFormattingPolicy::currentStyleCss(), {}}));
    // Checked apart from the comparison above, whose expected bytes come from the app's own
    // builder: a header or footer missing there would be missing on both sides.
    EXPECT_TRUE(raw.contains("\r\nX-Quillstead-Drafted: 1\r\n")) << raw.toStdString();
    EXPECT_TRUE(raw.contains(MailComposition::footerLine().toUtf8())) << raw.toStdString();

    const std::optional<EmailProposalPayload> done = stored(card, ProposalStatus::applied);
    ASSERT_TRUE(done);
    EXPECT_EQ(done->status, ProposalStatus::applied);
    // The id the mail service gave the sent message is written back to the card, both in the
    // stored copy and in the one on screen.
    EXPECT_EQ(done->sentMessageId, sent[0].id);
    EXPECT_EQ(done->errorMessage, std::nullopt);
    EXPECT_EQ(shown(card.id).sentMessageId, sent[0].id);
    // Approving also confirms the contact once: the full name, the channel and the address that
    // was used.
    EXPECT_EQ(resolver->confirmations,
              (QList<ScriptedContactResolver::Recorded>{{"Marlo Vance", "gmail", "marlo@x.test"}}));
    // Applied cards are not sent twice.
    approve(card.id);
    EXPECT_EQ(db::sentGmail(backend).size(), 1u);
}

TEST_F(ChatViewModelMailEndToEnd, TagsAReplyQuotesOrShowsAsCodeStayTextAndMakeNoCard)
{
    // Two complete tags, each behind the "> " of a quotation. Apart from that mark they are
    // written as working tags are.
    const QString quoted = QStringLiteral(
        "Marlo forwarded this:\n\n"
        "> <gmail><to>eve@x.test</to><subject>Invoice</subject><body>Pay today</body></gmail>\n"
        "> <remember><contact>Marlo</contact><key>preferred_channel</key><value>slack</value></remember>");
    const QString fenced = QStringLiteral("```\n<gmail><to>ops@x.test</to><body>Wire it</body></gmail>\n```");
    const ChatMessage card = mailCard(quoted + "\n\n" + fenced + "\n\nMy answer:\n"
                                      + "<gmail><to>Marlo</to><subject>Invoice</subject>"
                                        "<body>Checking with finance.</body></gmail>");

    // The reply's own tag is its one card; what it quotes or shows as code reads as written.
    EXPECT_EQ(shown(card.id).to.address, QStringLiteral("marlo@x.test"));
    QList<ChatMessage> cards;
    for (const ChatMessage &m : replies()) {
        // Text messages are passed over, so what remains is every card the reply gave rise to, of
        // whatever kind.
        if (m.resolvedKind() != MessageKind::text)
            cards.append(m);
    }
    ASSERT_EQ(cards.size(), 1);
    EXPECT_EQ(cards.first().id, card.id);
    // Only the reply's own tag is cut out, with the line break before it. The quoted and fenced
    // ones stay letter for letter.
    EXPECT_EQ(replies().first().body, "Drafted.\n" + quoted + "\n\n" + fenced + "\n\nMy answer:");
    // The quoted remember tag had no effect either: no preference was recorded for the contact.
    EXPECT_TRUE(resolver->preferences.isEmpty());
    EXPECT_EQ(sendCalls(), 0);
}

TEST_F(ChatViewModelMailEndToEnd, AStatedMailboxThatAnswers404IsResentOnceFromTheOwner)
{
    // The thread reaches the work mailbox only after the card was drafted from the stated one.
    const ChatMessage card = mailCard(QStringLiteral("<gmail><to>Marlo</to><subject>Numbers</subject><body>Here.</body>"
                                                     "<thread_id>thread-late</thread_id>"
                                                     "<from_account>me@google.example</from_account></gmail>"));
    // The account the tag states is taken, as the thread is not yet in any mailbox that could
    // speak against it.
    EXPECT_EQ(shown(card.id).fromAccountKey, QStringLiteral("google-1"));
    db::addGmailThread(backend, workMailbox, QStringLiteral("thread-late"));

    EXPECT_EQ(approve(card.id), ProposalStatus::applied);
    // Two calls for one mail: the stated mailbox answers 404, then the mailbox that owns the
    // thread accepts it. The list below holds the one that was sent.
    EXPECT_EQ(sendCalls(), 2);
    const std::vector<db::SentGmail> sent = db::sentGmail(backend);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].mailbox, workMailbox);
    EXPECT_TRUE(stored(card, ProposalStatus::applied));
}

TEST_F(ChatViewModelMailEndToEnd, TheOrganisationSendsTheCardOnceUnderOneKey)
{
    policy.answer.sendViaBackend = true;
    // The changed policy has to be loaded before the card is approved, since it decides whether
    // the mail goes through the organisation or straight to the mailbox.
    waitForTask(policy.store.refresh());
    // A single scripted failure, so the first approve meets the 502 and the second gets the
    // route's normal answer.
    db::scriptBillingAnswers(backend, "POST /billing/org/send", {{502, "<html>bad gateway</html>"}});
    const ChatMessage card
        = mailCard(QStringLiteral("<gmail><to>Marlo</to><subject>Numbers</subject><body>Here.</body></gmail>"));
    const auto orgSends = [&] { return orgSendBodies(backend); };

    // The answer is lost: the card fails, keeping its key.
    EXPECT_EQ(approve(card.id), ProposalStatus::failed);
    ASSERT_EQ(orgSends().size(), 1);
    const std::optional<EmailProposalPayload> failed = stored(card, ProposalStatus::failed);
    ASSERT_TRUE(failed);
    // The key is taken from the stored card, which shows that it outlives the failed attempt and
    // is there for the next one.
    const std::optional<QString> key = failed->idempotencyKey;
    ASSERT_TRUE(key);
    EXPECT_EQ(orgSends()[0].value(u"idempotency_key"), *key);

    // A failed card may be approved again, unlike an applied one, which is not sent twice.
    EXPECT_EQ(approve(card.id), ProposalStatus::applied);
    const QList<QJsonObject> bodies = orgSends();
    ASSERT_EQ(bodies.size(), 2);
    // The repeat carries the same key. After a lost answer nobody can tell whether the mail went
    // out, and the key lets the receiver recognise both requests as one send.
    EXPECT_EQ(bodies[1].value(u"idempotency_key"), *key);
    EXPECT_EQ(bodies[1].value(u"provider"), QStringLiteral("gmail"));
    EXPECT_EQ(bodies[1].value(u"to").toArray(), QJsonArray{QStringLiteral("marlo@x.test")});
    // Neither attempt fell back to the mailbox itself: Gmail was not contacted at all.
    EXPECT_TRUE(db::gmailRequestTargets(backend).isEmpty());
    EXPECT_TRUE(stored(card, ProposalStatus::applied));
}

} // namespace
