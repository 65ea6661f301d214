/*
 * Runs streamed chat turns against scripted servers and checks the request sent, the events
 * returned, the retries of the open, the wake of a sleeping instance, cancellation and a stream
 * dropped unread. Most tests queue the server's answers, run a turn through the fixture, and then
 * compare events, pauses, request counts and log lines. The last queued answer is served again to
 * later requests, so one queued error can fail a whole row of attempts. Two tests need no server,
 * because they call the request builders directly.
 */
#include "core/Chat/Transport/ChatSystemPrompts.h"
#include "tests/core/Chat/Transport/ChatStreamingClientFixture.h"
#include "tests/support/RawHttpPeer.h"

#include <QJsonArray>

#include <atomic>
#include <thread>

using namespace quillstead;
using namespace quillstead::test;
using namespace std::chrono_literals;
using StreamError = ChatStreamingClient::StreamError;

namespace {

TEST_F(ChatStreamingClientTest, StreamsATurnWithTheGatewayHeadersAndBody)
{
    // The prompt is static state that outlives the test. It is emptied again before the first
    // assertion that could leave the test early, since the message list test below expects an
    // empty prompt.
    ChatSystemPrompts::setActionTagPrompt(QStringLiteral("TAGS"));
    // The reply text is split around two tool events, and the usage record shares a chunk with the
    // second half. This shows that events are told apart by their blank lines and not by how
    // chunks arrive.
    server.enqueue("POST", "/v1/chat/completions",
                   ScriptedResponse::eventStream(
                       {{delta("Hel"), 0ms},
                        {"event: tool_use\ndata: {\"name\":\"search\"}\n\n", 5ms},
                        {"event: tool_result\ndata: {\"ok\":true}\n\n", 0ms},
                        {delta("lo") + "data: {\"usage\":{\"prompt_tokens\":7,\"completion_tokens\":2}}\n\n", 5ms},
                        {"data: [DONE]\n\n", 0ms}}));
    // The id in the third argument does not show up in the body; the attachment list checked below
    // holds just f1, which comes from the message itself.
    const Turn turn = run(client().stream(QStringLiteral("sess/1"),
                                          {message(MessageRole::user, QStringLiteral("hi"), {QStringLiteral("f1")})},
                                          {QStringLiteral("ignored")}, {QStringLiteral("projects: none")}));
    ChatSystemPrompts::setActionTagPrompt(QString());

    ASSERT_EQ(turn.error, nullptr);
    // The usage record yields no event of its own. Its counts surface in the closing event.
    EXPECT_EQ(turn.kinds(),
              (std::vector<Event::Kind>{Event::Kind::delta, Event::Kind::toolUse, Event::Kind::toolResult,
                                        Event::Kind::delta, Event::Kind::done}));
    // The closing event carries the joined text, "Hel" and "lo", besides the token counts 7 and 2.
    EXPECT_EQ(turn.events.back(), Event::done(QStringLiteral("Hello"), 7, 2));
    EXPECT_EQ(turn.events[1].block.value(QStringLiteral("name")).toString(), QStringLiteral("search"));

    const auto seen = server.requests().at(0);
    EXPECT_EQ(seen.header("Authorization"), "Bearer access-1");
    EXPECT_EQ(seen.header("Content-Type"), "application/json");
    EXPECT_EQ(seen.header("Accept"), "text/event-stream");
    EXPECT_EQ(seen.header("x-openclaw-model"), "anthropic/claude-sonnet-4-6");
    EXPECT_EQ(seen.header("x-openclaw-session-key"), "sess/1");
    EXPECT_EQ(seen.header("X-Ondi-Client"), "");
    const QJsonObject body = QJsonDocument::fromJson(QByteArray::fromStdString(seen.body)).object();
    EXPECT_EQ(body.value(QStringLiteral("model")).toString(), QStringLiteral("openclaw"));
    EXPECT_TRUE(body.value(QStringLiteral("stream")).toBool());
    EXPECT_TRUE(
        body.value(QStringLiteral("stream_options")).toObject().value(QStringLiteral("include_usage")).toBool());
    EXPECT_EQ(body.value(QStringLiteral("max_completion_tokens")).toInt(), 32000);
    EXPECT_EQ(body.value(QStringLiteral("attachment_ids")).toArray(), QJsonArray{QStringLiteral("f1")});
    const QJsonArray messages = body.value(QStringLiteral("messages")).toArray();
    // The order is the action tag prompt, the clock message, the extra context, then the history.
    // The size is asserted first because the lines below index into the array.
    ASSERT_EQ(messages.size(), 4);
    EXPECT_EQ(messages[0].toObject().value(QStringLiteral("content")).toString(), QStringLiteral("TAGS"));
    EXPECT_TRUE(messages[1]
                    .toObject()
                    .value(QStringLiteral("content"))
                    .toString()
                    .startsWith(QStringLiteral("Current wall clock: ")));
    EXPECT_EQ(messages[2].toObject().value(QStringLiteral("content")).toString(), QStringLiteral("projects: none"));
    // Comparing the whole object proves that neither the message id nor a note about f1 slips in:
    // the newest user message keeps its bare text, and its attachment travels in the top-level
    // list.
    EXPECT_EQ(messages[3].toObject(),
              (QJsonObject{{QStringLiteral("role"), QStringLiteral("user")},
                           {QStringLiteral("content"), QStringLiteral("hi")}}));
    // "access-1" has eight characters, and the log gives that length in place of the token.
    EXPECT_TRUE(log.messages().contains(QStringLiteral("stream: got token len=8")));
    EXPECT_FALSE(log.messages().join(u'\n').contains(QStringLiteral("access-1"))); // the token is never logged
}

TEST(ChatStreamingRequest, MessageListAndAttachmentIds)
{
    const QString time = QStringLiteral("T");
    // Flattens the messages to "role:content" strings, so that order, role and text are compared
    // in one step.
    auto contents = [](const QJsonObject &body) {
        QStringList out;
        for (const QJsonValue &m : body.value(QStringLiteral("messages")).toArray())
            out << m.toObject().value(QStringLiteral("role")).toString() + u':'
                    + m.toObject().value(QStringLiteral("content")).toString();
        return out;
    };
    const QStringList ab{QStringLiteral("a"), QStringLiteral("b")};

    // With no history there are still three system messages. The empty prompt keeps its place in
    // front, so the clock message is at index 1 either way.
    const QJsonObject empty = ChatStreamingClient::requestBody({}, {QStringLiteral("x")}, time);
    EXPECT_EQ(contents(empty),
              (QStringList{QStringLiteral("system:"), QStringLiteral("system:T"), QStringLiteral("system:x")}));
    EXPECT_FALSE(empty.contains(QStringLiteral("attachment_ids")));

    // The last message with the user role is "last", so c alone goes into the top-level list and
    // its text stays bare. Earlier user messages name their attachments in the text, or consist of
    // that note when the body is empty. Ids on assistant messages are dropped. An external message
    // is sent under the user role with a prefix, but although it comes later it does not count as
    // the newest user message.
    const QJsonObject mixed = ChatStreamingClient::requestBody(
        {message(MessageRole::user, QStringLiteral("see these"), ab), message(MessageRole::user, QString(), ab),
         message(MessageRole::assistant, QStringLiteral("ok"), ab),
         message(MessageRole::user, QStringLiteral("last"), {QStringLiteral("c")}),
         message(MessageRole::external, QStringLiteral("from bob"), ab),
         message(MessageRole::assistant, QStringLiteral("newest"))},
        {}, time);
    // Skips the prompt and the clock message, which the empty case above has covered.
    EXPECT_EQ(contents(mixed).mid(2),
              (QStringList{QStringLiteral("user:see these\n\n[attachment context: a, b]"),
                           QStringLiteral("user:[user shared attachment(s): a, b]"), QStringLiteral("assistant:ok"),
                           QStringLiteral("user:last"),
                           QStringLiteral("user:[external reply] from bob\n\n[attachment context: a, b]"),
                           QStringLiteral("assistant:newest")}));
    EXPECT_EQ(mixed.value(QStringLiteral("attachment_ids")).toArray(), QJsonArray{QStringLiteral("c")});

    // An external message with an empty body keeps its prefix and its attachment note, and does
    // not turn into the "user shared" form. With no real user message the top-level list is left
    // out, not sent empty.
    const QJsonObject noUser
        = ChatStreamingClient::requestBody({message(MessageRole::external, QString(), ab)}, {}, time);
    EXPECT_EQ(contents(noUser).last(), QStringLiteral("user:[external reply] \n\n[attachment context: a, b]"));
    EXPECT_FALSE(noUser.contains(QStringLiteral("attachment_ids")));
}

TEST(ChatStreamingRequest, CurrentTimeMessage)
{
    // The 250 ms must not appear in the printed instant. That instant stays in UTC, while the date
    // in words follows the zone: 07:19 UTC is 08:19 in Berlin, the same day.
    const QDateTime now(QDate(2026, 12, 15), QTime(7, 19, 11, 250), Qt::UTC);
    const QString text = ChatStreamingClient::buildCurrentTimeSystemMessage(
        now, QTimeZone("Europe/Berlin"), QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(text,
              QStringLiteral("Current wall clock: Tuesday, December 15, 2026 (2026-12-15T07:19:11Z, timezone "
                             "Europe/Berlin).\nUse this — not your training cutoff — for any date math, calendar "
                             "lookups, cron schedules, or reminder timing. When the user says \"today\", "
                             "\"tomorrow\", \"this week\", \"next Friday\", etc., interpret those relative to the "
                             "date above in their local timezone."));
    // The local date is the zone's: late evening in Los Angeles is still the day before.
    const QString la = ChatStreamingClient::buildCurrentTimeSystemMessage(
        QDateTime(QDate(2026, 12, 15), QTime(3, 0), Qt::UTC), QTimeZone("America/Los_Angeles"),
        QLocale(QLocale::English));
    // 03:00 UTC less eight hours is 19:00 on Monday the 14th, yet the instant in brackets still
    // says the 15th.
    EXPECT_TRUE(la.startsWith(QStringLiteral(
        "Current wall clock: Monday, December 14, 2026 (2026-12-15T03:00:00Z, timezone America/Los_Angeles)")));
}

// The host is first absent, then present but unusable because of its space, and both count as
// having no assistant. It is repaired before the token is removed, so the last error can come from
// the token alone.
TEST_F(ChatStreamingClientTest, RefusesBeforeSendingWithoutHostTokenOrUrl)
{
    ConnectionStore::shared().setConnectionHost(std::nullopt);
    Turn turn = run();
    ASSERT_NE(turn.errorAs<StreamError>(), nullptr);
    EXPECT_EQ(turn.errorAs<StreamError>()->kind(), StreamError::Kind::noAssistant);
    EXPECT_TRUE(log.messages().contains(QStringLiteral("noAssistant — ConnectionStore.connectionHost is nil")));

    ConnectionStore::shared().setConnectionHost(QStringLiteral("bad host"));
    turn = run();
    EXPECT_EQ(turn.errorAs<StreamError>()->kind(), StreamError::Kind::noAssistant);

    ConnectionStore::shared().setConnectionHost(host(server));
    tokens.accessToken.reset();
    turn = run();
    EXPECT_EQ(turn.errorAs<StreamError>()->kind(), StreamError::Kind::notSignedIn);
    EXPECT_TRUE(turn.events.empty());
    // This count covers the three runs together: none of them got as far as the server.
    EXPECT_EQ(opens(), 0);
    EXPECT_EQ(tokens.idTokenCalls, 0);
}

TEST_F(ChatStreamingClientTest, ServerErrorsRetryOnTheDelayTableWithJitter)
{
    // Queued once, this answer meets all seven opens.
    server.enqueue("POST", "/v1/chat/completions", ScriptedResponse::json(500, R"({"error":"boom"})"));
    const Turn turn = run();
    ASSERT_NE(turn.errorAs<StreamError>(), nullptr);
    EXPECT_EQ(turn.errorAs<StreamError>()->kind(), StreamError::Kind::badResponse);
    EXPECT_EQ(turn.errorAs<StreamError>()->status(), 500);
    // One first open and one after each of six pauses. A 500 earns no free repeat, unlike the 502
    // and 503 in the next tests.
    EXPECT_EQ(opens(), 7);
    // Each pause is the table entry plus the largest jitter this source gives (a quarter, rounded down).
    EXPECT_EQ(pauses(), (std::vector<std::chrono::milliseconds>{312ms, 1250ms, 3125ms, 6250ms, 12500ms, 18750ms}));
}

// Real jitter is random, so the pauses are checked against ranges: the first must lie between 250
// and 312 ms.
TEST_F(ChatStreamingClientTest, SystemJitterStaysWithinAQuarterOfEachDelay)
{
    server.enqueue("POST", "/v1/chat/completions", ScriptedResponse::json(502, "{}"));
    const Turn turn = run(client(StreamOpenRetryPolicy::systemJitter()).stream(QStringLiteral("s"), {}, {}, {}));
    EXPECT_EQ(turn.errorAs<StreamError>()->status(), 502);
    const std::vector<qint64> table{250, 1000, 2500, 5000, 10000, 15000};
    // The 502 first earns a wake probe and a repeat of attempt 0 without a pause.
    ASSERT_EQ(pauses().size(), table.size());
    for (size_t i = 0; i < table.size(); ++i) {
        EXPECT_GE(pauses()[i].count(), table[i]) << i;
        EXPECT_LE(pauses()[i].count(), table[i] + table[i] / 4) << i;
    }
    // The seven opens of the delay table plus the repeat that took no pause.
    EXPECT_EQ(opens(), 8);
}

// The first 503 leads to a probe and an immediate second open. That one also gets a 503, which now
// costs the first pause of the table, and the third open succeeds.
TEST_F(ChatStreamingClientTest, GatewayErrorProbesTheWakeThenRetries)
{
    server.enqueue("POST", "/v1/chat/completions", ScriptedResponse::json(503, "{}"));
    server.enqueue("POST", "/v1/chat/completions", ScriptedResponse::json(503, "{}"));
    server.enqueue("POST", "/v1/chat/completions",
                   ScriptedResponse::eventStream({{delta("ok") + "data: [DONE]\n\n", 0ms}}));
    server.enqueue("GET", "/instance/me", ScriptedResponse::json(200, R"({"customerId":"c","status":"running"})"));
    const Turn turn = run();
    ASSERT_EQ(turn.error, nullptr);
    EXPECT_EQ(turn.events.back(), Event::done(QStringLiteral("ok"), 0, 0));
    EXPECT_EQ(opens(), 3);
    // The second 503 does not probe again; the free repeat is granted once in this turn.
    EXPECT_EQ(server.count("GET", "/instance/me"), 1);
    EXPECT_EQ(pauses(), std::vector<std::chrono::milliseconds>{312ms}); // the repeat of attempt 0 does not pause
    EXPECT_TRUE(log.messages().contains(QStringLiteral("stream: 503 on open — probing wake before retrying")));
}

// The second open gets the same 401, and that ends the turn although the delay table has more
// entries.
TEST_F(ChatStreamingClientTest, A401IsRetriedOnceWithTheSameToken)
{
    server.enqueue("POST", "/v1/chat/completions", ScriptedResponse::json(401, "{}"));
    const Turn turn = run();
    EXPECT_EQ(turn.errorAs<StreamError>()->status(), 401);
    EXPECT_EQ(opens(), 2);
    EXPECT_EQ(pauses(), std::vector<std::chrono::milliseconds>{312ms});
    for (const auto &request : server.requests())
        EXPECT_EQ(request.header("Authorization"), "Bearer access-1");
    // The token is fetched once for the turn and reused by the second open. A 401 neither forces a
    // refresh nor marks the session as expired.
    EXPECT_EQ(tokens.accessTokenCalls, 1);
    EXPECT_EQ(tokens.forcedRefreshes, 0);
    EXPECT_EQ(tokens.sessionExpiredMarks, 0);
}

TEST_F(ChatStreamingClientTest, A404FailsAtOnceAndLogsTheHeadOfItsBody)
{
    ScriptedResponse missing;
    missing.status = 404;
    missing.contentType = "text/plain";
    // Six blocks of 100 letters, "a" to "f", make a body of 600 characters, longer than what the
    // log keeps.
    for (int i = 0; i < 6; ++i)
        missing.chunks.push_back({std::string(100, static_cast<char>('a' + i)), 0ms});
    server.enqueue("POST", "/v1/chat/completions", missing);
    const Turn turn = run();
    EXPECT_EQ(turn.errorAs<StreamError>()->status(), 404);
    EXPECT_EQ(opens(), 1);
    const QStringList lines = log.messages().filter(QStringLiteral("stream: badResponse 404 body="));
    ASSERT_EQ(lines.size(), 1);
    // The body is cut at 500 characters, so the logged text ends with the block of "e" and the "f"
    // block is missing.
    EXPECT_EQ(lines.first().size(), QStringLiteral("stream: badResponse 404 body=").size() + 500);
    EXPECT_TRUE(lines.first().endsWith(QString(100, u'e')));
}

// One starting state of the reachability record and the pauses a turn with refused opens takes
// from there.
struct RefusedCase
{
    const char *name;
    std::optional<bool> answeredBefore; // what the backend's latest request met; none: nothing yet
    bool answerDuringThePause;          // another request is answered while the turn waits to retry
    std::vector<std::chrono::milliseconds> pauses;
};

void PrintTo(const RefusedCase &c, std::ostream *os)
{
    *os << c.name;
}

class RefusedBackendTest : public ChatStreamingClientTest, public ::testing::WithParamInterface<RefusedCase>
{
};

// A refusal ends the turn when the record already says unreachable; otherwise it sets that state
// and the turn pauses. So a known unreachable backend gives no pause, and an answered or unknown
// one gives one. In the last case the answer during the first pause clears the state, so the
// second refusal pauses again, for 1000 + 250 ms, and the third ends the turn.
INSTANTIATE_TEST_SUITE_P(Cases, RefusedBackendTest,
                         ::testing::Values(RefusedCase{"alreadyKnownUnreachable", false, false, {}},
                                           RefusedCase{"answeredAMomentAgo", true, false, {312ms}},
                                           RefusedCase{"nothingHeardYet", std::nullopt, false, {312ms}},
                                           RefusedCase{"answeredAgainMeanwhile", true, true, {312ms, 1250ms}}),
                         [](const ::testing::TestParamInfo<RefusedCase> &info) {
                             // GoogleTest accepts only letters, digits and underscores here, so
                             // the case names hold no spaces.
                             return std::string(info.param.name);
                         });

// A refused open that meets a backend already known unreachable ends the turn there: nothing has
// answered since the last refusal, so the table's minute of retries would only keep "Working…" up.
TEST_P(RefusedBackendTest, ARefusedOpenEndsTheTurnOnceTheBackendIsKnownUnreachable)
{
    // Without a value nothing is noted, which leaves the record as it was built.
    if (GetParam().answeredBefore)
        reachability.noteAnswered(*GetParam().answeredBefore);
    ConnectionStore::shared().setConnectionHost(QStringLiteral("127.0.0.1:1")); // refused every time
    // Reading starts without finishing, so that the test can step in while the turn waits.
    const Reading reading = read(client().stream(QStringLiteral("s1"), {}, {}, {}));
    if (GetParam().answerDuringThePause) {
        // This loop does not advance the clock, so the turn stays in its first pause while the
        // answer is noted. The check on done stops the wait early if the turn has ended instead of
        // pausing.
        ASSERT_TRUE(processEventsUntil([&] { return pausing() || *reading.done; }));
        reachability.noteAnswered(true);
    }
    const Turn turn = finish(reading);
    ASSERT_NE(turn.errorAs<StreamError>(), nullptr);
    EXPECT_EQ(turn.errorAs<StreamError>()->kind(), StreamError::Kind::network);
    EXPECT_EQ(turn.errorAs<StreamError>()->networkError(), QNetworkReply::ConnectionRefusedError);
    EXPECT_EQ(pauses(), GetParam().pauses);
    EXPECT_EQ(reachability.state(), BackendReachability::State::unreachable);
}

TEST_F(ChatStreamingClientTest, TransportErrorsRetryOnlyWhenRetryable)
{
    // Qt's network access has no handler for this scheme, so the request fails locally with an
    // unknown protocol. With no retry there is no pause, and the random jitter cannot affect the
    // result.
    const Turn turn = run(ChatStreamingClient(InstanceClient(server.url().toString()),
                                              ChatStreamingClient::Options{QStringLiteral("gopher"),
                                                                           StreamOpenRetryPolicy::systemJitter()})
                              .stream(QStringLiteral("s"), {}, {}, {}));
    EXPECT_EQ(turn.errorAs<StreamError>()->networkError(), QNetworkReply::ProtocolUnknownError);
    EXPECT_TRUE(pauses().empty()); // fatal at once

    // The remaining codes go straight to the classifier, with no turn run. It judges the code
    // alone; the next test shows a code it calls retryable that still ends a turn.
    for (const auto code :
         {QNetworkReply::TimeoutError, QNetworkReply::RemoteHostClosedError, QNetworkReply::HostNotFoundError,
          QNetworkReply::TemporaryNetworkFailureError, QNetworkReply::SslHandshakeFailedError,
          QNetworkReply::ProxyTimeoutError, QNetworkReply::UnknownNetworkError})
        EXPECT_TRUE(ChatStreamingClient::isRetryableNetworkError(code)) << code;
    for (const auto code : {QNetworkReply::ContentAccessDenied, QNetworkReply::ProtocolUnknownError,
                            QNetworkReply::OperationCanceledError, QNetworkReply::ProxyAuthenticationRequiredError})
        EXPECT_FALSE(ChatStreamingClient::isRetryableNetworkError(code)) << code;
}

// The gateway read the whole turn and closed before a byte of answer: it may be running the turn,
// so the turn ends with that said, and goes once (a refused connection above still goes again).
TEST_F(ChatStreamingClientTest, ATurnWhoseAnswerWasLostIsNotSentAgain)
{
    RawHttpPeer gateway;
    // The second answer is a trap: if the client sent the turn again, it would end without an
    // error and the assertions below would fail.
    gateway.answer({RawHttpPeer::closeAtOnce(), RawHttpPeer::whole("HTTP/1.1 200 OK\r\n\r\ndata: [DONE]\n\n")});
    ConnectionStore::shared().setConnectionHost(QStringLiteral("127.0.0.1:%1").arg(gateway.serverPort()));
    const Turn turn = run();
    ASSERT_NE(turn.errorAs<StreamError>(), nullptr);
    EXPECT_EQ(turn.errorAs<StreamError>()->kind(), StreamError::Kind::network);
    // The closed connection has a retryable network code, so it is this failure kind that tells a
    // lost answer from a connection that was refused.
    EXPECT_EQ(turn.errorAs<StreamError>()->failureKind(), FailureKind::answerLost);
    EXPECT_EQ(turn.errorAs<StreamError>()->networkError(), QNetworkReply::RemoteHostClosedError);
    ASSERT_EQ(gateway.requests().size(), 1u);
    EXPECT_EQ(gateway.requests().front().target, "/v1/chat/completions");
    EXPECT_TRUE(pauses().empty());
}

// The opens go to the first server, then to the moved one, then back to the first, each change of
// host being made during a pause.
TEST_F(ChatStreamingClientTest, AnOpenFollowsTheStoredHostAndFallsBackToTheCapturedOne)
{
    LoopbackServer moved;
    server.enqueue("POST", "/v1/chat/completions", ScriptedResponse::json(500, "{}"));
    moved.enqueue("POST", "/v1/chat/completions", ScriptedResponse::json(500, "{}"));
    server.enqueue("POST", "/v1/chat/completions", ScriptedResponse::eventStream({{"data: [DONE]\n\n", 0ms}}));

    // The client is a temporary that is gone after this statement, so the stream has to run on
    // without it.
    auto stream = client().stream(QStringLiteral("s"), {}, {}, {});
    ASSERT_TRUE(processEventsUntil([&] { return pausing(); }));
    ConnectionStore::shared().setConnectionHost(host(moved));
    // One second is more than the 312 ms pause, so the second open becomes due.
    clock.clock.advance(1s);
    // Both conditions are needed: a pause alone does not show that the moved server was reached,
    // and its count alone does not show that its 500 has been handled.
    ASSERT_TRUE(processEventsUntil([&] { return pausing() && moved.count("POST", "/v1/chat/completions") == 1; }))
        << log.messages().join(u'\n').toStdString();
    ConnectionStore::shared().setConnectionHost(QString()); // emptied: back to the captured host
    const Turn turn = run(std::move(stream));
    EXPECT_EQ(turn.error, nullptr);
    EXPECT_EQ(opens(), 2);
    // One line for the move to the other host and one for the way back.
    EXPECT_EQ(log.messages().filter(QStringLiteral("stream: host changed mid-open")).size(), 2);
}

TEST_F(ChatStreamingClientTest, WakesASleepingInstanceBeforeTheFirstOpen)
{
    ConnectionStore::shared().setLastKnownInstanceStatus(QStringLiteral("asleep"));
    // The instance itself, apart from the fixture's server, which answers just the status probes
    // in this test.
    LoopbackServer box;
    box.enqueue("POST", "/v1/chat/completions",
                ScriptedResponse::eventStream({{delta("up") + "data: [DONE]\n\n", 0ms}}));
    const std::string hostJson = "\"connectionHost\":\"" + host(box).toStdString() + "\"";
    // Three probes in order: asleep, waking, running. The last two name the box as the host to
    // connect to.
    server.enqueue("GET", "/instance/me", ScriptedResponse::json(200, R"({"customerId":"c","status":"asleep"})"));
    server.enqueue("GET", "/instance/me",
                   ScriptedResponse::json(200, R"({"customerId":"c","status":"waking",)" + hostJson + "}"));
    server.enqueue("GET", "/instance/me",
                   ScriptedResponse::json(200, R"({"customerId":"c","status":"running",)" + hostJson + "}"));

    const Turn turn = run();
    ASSERT_EQ(turn.error, nullptr);
    EXPECT_EQ(turn.kinds(), (std::vector<Event::Kind>{Event::Kind::waking, Event::Kind::delta, Event::Kind::done}));
    // Three probes have two waits of 4000 ms between them, which gives the 8000 ms in the log. The
    // retry table adds nothing, since the first open succeeds.
    EXPECT_EQ(pauses(), (std::vector<std::chrono::milliseconds>{4000ms, 4000ms}));
    // The host from the probe has replaced the stored one, and this is why the open reaches the
    // box and the fixture's server sees none.
    EXPECT_EQ(ConnectionStore::shared().connectionHost(), host(box));
    EXPECT_EQ(box.count("POST", "/v1/chat/completions"), 1);
    EXPECT_EQ(opens(), 0);
    // No open arrived on this server, so its requests are the probes, and each must carry the wake
    // parameter.
    for (const auto &probe : server.requests())
        EXPECT_EQ(probe.params.find("wake")->second, "1");
    EXPECT_EQ(log.messages().filter(QStringLiteral("wake: box asleep — waking + polling")).size(), 1);
    EXPECT_TRUE(log.messages().contains(QStringLiteral("wake: running after 8000ms")));
}

TEST_F(ChatStreamingClientTest, AProbeThatFindsItRunningSendsNoWakingAndAStuckWakeGivesUp)
{
    // An unknown status is enough to cause a probe. As it reports a running instance at once, the
    // turn sends no waking event and logs no wake time.
    ConnectionStore::shared().setLastKnownInstanceStatus(std::nullopt);
    server.enqueue("GET", "/instance/me",
                   ScriptedResponse::json(200,
                                          R"({"customerId":"c","status":"running","connectionHost":")"
                                              + host(server).toStdString() + "\"}"));
    server.enqueue("POST", "/v1/chat/completions", ScriptedResponse::eventStream({{"data: [DONE]\n\n", 0ms}}));
    Turn turn = run();
    EXPECT_EQ(turn.kinds(), std::vector<Event::Kind>{Event::Kind::done});
    EXPECT_TRUE(log.messages().filter(QStringLiteral("wake: running after")).isEmpty());
    EXPECT_EQ(server.count("GET", "/instance/me"), 1);

    // This server answers the probes alone. Its reply names no host, so the open still goes to the
    // fixture's server, where the queued "[DONE]" is served a second time.
    LoopbackServer stuck;
    ChatStreamingClient waiting(
        InstanceClient(stuck.url().toString()),
        ChatStreamingClient::Options{QStringLiteral("http"), StreamOpenRetryPolicy::systemJitter()});
    stuck.enqueue("GET", "/instance/me", ScriptedResponse::json(200, R"({"customerId":"c","status":"waking"})"));
    ConnectionStore::shared().setLastKnownInstanceStatus(QStringLiteral("waking"));
    // The recorded pauses add up over the test, so the second turn is measured as a difference.
    const size_t before = pauses().size();
    turn = run(waiting.stream(QStringLiteral("s"), {}, {}, {}));
    EXPECT_EQ(turn.kinds(), (std::vector<Event::Kind>{Event::Kind::waking, Event::Kind::done}));
    // One probe at the start and one after each of 30 waits: 120 s / 4 s + 1 = 31.
    EXPECT_EQ(stuck.count("GET", "/instance/me"), 31); // every 4 s until 120 s have passed
    EXPECT_EQ(pauses().size() - before, 30u);
    EXPECT_EQ(log.messages()
                  .filter(QStringLiteral("wake: giving up (status=waking elapsed=120000ms) — opening anyway"))
                  .size(),
              1);
}

TEST_F(ChatStreamingClientTest, AFailedProbeStillOpens)
{
    ConnectionStore::shared().setLastKnownInstanceStatus(QStringLiteral("asleep"));
    server.enqueue("GET", "/instance/me", ScriptedResponse::json(500, "down"));
    server.enqueue("POST", "/v1/chat/completions", ScriptedResponse::eventStream({{"data: [DONE]\n\n", 0ms}}));
    const Turn turn = run();
    // The stored status says asleep, but no waking event is sent: the failed probe did not confirm
    // it.
    EXPECT_EQ(turn.kinds(), std::vector<Event::Kind>{Event::Kind::done});
    EXPECT_TRUE(log.messages().contains(QStringLiteral("wake: probe failed — proceeding to open")));
}

TEST_F(ChatStreamingClientTest, AStreamCutAfterTheHeadIsNeverACompleteReply)
{
    // The connection is cut after two chunks, so the third text must not turn up in the reply.
    server.enqueue(
        "POST", "/v1/chat/completions",
        ScriptedResponse::eventStream({{delta("par"), 0ms}, {delta("tial"), 5ms}, {delta("never"), 5ms}}, 2));
    server.enqueue("POST", "/v1/chat/completions", ScriptedResponse::eventStream({{delta("all"), 0ms}}));
    // Built as a plain response so that its length is announced, then relabelled as an event
    // stream.
    ScriptedResponse sized = ScriptedResponse::json(200, delta("sized"));
    sized.contentType = "text/event-stream";
    server.enqueue("POST", "/v1/chat/completions", sized);

    // The three runs take the queued replies in order, so their sequence must match the queue
    // above.
    Turn turn = run();
    ASSERT_EQ(turn.error, nullptr);
    // A cut after the head is no error: the text so far is kept, and the last argument marks the
    // reply as cut off.
    EXPECT_EQ(turn.events.back(), Event::done(QStringLiteral("partial"), 0, 0, true));

    // Without "[DONE]" even a chunked body that ends normally cannot prove it is whole.
    turn = run();
    EXPECT_EQ(turn.events.back(), Event::done(QStringLiteral("all"), 0, 0, true));

    // A body whose length was announced and met is complete without "[DONE]".
    turn = run();
    EXPECT_EQ(turn.events.back(), Event::done(QStringLiteral("sized"), 0, 0, false));
}

TEST_F(ChatStreamingClientTest, CancellingDuringAPauseEndsTheTurn)
{
    server.enqueue("POST", "/v1/chat/completions", ScriptedResponse::json(500, "{}"));
    CancellationSource cancel;
    auto stream = client().stream(QStringLiteral("s"), {}, {}, {}, cancel.token());
    // The clock stands still here, so the cancel is sure to meet the turn in its pause.
    ASSERT_TRUE(processEventsUntil([&] { return pausing(); }));
    cancel.cancel();
    const Turn turn = run(std::move(stream));
    EXPECT_NE(turn.errorAs<OperationCancelled>(), nullptr);
    // Finishing the turn moves the clock over waiting pauses, so a pause that outlived the cancel
    // would show up as a second open.
    EXPECT_EQ(opens(), 1);
}

TEST_F(ChatStreamingClientTest, DroppingTheStreamClosesTheConnectionOfItsReply)
{
    // A reply that would go on for seconds; the peer notes when the client stops taking it.
    const auto written = std::make_shared<std::atomic<int>>(0);
    // The handler runs on a server thread and may outlive this test's locals, so it shares
    // ownership of both flags, and they are atomic because two threads use them.
    const auto closed = std::make_shared<std::atomic<bool>>(false);
    constexpr int replyChunks = 500;
    server.handle("POST", "/v1/chat/completions",
                  [written, closed](const httplib::Request &, httplib::Response &response) {
                      response.set_chunked_content_provider("text/event-stream",
                                                            [written, closed](size_t, httplib::DataSink &sink) {
                                                                // Ends the reply by itself after about 500 x 10 ms =
                                                                // 5 s, so the server thread cannot hang if the
                                                                // client keeps the connection.
                                                                if (*written >= replyChunks) {
                                                                    sink.done();
                                                                    return true;
                                                                }
                                                                std::this_thread::sleep_for(10ms);
                                                                const std::string piece = delta("more ");
                                                                // A failed write is how the server learns that the
                                                                // client has closed the connection.
                                                                if (!sink.write(piece.data(), piece.size())) {
                                                                    *closed = true;
                                                                    return false;
                                                                }
                                                                ++*written;
                                                                return true;
                                                            });
                  });
    std::optional<ChatStreamingClient::EventStream> stream = client().stream(QStringLiteral("s"), {}, {}, {});
    // Waits until three pieces are out, so the stream is dropped in the middle of a reply and not
    // before the open.
    ASSERT_TRUE(processEventsUntil([&] { return *written >= 3; }));
    stream.reset(); // never read
    EXPECT_TRUE(processEventsUntil([&] { return closed->load(); }, 2000));
    // Rules out that the reply simply ran to its end. The wait of 2 s above is also shorter than
    // the 5 s a full reply takes.
    EXPECT_LT(written->load(), replyChunks);
}

TEST_F(ChatStreamingClientTest, EventsProducedBeforeReadingAreKept)
{
    // Both deltas and the end marker arrive in one chunk, so the turn can be over before anything
    // is read.
    server.enqueue("POST", "/v1/chat/completions",
                   ScriptedResponse::eventStream({{delta("a") + delta("b") + "data: [DONE]\n\n", 0ms}}));
    auto stream = client().stream(QStringLiteral("s"), {}, {}, {});
    ASSERT_TRUE(processEventsUntil([&] { return opens() == 1; }));
    processEventsUntil([] { return false; }, 200); // let the whole turn finish unread
    // The reply has ended, but a stream with unread events does not yet count as finished.
    EXPECT_FALSE(stream.isFinished());
    const Turn turn = run(std::move(stream));
    // The two deltas come out in order and as separate events: waiting in the queue neither merges
    // nor drops them.
    EXPECT_EQ(turn.kinds(), (std::vector<Event::Kind>{Event::Kind::delta, Event::Kind::delta, Event::Kind::done}));
}

} // namespace
