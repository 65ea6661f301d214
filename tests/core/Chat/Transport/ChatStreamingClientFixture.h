/*
 * Starts a chat turn, collects its events through a coroutine, and lets the test drive time until
 * the turn ends. The constructor points the shared connection store at the loopback server and
 * marks the instance running, so a turn opens there without a wake probe unless a test changes the
 * store. Reading begins the collection and hands back state shared with the coroutine; finishing
 * pumps events and moves the manual clock over due pauses. Tests then check the recorded pauses
 * and the opens the server counted.
 */
#pragma once

// A streaming client against a loopback gateway under a manual clock, and the turn it produced.

#include "core/Chat/Model/ChatModels.h"
#include "core/Chat/Transport/ChatStreamingClient.h"
#include "core/Services/Http/BackendReachability.h"
#include "core/Services/Instance/ConnectionStore.h"
#include "tests/support/LogCapture.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/ManualClock.h"
#include "tests/support/ScriptedTokenProvider.h"
#include "tests/support/TempFixtures.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

namespace quillstead {
// Readable failures.
inline void PrintTo(const ChatStreamEvent &event, std::ostream *os)
{
    *os << "Event(kind=" << static_cast<int>(event.kind) << " text=\"" << event.text.toStdString()
        << "\" in=" << event.inputTokens << " out=" << event.outputTokens << " cutOff=" << event.cutOff
        << " block=" << QJsonDocument(event.block).toJson(QJsonDocument::Compact).toStdString() << ")";
}
} // namespace quillstead

namespace quillstead::test {

using Event = ChatStreamingClient::Event;

// The text goes into the JSON unescaped, so it must hold no quote or backslash. The closing blank
// line ends the event, which lets tests join several in one chunk.
inline std::string delta(const char *text)
{
    return std::string("data: {\"choices\":[{\"delta\":{\"content\":\"") + text + "\"}}]}\n\n";
}

inline ChatMessage message(MessageRole role, const QString &body, const QStringList &attachmentIds = {})
{
    return ChatMessage(QStringLiteral("m-") + body, QStringLiteral("s1"), role, body, MessageStatus::sent,
                       QDateTime(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC), attachmentIds);
}

// Events that came before a failure stay next to its error, so a test can check both.
struct Turn
{
    std::vector<Event> events;
    std::exception_ptr error;

    template <typename E>
    const E *errorAs() const
    {
        try {
            if (error)
                std::rethrow_exception(error);
        } catch (const E &e) {
            // The copy outlives the catch block, so the returned pointer stays valid until the
            // next call for the same E on this thread, which replaces it. Null means either no
            // error or one of another type.
            static thread_local std::optional<E> kept;
            kept.emplace(e);
            return &*kept;
        } catch (...) {
        }
        return nullptr;
    }
    std::vector<Event::Kind> kinds() const
    {
        std::vector<Event::Kind> out;
        for (const Event &e : events)
            out.push_back(e.kind);
        return out;
    }
};

// The arguments are taken by value because the coroutine is still suspended after its caller has
// returned. An exception ends up in the turn, and done is set on either path.
inline QCoro::Task<void> drain(ChatStreamingClient::EventStream stream, std::shared_ptr<Turn> turn,
                               std::shared_ptr<bool> done)
{
    try {
        for (;;) {
            std::optional<Event> event = co_await stream.next();
            if (!event)
                break;
            turn->events.push_back(std::move(*event));
        }
    } catch (...) {
        turn->error = std::current_exception();
    }
    *done = true;
}

class ChatStreamingClientTest : public ::testing::Test
{
protected:
    ChatStreamingClientTest()
    {
        // Members are built before this body runs, so the server already has its port.
        ConnectionStore::shared().setConnectionHost(host(server));
        ConnectionStore::shared().setLastKnownInstanceStatus(QStringLiteral("running"));
    }

    static QString host(const LoopbackServer &s) { return QStringLiteral("127.0.0.1:%1").arg(s.port()); }

    // The default jitter returns its bound, the largest value, which makes pauses exact: 250 ms
    // with a bound of 62 gives 312.
    ChatStreamingClient client(StreamOpenRetryPolicy::JitterSource jitter = [](qint64 bound) { return bound; })
    {
        return ChatStreamingClient(InstanceClient(server.url().toString()),
                                   ChatStreamingClient::Options{QStringLiteral("http"), std::move(jitter)});
    }

    // A turn being read: its events so far, and whether it has ended.
    struct Reading
    {
        std::shared_ptr<Turn> turn = std::make_shared<Turn>();
        std::shared_ptr<bool> done = std::make_shared<bool>(false);
    };
    Reading read(ChatStreamingClient::EventStream stream)
    {
        Reading reading;
        drain(std::move(stream), reading.turn, reading.done);
        return reading;
    }
    // Reads the turn to its end, moving the manual clock over every pause it takes (the silence
    // limits are longer: they are passed only where a test says so).
    Turn finish(const Reading &reading)
    {
        // The predicate also does the work: each check advances the clock to the next short wake,
        // so pauses cost no real time.
        const bool finished = processEventsUntil(
            [&] {
                if (const auto next = clock.clock.nextWake(shorterThanSilence))
                    clock.clock.advance(*next);
                return *reading.done;
            },
            10000);
        EXPECT_TRUE(finished) << "the turn did not end";
        return *reading.turn;
    }
    Turn run(ChatStreamingClient::EventStream stream) { return finish(read(std::move(stream))); }
    Turn run(const QList<ChatMessage> &history = {message(MessageRole::user, QStringLiteral("hi"))})
    {
        return run(client().stream(QStringLiteral("s1"), history, {}, {}));
    }

    // The waits of the open loop (retry pauses, wake polls); the watch for silence waits longer.
    static constexpr std::chrono::milliseconds shorterThanSilence{StreamOpenRetryPolicy::headLimitMs};
    // The list grows over the whole test, so a second turn adds to the first one's pauses.
    std::vector<std::chrono::milliseconds> pauses() const
    {
        std::vector<std::chrono::milliseconds> out;
        for (const std::chrono::milliseconds sleep : clock.clock.requestedSleeps()) {
            if (sleep < shorterThanSilence)
                out.push_back(sleep);
        }
        return out;
    }
    bool pausing() const { return clock.clock.nextWake(shorterThanSilence).has_value(); }
    int opens() const { return server.count("POST", "/v1/chat/completions"); }

    LoopbackServer server;
    // Fresh for each test: what the window says of the backend, fed by the turn's opens alone.
    BackendReachability reachability;
    // Declared after the object it points to, so the override goes first on destruction.
    SharedInstance<BackendReachability>::ScopedOverride reachabilityInstalled{&reachability};
    ScopedTempDefaults defaults;
    ScopedManualClock clock;
    ScopedTokenProvider tokenScope;
    ScriptedTokenProvider &tokens = tokenScope.provider;
    LogCapture log{"com.quillstead.chat"};
};

} // namespace quillstead::test
