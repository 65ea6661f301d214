// The streaming client against a gateway that misbehaves: rate limits, silence before the head or
// within the body, a drip, a dropped body and a reply far longer than any answer.

#include "core/Chat/Transport/EventStreamReader.h"
#include "tests/core/Chat/Transport/ChatStreamingClientFixture.h"
#include "tests/support/HostileChatServer.h"

#include <limits>

using namespace quillstead;
using namespace quillstead::test;
using namespace std::chrono_literals;
using StreamError = ChatStreamingClient::StreamError;
using Mode = HostileChatServer::Mode;
using Answer = HostileChatServer::Answer;

namespace {

class HostileGatewayTest : public ChatStreamingClientTest
{
protected:
    HostileGatewayTest() { ConnectionStore::shared().setConnectionHost(gateway.host()); }

    ChatStreamingClient::EventStream start() { return client().stream(QStringLiteral("s1"), {}, {}, {}); }
    // Lets the event loop run a little without moving the clock.
    static void idle()
    {
        processEventsUntil([] { return false; }, 20);
    }

    HostileChatServer gateway;
};

Answer limited(std::string retryAfter)
{
    return {.mode = Mode::rateLimited, .retryAfter = std::move(retryAfter)};
}

struct RateLimitCase
{
    const char *name;
    std::vector<Answer> answers;
    std::vector<std::chrono::milliseconds> pauses;
    int opens;
    bool answered; // else the turn fails with the 429
};

void PrintTo(const RateLimitCase &c, std::ostream *os)
{
    *os << c.name;
}

class RateLimitedGatewayTest : public HostileGatewayTest, public ::testing::WithParamInterface<RateLimitCase>
{
};

// The manual clock starts at Thu, 15 Jan 2026 09:00:00 GMT; the fixture's jitter is always its
// largest, so the table's pauses are 312, 1250, 3125, 6250, 12500 and 18750 ms.
const std::vector<std::chrono::milliseconds> tablePauses{312ms, 1250ms, 3125ms, 6250ms, 12500ms, 18750ms};

INSTANTIATE_TEST_SUITE_P(
    Cases, RateLimitedGatewayTest,
    ::testing::Values(
        RateLimitCase{"secondsThenTheReply", {limited("2"), {}}, {2000ms}, 2, true},
        RateLimitCase{"anHttpDateThenTheReply", {limited("Thu, 15 Jan 2026 09:00:10 GMT"), {}}, {10000ms}, 2, true},
        RateLimitCase{"anObsoleteDateForm", {limited("Thursday, 15-Jan-26 09:00:04 GMT"), {}}, {4000ms}, 2, true},
        RateLimitCase{"neverSoonerThanTheTable", {limited("0"), limited("0"), {}}, {312ms, 1250ms}, 3, true},
        RateLimitCase{"onEveryAttempt", {limited("5")}, {5000ms, 5000ms, 5000ms, 6250ms, 12500ms, 18750ms}, 7, false},
        RateLimitCase{"withoutRetryAfter", {limited("")}, tablePauses, 7, false},
        RateLimitCase{"unreadableRetryAfter", {limited("soon")}, tablePauses, 7, false},
        RateLimitCase{"moreThanAMinute", {limited("61")}, {}, 1, false},
        RateLimitCase{"aDateMoreThanAMinuteAway", {limited("Thu, 15 Jan 2026 09:01:01 GMT")}, {}, 1, false},
        RateLimitCase{"aMinuteInAll", {limited("20")}, {20000ms, 20000ms, 20000ms}, 4, false}),
    [](const ::testing::TestParamInfo<RateLimitCase> &info) { return std::string(info.param.name); });

TEST_P(RateLimitedGatewayTest, WaitsWhatRetryAfterAsksWithinAMinuteThenFails)
{
    gateway.answer(GetParam().answers);
    const Turn turn = run(start());
    EXPECT_EQ(gateway.opens(), GetParam().opens);
    EXPECT_EQ(pauses(), GetParam().pauses);
    if (GetParam().answered) {
        ASSERT_EQ(turn.error, nullptr);
        EXPECT_EQ(turn.events.back(), Event::done(QStringLiteral("ok"), 0, 0));
    } else {
        ASSERT_NE(turn.errorAs<StreamError>(), nullptr);
        EXPECT_EQ(turn.errorAs<StreamError>()->kind(), StreamError::Kind::badResponse);
        EXPECT_EQ(turn.errorAs<StreamError>()->status(), 429);
    }
}

// It took the turn and may be running it: a second open would run it twice.
TEST_F(HostileGatewayTest, AGatewayThatTakesTheTurnAndNeverAnswersEndsItWithoutSendingItAgain)
{
    gateway.answer({{.mode = Mode::silent}});
    const qint64 started = clock.clock.monotonicMs();
    const Reading reading = read(start());
    ASSERT_TRUE(processEventsUntil([&] { return gateway.opens() == 1; }));
    clock.clock.advance(30s);
    const Turn turn = finish(reading);
    ASSERT_NE(turn.errorAs<StreamError>(), nullptr);
    EXPECT_EQ(turn.errorAs<StreamError>()->kind(), StreamError::Kind::network);
    EXPECT_EQ(turn.errorAs<StreamError>()->failureKind(), FailureKind::answerLost);
    EXPECT_EQ(turn.errorAs<StreamError>()->networkError(), QNetworkReply::TimeoutError);
    EXPECT_EQ(gateway.opens(), 1);
    EXPECT_TRUE(pauses().empty());
    EXPECT_LE(clock.clock.monotonicMs() - started, 31'000);
}

struct StopCase
{
    const char *name;
    Mode mode;
    std::chrono::milliseconds silence; // how long it takes to find the reply has stopped
};

void PrintTo(const StopCase &c, std::ostream *os)
{
    *os << c.name;
}

class StoppedReplyTest : public HostileGatewayTest, public ::testing::WithParamInterface<StopCase>
{
};

INSTANTIATE_TEST_SUITE_P(Cases, StoppedReplyTest,
                         ::testing::Values(StopCase{"dropped", Mode::dropped, 0ms},
                                           StopCase{"silentAfterAPiece", Mode::stalled, 60s}),
                         [](const ::testing::TestParamInfo<StopCase> &info) { return std::string(info.param.name); });

TEST_P(StoppedReplyTest, AReplyThatStopsMidwayIsCutOffWhatEverStoppedIt)
{
    gateway.answer({{.mode = GetParam().mode, .text = "partial"}});
    const Reading reading = read(start());
    ASSERT_TRUE(processEventsUntil([&] { return !reading.turn->events.empty(); }));
    if (GetParam().silence > 0ms) {
        clock.clock.advance(GetParam().silence - 1s);
        idle();
        EXPECT_FALSE(*reading.done) << "cut before the limit";
        clock.clock.advance(1s);
    }
    const Turn turn = finish(reading);
    ASSERT_EQ(turn.error, nullptr);
    EXPECT_EQ(turn.events.back(), Event::done(QStringLiteral("partial"), 0, 0, true));
    EXPECT_EQ(gateway.opens(), 1);
}

TEST_F(HostileGatewayTest, ADripThatKeepsSendingIsNeverCutAsSilent)
{
    gateway.answer({{.mode = Mode::drip, .text = "slow but whole"}});
    const std::string body = HostileChatServer::delta("slow but whole") + "data: [DONE]\n\n";
    const Reading reading = read(start());
    // A byte a second: the whole body takes longer than any silence limit.
    for (qint64 sent = 1; sent <= qint64(body.size()); ++sent) {
        gateway.release(1);
        // The client may see the byte a step or two late: the limit is sixty steps away.
        ASSERT_TRUE(processEventsUntil([&] { return gateway.bytesSent() == sent; })) << sent;
        clock.clock.advance(1s);
    }
    ASSERT_GT(body.size(), 60u);
    const Turn turn = finish(reading);
    ASSERT_EQ(turn.error, nullptr);
    EXPECT_EQ(turn.events.back(), Event::done(QStringLiteral("slow but whole"), 0, 0));
}

struct OtherAnswerCase
{
    const char *name;
    Answer answer;
    bool eventStream; // an event stream that says nothing, else something else answered
};

void PrintTo(const OtherAnswerCase &c, std::ostream *os)
{
    *os << c.name;
}

class OtherAnswerTest : public HostileGatewayTest, public ::testing::WithParamInterface<OtherAnswerCase>
{
};

Answer exactly(std::string contentType, std::string body)
{
    return {.mode = Mode::exactly, .text = std::move(body), .contentType = std::move(contentType)};
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OtherAnswerTest,
    ::testing::Values(
        OtherAnswerCase{"aSignInPage", exactly("text/html", HostileChatServer::signInPage), false},
        OtherAnswerCase{"aSignInPageCalledAStream", exactly("text/event-stream", HostileChatServer::signInPage), false},
        OtherAnswerCase{"jsonOfAnotherShape", exactly("application/json", HostileChatServer::otherJson), false},
        OtherAnswerCase{"anEmptyBody", exactly("text/event-stream", ""), false},
        OtherAnswerCase{"onlyComments", exactly("text/event-stream", ": keep-alive\n\n: ping\n\n"), false},
        OtherAnswerCase{"doneAlone", exactly("text/event-stream", "data: [DONE]\n\n"), true}),
    [](const ::testing::TestParamInfo<OtherAnswerCase> &info) { return std::string(info.param.name); });

// A 200 that is not the chat's stream (a captive portal's page, another service's JSON) is no reply:
// the turn fails at once, and the window counts the backend as not reached, as a refused open does.
TEST_P(OtherAnswerTest, A200ThatIsNotAnEventStreamIsNoReplyAndTheBackendNotReached)
{
    gateway.answer({GetParam().answer});
    const Turn turn = run(start());
    EXPECT_EQ(gateway.opens(), 1);
    EXPECT_TRUE(pauses().empty());
    if (GetParam().eventStream) {
        ASSERT_EQ(turn.error, nullptr);
        EXPECT_EQ(turn.events, std::vector<Event>{Event::done(QString(), 0, 0)});
        EXPECT_EQ(reachability.state(), BackendReachability::State::reachable);
        return;
    }
    ASSERT_NE(turn.errorAs<StreamError>(), nullptr);
    EXPECT_EQ(turn.errorAs<StreamError>()->kind(), StreamError::Kind::notEventStream);
    EXPECT_TRUE(turn.events.empty());
    EXPECT_EQ(reachability.state(), BackendReachability::State::unreachable);
}

TEST_F(HostileGatewayTest, AReplyThatNeverEndsIsClosedAtTheLimitAndSaysItWasCut)
{
    // Paced as a fast network is: unpaced, Qt's transport takes in all the loopback peer sends while the
    // reader works, and the turn's time is the transport's, not the limit's.
    gateway.answer({{.mode = Mode::huge, .bytes = std::numeric_limits<qint64>::max(), .bytesPerSecond = 50 << 20}});
    const Turn turn = run(start());
    ASSERT_EQ(turn.error, nullptr);

    QString streamed;
    for (const Event &event : turn.events) {
        if (event.kind == Event::Kind::delta)
            streamed += event.text;
    }
    const Event &done = turn.events.back();
    ASSERT_EQ(done.kind, Event::Kind::done);
    EXPECT_TRUE(done.tooLong);
    EXPECT_FALSE(done.cutOff); // ended at the limit, not broken off
    EXPECT_EQ(done.text.size(), EventStreamReader::replyTextLimit);
    EXPECT_EQ(streamed, done.text);
    EXPECT_TRUE(done.text.startsWith(QStringLiteral("A very long answer:many words many words")));
}

} // namespace
