#include "core/Chat/Model/ChatModels.h"
#include "core/Chat/Transport/ChatStreamingClient.h"
#include "core/Chat/Transport/StreamRunAccumulator.h"
#include "core/Chat/Transport/TurnBodyPolicy.h"
#include "core/Chat/Transport/TypingPlaceholderPolicy.h"
#include "core/Services/Instance/ConnectionStore.h"
#include "core/Services/Instance/InstanceClient.h"
#include "tests/support/ManualClock.h"
#include "tests/support/ScriptedTokenProvider.h"
#include "tests/support/TempFixtures.h"
#include "tests/support/WaitForTask.h"
#include "tools/devbackend/ChatRoutes.h"
#include "tools/devbackend/DevBackend.h"
#include "tools/devbackend/DevPagesRoutes.h"
#include "tools/devbackend/InstanceRoutes.h"

#include <gtest/gtest.h>

using namespace quillstead;
using namespace quillstead::test;
using Event = ChatStreamingClient::Event;
namespace db = quillstead::devbackend;

namespace {

// What the chat shows and keeps of one streamed reply, fed exactly as the chat view model feeds it.
struct ShownReply
{
    StreamRunAccumulator runs;
    ChatMessage placeholder;
    QStringList statusLines;
    std::vector<Event::Kind> kinds;
    QList<QJsonObject> toolBlocks;
    // Stays empty when the stream throws; error is then set instead. A cut reply still fills this
    // one.
    std::optional<Event> done;
    std::exception_ptr error;
    bool finished = false;
};

// Both parameters are taken by value, so the coroutine keeps the stream and the result alive
// across each co_await, even if send() has stopped waiting.
QCoro::Task<void> showReply(ChatStreamingClient::EventStream events, std::shared_ptr<ShownReply> shown)
{
    try {
        for (;;) {
            std::optional<Event> event = co_await events.next();
            // An empty optional is the normal end of the stream; failures arrive as exceptions and
            // land in the catch below.
            if (!event)
                break;
            shown->kinds.push_back(event->kind);
            switch (event->kind) {
            case Event::Kind::delta:
                shown->runs.appendDelta(event->text);
                // The body is set afresh from the accumulator and not appended to, because text
                // that turns out to be a working run must leave the answer again.
                shown->placeholder.body = shown->runs.finalBody();
                // A status line is noted only when it differs from the last one: A, A, B is kept
                // as A, B. On an empty list the index is -1, for which value() returns an empty
                // string, so the first line with text is added.
                if (const auto line = shown->runs.statusLine();
                    line && shown->statusLines.value(shown->statusLines.size() - 1) != *line)
                    shown->statusLines.append(*line);
                break;
            case Event::Kind::toolUse:
            case Event::Kind::toolResult:
                shown->toolBlocks.append(event->block);
                break;
            case Event::Kind::done:
                shown->done = *event;
                // A cut reply is marked failed but keeps the text that did arrive.
                shown->placeholder.status = event->cutOff ? MessageStatus::failed : MessageStatus::sent;
                break;
            case Event::Kind::error:
            case Event::Kind::waking:
                break;
            }
        }
    } catch (...) {
        // Nobody awaits this coroutine, so an exception is stored for the test to inspect.
        shown->error = std::current_exception();
    }
    // Set after success and failure alike, since send() waits for this flag and would otherwise
    // run into its time limit.
    shown->finished = true;
}

class ChatTurnEndToEnd : public ::testing::Test
{
protected:
    ChatTurnEndToEnd()
    {
        backend.start();
        // The host includes the port, so the backend has to be started first.
        ConnectionStore::shared().setConnectionHost(QStringLiteral("127.0.0.1:%1").arg(backend.port()));
        ConnectionStore::shared().setLastKnownInstanceStatus(QStringLiteral("asleep"));
    }

    std::shared_ptr<ShownReply> send(const QString &text)
    {
        // A loopback http instance service: the gateway on the stand-in is reached over http too.
        const ChatStreamingClient client{InstanceClient(backend.baseUrl())};
        const QList<ChatMessage> history{ChatMessage::user(QStringLiteral("assistant"), text, {})};
        auto shown = std::make_shared<ShownReply>();
        shown->placeholder = ChatMessage(QStringLiteral("reply"), QStringLiteral("assistant"), MessageRole::assistant,
                                         QString(), MessageStatus::sending, clock.clock.now());
        EXPECT_TRUE(TypingPlaceholderPolicy::isTypingPlaceholder(shown->placeholder));
        // The returned task is dropped; the coroutine runs on by itself and reports its end
        // through shown->finished.
        showReply(client.stream(QStringLiteral("assistant"), history, {}, {}), shown);
        // Pauses and polls pass at once; the silence limits are longer and never reached.
        EXPECT_TRUE(processEventsUntil(
            [&] {
                // The condition does work as well as testing: each time it is called it moves the
                // clock to the next wake, if there is one within the limit, so the client's next
                // step can run.
                if (const auto next
                    = clock.clock.nextWake(std::chrono::milliseconds(StreamOpenRetryPolicy::headLimitMs)))
                    clock.clock.advance(*next);
                return shown->finished;
            },
            15000));
        return shown;
    }

    // Declared first, so the temporary defaults are in place before the constructor writes to the
    // ConnectionStore and outlive the other members.
    ScopedTempDefaults defaults;
    ScopedManualClock clock;
    ScopedTokenProvider tokenScope;
    ScriptedTokenProvider &tokens = tokenScope.provider;
    db::DevBackend backend;
};

TEST_F(ChatTurnEndToEnd, WakesRetriesStreamsAndSplitsTheRuns)
{
    db::setInstanceStatus(backend, "asleep");
    db::setInstanceWakeAfterPolls(backend, 2);
    // After the wake: a 502 earns a probe, then two transient 500s before the gateway answers.
    db::scriptGatewayAnswers(
        backend,
        {db::GatewayAnswer::error(502), db::GatewayAnswer::error(500), db::GatewayAnswer::error(500, "upstream busy")});

    const auto shown = send(QStringLiteral("what's on my calendar?"));
    ASSERT_EQ(shown->error, nullptr);
    ASSERT_TRUE(shown->done.has_value());
    EXPECT_FALSE(shown->done->cutOff);
    EXPECT_EQ(shown->kinds.front(), Event::Kind::waking);
    // Several status polls precede the open, yet the chat is told of the waking just once.
    EXPECT_EQ(std::count(shown->kinds.begin(), shown->kinds.end(), Event::Kind::waking), 1);
    EXPECT_EQ(shown->toolBlocks.size(), 2);
    EXPECT_EQ(shown->toolBlocks[0].value(QStringLiteral("name")).toString(), QStringLiteral("search_memory"));

    // The accumulator split the working run from the answer after "<final>".
    EXPECT_EQ(shown->runs.completedSegments(), QStringList{QStringLiteral("Looking through your notes\n")});
    // The reply depends on the message and the server's address, so the expected text is built
    // from the same two values.
    EXPECT_EQ(shown->placeholder.body, db::markdownReply(QStringLiteral("what's on my calendar?"), backend.baseUrl()));
    EXPECT_EQ(shown->placeholder.status, MessageStatus::sent);
    EXPECT_FALSE(TypingPlaceholderPolicy::isTypingPlaceholder(shown->placeholder));
    EXPECT_TRUE(shown->statusLines.contains(QStringLiteral("Looking through your notes")));
    // What would be stored is worked out separately from the same runs and must match what the
    // chat showed.
    EXPECT_EQ(StreamRunAccumulator::persistedTail(TurnBodyPolicy::interceptionInput(shown->runs)),
              shown->placeholder.body);
    QString whole;
    for (const QString &piece : db::defaultReplyDeltas(QStringLiteral("what's on my calendar?"), backend.baseUrl()))
        whole += piece;
    // The text of the done event is the stream unsplit, with the working run still in it, unlike
    // the placeholder's body.
    EXPECT_EQ(shown->done->text, whole);
    EXPECT_GT(shown->done->inputTokens, 0);

    EXPECT_EQ(db::instanceStatus(backend), "running");
    // The wake must reach the client's remembered status too, not just the server's own state.
    EXPECT_EQ(ConnectionStore::shared().lastKnownInstanceStatus(), QStringLiteral("running"));
    int opens = 0, probes = 0;
    for (const auto &seen : backend.requests()) {
        opens += seen.path == "/v1/chat/completions" ? 1 : 0;
        probes += seen.path == "/instance/me" ? 1 : 0;
    }
    EXPECT_EQ(opens, 4);  // 502, 500, 500, then the stream
    EXPECT_EQ(probes, 4); // asleep → waking → running before the open, one probe after the 502
}

TEST_F(ChatTurnEndToEnd, AReplyCutMidStreamIsShownAsCutOff)
{
    // Replaces the asleep status set by the fixture, so this turn is about the cut alone.
    ConnectionStore::shared().setLastKnownInstanceStatus(QStringLiteral("running"));
    // Three blocks are scripted but the reply ends after two, so the closing block is not
    // delivered and the text is "Half an ans" plus "wer".
    db::scriptGatewayAnswers(backend,
                             {db::GatewayAnswer::stream({{db::Sse::delta(QStringLiteral("Half an ans"))},
                                                         {db::Sse::delta(QStringLiteral("wer")), 5},
                                                         {db::Sse::done()}},
                                                        2)});
    const auto shown = send(QStringLiteral("tell me"));
    // A cut is not an error for the caller: the stream ends with a done event whose cutOff is set.
    ASSERT_EQ(shown->error, nullptr);
    ASSERT_TRUE(shown->done.has_value());
    EXPECT_TRUE(shown->done->cutOff);
    EXPECT_EQ(shown->placeholder.body, QStringLiteral("Half an answer"));
    EXPECT_EQ(shown->placeholder.status, MessageStatus::failed);
}

TEST_F(ChatTurnEndToEnd, AnInstanceThatCannotWakeEndsWithTheGatewaysRefusal)
{
    db::scriptInstanceStatuses(backend, {"failed"});
    const auto shown = send(QStringLiteral("hello"));
    // The wake gives up at once on "failed" and the open finds the gateway refusing (503), which
    // earns a probe and then the retries: the turn ends with the gateway's status.
    ASSERT_NE(shown->error, nullptr);
    // An exception_ptr can be examined only by rethrowing it. An exception of another type gives
    // nullopt, which fails the assertion below instead of escaping from the test.
    const auto error = [&]() -> std::optional<ChatStreamingClient::StreamError> {
        try {
            std::rethrow_exception(shown->error);
        } catch (const ChatStreamingClient::StreamError &e) {
            return e;
        } catch (...) {
            return std::nullopt;
        }
    }();
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->status(), 503);
    EXPECT_TRUE(std::find(shown->kinds.begin(), shown->kinds.end(), Event::Kind::waking) == shown->kinds.end());
}

TEST(StandInInstanceService, WakesProvisionsAndRefusesWithoutAToken)
{
    ScopedTempDefaults defaults;
    db::DevBackend backend;
    ASSERT_TRUE(backend.start());
    const InstanceClient client(backend.baseUrl());
    ScopedTokenProvider tokens;
    {
        db::setInstanceStatus(backend, "deep_asleep");
        db::setInstanceWakeAfterPolls(backend, 1);
        // Asking with false leaves the instance asleep. The first call with true starts the wake
        // and reads waking; with the wake set to one poll, the next reads running.
        EXPECT_EQ(waitForTask(client.current(false)).statusRaw, QStringLiteral("deep_asleep"));
        const auto waking = waitForTask(client.current(true));
        EXPECT_EQ(waking.statusRaw, QStringLiteral("waking"));
        EXPECT_TRUE(waking.connectionHost.has_value());
        EXPECT_EQ(waitForTask(client.current(true)).status,
                  InstanceClient::InstanceStatus(InstanceClient::InstanceStatus::running));

        db::setProvisionWaitlisted(backend, true);
        EXPECT_TRUE(waitForTask(client.provision()).isWaitlisted());
        // An entry with an exclamation mark makes the service answer with that HTTP status instead
        // of reporting an instance status.
        db::scriptInstanceStatuses(backend, {"!503"});
        EXPECT_EQ(failureOf<InstanceClient::InstanceError>(client.current(false))->status(), 503);
    }
    tokens.provider.idToken.reset();
    // A missing token has an error kind of its own, so callers can tell it from a refusal by the
    // service.
    EXPECT_EQ(failureOf<InstanceClient::InstanceError>(client.current(false))->kind(),
              InstanceClient::InstanceError::Kind::notSignedIn);
}

} // namespace
