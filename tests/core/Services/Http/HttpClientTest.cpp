#include "core/Services/Http/HttpClient.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/RawHttpPeer.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>
#include <gtest/gtest.h>

using namespace quillstead;
using namespace quillstead::test;
using namespace std::chrono_literals;

namespace {

struct StreamResult
{
    bool head = false;
    int status = 0;
    QByteArray body;
    int chunks = 0;
    bool clean = false;
    bool confirmed = false;
    bool cancelled = false;
    bool timedOut = false;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
};

QCoro::Task<StreamResult> readStream(HttpRequest request, CancellationToken token = {},
                                     std::function<void(int)> onChunk = {})
{
    StreamResult result;
    HttpStream stream(request, token);
    result.head = co_await stream.waitForHead();
    result.status = stream.status();
    for (;;) {
        const std::optional<QByteArray> bytes = co_await stream.read();
        if (!bytes)
            break;
        result.body += *bytes;
        ++result.chunks;
        if (onChunk)
            onChunk(result.chunks);
    }
    result.clean = stream.finishedCleanly();
    result.confirmed = stream.endConfirmed();
    result.cancelled = stream.isCancelled();
    result.timedOut = stream.isTimedOut();
    result.error = stream.error();
    co_return result;
}

TEST(HttpClient, SendsJsonAndRecordsTheRequest)
{
    LoopbackServer server;
    server.enqueue("POST", "/v1/echo", ScriptedResponse::json(201, R"({"ok":true})"));
    HttpRequest request;
    request.method = "POST";
    request.url = server.url(QStringLiteral("/v1/echo"));
    request.setHeader("Authorization", "Bearer abc");
    request.setJsonBody(QJsonDocument(QJsonObject{{QStringLiteral("n"), 1}}));

    const HttpResponse response = QCoro::waitFor(HttpClient::send(request));
    EXPECT_EQ(response.status, 201);
    EXPECT_TRUE(response.isSuccess());
    EXPECT_EQ(QJsonDocument::fromJson(response.body).object().value(QStringLiteral("ok")).toBool(), true);
    EXPECT_EQ(response.header("content-type"), QByteArray("application/json"));

    const auto seen = server.requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].header("Authorization"), "Bearer abc");
    EXPECT_EQ(seen[0].header("Content-Type"), "application/json");
    EXPECT_EQ(seen[0].body, R"({"n":1})");
}

TEST(HttpClient, ReportsHttpErrorsRefusedConnectionsAndTimeouts)
{
    LoopbackServer server;
    server.enqueue("GET", "/missing", ScriptedResponse::json(503, "{}"));
    ScriptedResponse slow = ScriptedResponse::json(200, "{}");
    slow.delay = 400ms;
    server.enqueue("GET", "/slow", slow);

    HttpRequest unavailable{.url = server.url(QStringLiteral("/missing"))};
    const HttpResponse r1 = QCoro::waitFor(HttpClient::send(unavailable));
    EXPECT_EQ(r1.status, 503);
    EXPECT_FALSE(r1.isSuccess());

    HttpRequest refused{.url = QUrl(QStringLiteral("http://127.0.0.1:1/"))};
    const HttpResponse r2 = QCoro::waitFor(HttpClient::send(refused));
    EXPECT_FALSE(r2.headReceived());
    EXPECT_EQ(r2.networkError, QNetworkReply::ConnectionRefusedError);

    HttpRequest slowRequest{.url = server.url(QStringLiteral("/slow")), .timeout = 50ms};
    const HttpResponse r3 = QCoro::waitFor(HttpClient::send(slowRequest));
    EXPECT_TRUE(r3.timedOut);
    EXPECT_FALSE(r3.cancelled);
}

TEST(HttpClient, CancelledSendAbortsTheReply)
{
    LoopbackServer server;
    ScriptedResponse slow = ScriptedResponse::json(200, "{}");
    slow.delay = 300ms;
    server.enqueue("GET", "/slow", slow);
    CancellationSource source;
    QTimer::singleShot(10, [&] { source.cancel(); });
    HttpRequest request{.url = server.url(QStringLiteral("/slow"))};
    const HttpResponse response = QCoro::waitFor(HttpClient::send(request, source.token()));
    EXPECT_TRUE(response.cancelled);
    EXPECT_FALSE(response.timedOut);
}

TEST(HttpClient, AnOverallLimitEndsATrickleAndABodyLimitStopsReading)
{
    LoopbackServer server;
    // Each piece comes well within the inactivity limit; the whole takes longer than the overall one.
    std::vector<StreamChunk> trickle;
    for (int i = 0; i < 20; ++i)
        trickle.push_back({"x", 10ms});
    ScriptedResponse slow = ScriptedResponse::eventStream(trickle);
    server.enqueue("GET", "/trickle", slow);
    HttpRequest trickled{.url = server.url(QStringLiteral("/trickle")), .timeout = 150ms, .overallTimeout = 40ms};
    const HttpResponse r1 = QCoro::waitFor(HttpClient::send(trickled));
    EXPECT_TRUE(r1.timedOut);
    EXPECT_FALSE(r1.headReceived());
    EXPECT_EQ(r1.networkError, QNetworkReply::TimeoutError);

    const struct
    {
        const char *name;
        std::string path;
        ScriptedResponse response;
        bool tooLarge;
    } rows[] = {
        {"declared length over the limit", "/sized", ScriptedResponse::json(200, std::string(101, 'a')), true},
        {"chunked body over the limit", "/chunked",
         ScriptedResponse::eventStream({{std::string(60, 'a'), 0ms}, {std::string(60, 'b'), 5ms}}), true},
        {"exactly the limit", "/exact", ScriptedResponse::json(200, std::string(100, 'a')), false},
    };
    for (const auto &row : rows) {
        server.enqueue("GET", row.path, row.response);
        HttpRequest request{.url = server.url(QString::fromStdString(row.path)), .maxBodyBytes = 100};
        const HttpResponse response = QCoro::waitFor(HttpClient::send(request));
        EXPECT_EQ(response.bodyTooLarge, row.tooLarge) << row.name;
        EXPECT_EQ(response.status, 200) << row.name;
        EXPECT_EQ(response.body.isEmpty(), row.tooLarge) << row.name;
    }
}

// A connection that closes after the whole request arrived and before a byte of the answer: the
// peer may have acted on it. Qt's own channel sends such a request again; a write must go once.
TEST(HttpClient, AWriteWhoseAnswerIsLostIsSentOnceWhileAReadIsStillRepeated)
{
    for (const char *method : {"POST", "PUT", "PATCH", "DELETE"}) {
        RawHttpPeer peer;
        peer.answer({RawHttpPeer::closeAtOnce()});
        HttpRequest request{.method = method, .url = peer.url(QStringLiteral("/v1/messages/send"))};
        request.setJsonBody(QJsonDocument(QJsonObject{{QStringLiteral("to"), QStringLiteral("ann@example.com")}}));
        const HttpResponse response = QCoro::waitFor(HttpClient::send(request));
        EXPECT_EQ(peer.requests().size(), 1u) << method;
        EXPECT_FALSE(response.headReceived()) << method;
        EXPECT_TRUE(response.answerLost()) << method;
        EXPECT_EQ(response.networkError, QNetworkReply::RemoteHostClosedError) << method;
    }

    RawHttpPeer peer;
    peer.answer({RawHttpPeer::closeAtOnce(), RawHttpPeer::whole("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok")});
    const HttpResponse read = QCoro::waitFor(HttpClient::send({.url = peer.url(QStringLiteral("/v1/messages"))}));
    EXPECT_EQ(read.status, 200);
    EXPECT_EQ(read.body, "ok");
    EXPECT_EQ(peer.requests().size(), 2u);
    EXPECT_FALSE(read.requestSent);
}

TEST(HttpStream, ReadsAnEventStreamChunkByChunk)
{
    LoopbackServer server;
    server.enqueue("POST", "/v1/chat/completions",
                   ScriptedResponse::eventStream(
                       {{"data: {\"a\":1}\n\n", 0ms}, {"data: {\"a\":2}\n\n", 30ms}, {"data: [DONE]\n\n", 30ms}}));
    HttpRequest request{.method = "POST", .url = server.url(QStringLiteral("/v1/chat/completions"))};
    const StreamResult result = QCoro::waitFor(readStream(request));
    EXPECT_TRUE(result.head);
    EXPECT_EQ(result.status, 200);
    EXPECT_EQ(result.body, QByteArray("data: {\"a\":1}\n\ndata: {\"a\":2}\n\ndata: [DONE]\n\n"));
    EXPECT_TRUE(result.clean);
}

TEST(HttpStream, ACutAfterTheHeadIsNeverAConfirmedEnd)
{
    LoopbackServer server;
    server.enqueue("POST", "/stream",
                   ScriptedResponse::eventStream({{"data: one\n\n", 0ms}, {"data: two\n\n", 20ms}}, 1));
    ScriptedResponse sized = ScriptedResponse::json(200, "{\"complete\":true}");
    server.enqueue("GET", "/sized", sized);

    HttpRequest request{.method = "POST", .url = server.url(QStringLiteral("/stream"))};
    const StreamResult cut = QCoro::waitFor(readStream(request));
    EXPECT_TRUE(cut.head);
    EXPECT_TRUE(cut.body.startsWith("data: one"));
    // Qt may or may not notice the missing terminating chunk; the end is never confirmed either way.
    EXPECT_FALSE(cut.confirmed);

    HttpRequest whole{.url = server.url(QStringLiteral("/sized"))};
    const StreamResult complete = QCoro::waitFor(readStream(whole));
    EXPECT_TRUE(complete.clean);
    EXPECT_TRUE(complete.confirmed);
}

TEST(HttpStream, CancellingMidStreamStopsReading)
{
    LoopbackServer server;
    server.enqueue("POST", "/stream",
                   ScriptedResponse::eventStream({{"data: one\n\n", 0ms}, {"data: two\n\n", 60000ms}}));
    CancellationSource source;
    HttpRequest request{.method = "POST", .url = server.url(QStringLiteral("/stream"))};
    // The first chunk must arrive while the second is still a minute away: reading is incremental.
    const StreamResult result = QCoro::waitFor(readStream(request, source.token(), [&](int) { source.cancel(); }));
    EXPECT_EQ(result.chunks, 1);
    EXPECT_TRUE(result.cancelled);
    EXPECT_FALSE(result.clean);
}

TEST(HttpStream, IdleLimitEndsAStalledStreamAndAHeadlessFailureReportsNoHead)
{
    LoopbackServer server;
    server.enqueue("POST", "/stall",
                   ScriptedResponse::eventStream({{"data: one\n\n", 0ms}, {"data: two\n\n", 60000ms}}));
    // Generous enough for a loaded machine to deliver the head; the stall is far longer.
    HttpRequest stalled{.method = "POST", .url = server.url(QStringLiteral("/stall")), .timeout = 1000ms};
    const StreamResult r1 = QCoro::waitFor(readStream(stalled));
    EXPECT_TRUE(r1.head);
    EXPECT_TRUE(r1.timedOut);
    EXPECT_EQ(r1.error, QNetworkReply::TimeoutError);

    HttpRequest refused{.method = "POST", .url = QUrl(QStringLiteral("http://127.0.0.1:1/x"))};
    const StreamResult r2 = QCoro::waitFor(readStream(refused));
    EXPECT_FALSE(r2.head);
    EXPECT_EQ(r2.status, 0);
    EXPECT_EQ(r2.error, QNetworkReply::ConnectionRefusedError);
}

} // namespace
