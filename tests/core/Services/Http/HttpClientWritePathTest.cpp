// Requests that change something (every method but GET, HEAD and OPTIONS) go on a connection of their
// own and are read by the seam itself: the framings a peer may use, the ways a peer may misbehave, and
// TLS verification. Each reply ends with exactly one finished, whatever happened.

#include "core/Services/Http/HttpClient.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/RawHttpPeer.h"
#include "tests/support/TempFixtures.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QSslConfiguration>
#include <QStandardPaths>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

using namespace quillstead;
using namespace quillstead::test;
using namespace std::chrono_literals;

namespace {

using Answer = RawHttpPeer::Answer;

struct Outcome
{
    HttpResponse response;
    int finishedSignals = 0;
};

QNetworkReply *replyTo(const QUrl &url, const QList<QNetworkReply *> &before)
{
    for (QNetworkReply *reply : HttpClient::networkManager()->findChildren<QNetworkReply *>()) {
        if (!before.contains(reply) && reply->url() == url)
            return reply;
    }
    return nullptr;
}

// Sends through the seam, counting the finished signals of the reply it starts until the peer has
// seen every connection end as well, so that a late second one would be counted. `onReply` may act
// on the reply as it runs.
Outcome sendCounting(const HttpRequest &request, const RawHttpPeer *peer = nullptr,
                     const std::function<void(QNetworkReply *)> &onReply = {})
{
    const QList<QNetworkReply *> before = HttpClient::networkManager()->findChildren<QNetworkReply *>();
    QCoro::Task<HttpResponse> task = HttpClient::send(request);
    QNetworkReply *reply = replyTo(request.url, before);
    EXPECT_NE(reply, nullptr);
    Outcome outcome;
    if (reply) {
        QObject::connect(reply, &QNetworkReply::finished, [&outcome] { ++outcome.finishedSignals; });
        if (onReply)
            onReply(reply);
    }
    outcome.response = QCoro::waitFor(std::move(task));
    if (peer) {
        EXPECT_TRUE(processEventsUntil([&] { return peer->connectionsClosed() == peer->connectionsOpened(); }));
    }
    return outcome;
}

HttpRequest post(const QUrl &url, std::chrono::milliseconds timeout = 60s)
{
    HttpRequest request{.method = "POST", .url = url, .timeout = timeout};
    request.setJsonBody(QJsonDocument(QJsonObject{{QStringLiteral("text"), QStringLiteral("Hi Ann")}}));
    return request;
}

TEST(HttpClientWritePath, SendsOneRequestPerConnectionAsItWasAsked)
{
    RawHttpPeer peer;
    peer.answer({RawHttpPeer::whole("HTTP/1.1 201 Created\r\nContent-Length: 2\r\n\r\nok")});
    HttpRequest request = post(peer.url(QStringLiteral("/v1/send?to=ann%40example.com&note=a%20b")));
    request.setHeader("Authorization", "Bearer abc");

    for (int i = 0; i < 2; ++i) {
        const Outcome outcome = sendCounting(request, &peer);
        EXPECT_EQ(outcome.response.status, 201);
        EXPECT_EQ(outcome.response.body, "ok");
        EXPECT_TRUE(outcome.response.requestSent);
        EXPECT_FALSE(outcome.response.answerLost());
        EXPECT_EQ(outcome.finishedSignals, 1);
    }
    EXPECT_EQ(peer.connectionsOpened(), 2); // no connection is kept for the next request
    ASSERT_EQ(peer.requests().size(), 2u);
    const RawHttpPeer::Request &seen = peer.requests().front();
    EXPECT_EQ(seen.method, "POST");
    EXPECT_EQ(seen.target, "/v1/send?to=ann%40example.com&note=a%20b");
    EXPECT_EQ(seen.header("Host"), "127.0.0.1:" + QByteArray::number(peer.serverPort()));
    EXPECT_EQ(seen.header("Connection"), "close");
    EXPECT_EQ(seen.header("Authorization"), "Bearer abc");
    EXPECT_EQ(seen.header("Content-Type"), "application/json");
    EXPECT_EQ(seen.header("Content-Length"), QByteArray::number(request.body.size()));
    EXPECT_TRUE(seen.header("Accept-Encoding").isEmpty()) << "bodies come as they are";
    EXPECT_EQ(seen.body, request.body);
}

TEST(HttpClientWritePath, ReadsEveryFramingAndRefusesABrokenOne)
{
    const QByteArray ok = "HTTP/1.1 200 OK\r\n";
    const QByteArray chunked = ok + "Transfer-Encoding: chunked\r\n\r\n";
    const auto held = [](QByteArray bytes) { return Answer{{{std::move(bytes)}}, false}; };
    const struct
    {
        const char *name;
        Answer answer;
        int status;
        QNetworkReply::NetworkError error;
        QByteArray body;
    } rows[] = {
        {"a length met while the connection stays open", held(ok + "Content-Length: 5\r\n\r\nhello"), 200,
         QNetworkReply::NoError, "hello"},
        {"a body until the connection closes", Answer{{{ok + "Content-Type: text/plain\r\n\r\nhel"}, {"lo", 5ms}}}, 200,
         QNetworkReply::NoError, "hello"},
        {"an HTTP/1.0 answer", RawHttpPeer::whole("HTTP/1.0 200 OK\r\n\r\nold"), 200, QNetworkReply::NoError, "old"},
        {"chunks with extensions and trailers, the connection open",
         held(chunked + "5;name=x\r\nhello\r\n6\r\n world\r\n0\r\nDigest: abc\r\n\r\n"), 200, QNetworkReply::NoError,
         "hello world"},
        {"chunks in pieces", Answer{{{chunked + "5\r\nhel"}, {"lo\r\n", 5ms}, {"0\r\n\r\n", 5ms}}, false}, 200,
         QNetworkReply::NoError, "hello"},
        {"interim answers before the real one",
         held("HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 103 Early Hints\r\nLink: </a>\r\n\r\n"
              "HTTP/1.1 201 Created\r\nContent-Length: 2\r\n\r\nok"),
         201, QNetworkReply::NoError, "ok"},
        {"a 204 that declares no length", held("HTTP/1.1 204 No Content\r\n\r\n"), 204, QNetworkReply::NoError, ""},
        {"a redirect, not followed",
         held("HTTP/1.1 303 See Other\r\nLocation: /elsewhere\r\nContent-Length: 0\r\n\r\n"), 303,
         QNetworkReply::NoError, ""},
        {"closed mid-body",
         RawHttpPeer::whole(ok + "Content-Length: 10\r\n\r\nhello"),
         200,
         QNetworkReply::RemoteHostClosedError,
         {}},
        {"closed mid-chunk", RawHttpPeer::whole(chunked + "a\r\nhello"), 200, QNetworkReply::RemoteHostClosedError, {}},
        {"closed mid-head", RawHttpPeer::whole(ok + "Content-Le"), 0, QNetworkReply::RemoteHostClosedError, {}},
        {"a chunk longer than its size",
         held(chunked + "3\r\nhello\r\n0\r\n\r\n"),
         200,
         QNetworkReply::ProtocolFailure,
         {}},
        {"an unreadable chunk size", held(chunked + "zz\r\nhello\r\n"), 200, QNetworkReply::ProtocolFailure, {}},
        {"a chunk size line without end",
         held(chunked + QByteArray(8000, '1')),
         200,
         QNetworkReply::ProtocolFailure,
         {}},
        {"a garbage status line", held("SMTP ready\r\n"), 0, QNetworkReply::ProtocolFailure, {}},
        {"a folded header", held(ok + "X-A: 1\r\n  continued\r\n\r\n"), 0, QNetworkReply::ProtocolFailure, {}},
        {"a header without a name", held(ok + ": nameless\r\n\r\n"), 0, QNetworkReply::ProtocolFailure, {}},
        {"lengths that disagree",
         held(ok + "Content-Length: 5\r\nContent-Length: 6\r\n\r\nhello!"),
         0,
         QNetworkReply::ProtocolFailure,
         {}},
        {"an endless header line",
         held(ok + "X-Long: " + QByteArray(70 * 1024, 'a')),
         0,
         QNetworkReply::ProtocolFailure,
         {}},
        {"a switch of protocols nobody asked for",
         held("HTTP/1.1 101 Switching Protocols\r\n\r\n"),
         0,
         QNetworkReply::ProtocolFailure,
         {}},
    };
    for (const auto &row : rows) {
        RawHttpPeer peer;
        peer.answer({row.answer});
        const Outcome outcome = sendCounting(post(peer.url(QStringLiteral("/v1/send"))), &peer);
        const HttpResponse &response = outcome.response;
        EXPECT_EQ(response.status, row.status) << row.name;
        EXPECT_EQ(response.networkError, row.error) << row.name << ": " << response.errorString.toStdString();
        if (row.error == QNetworkReply::NoError) {
            EXPECT_EQ(response.body, row.body) << row.name;
        }
        EXPECT_TRUE(response.requestSent) << row.name;
        EXPECT_EQ(response.answerLost(), row.status == 0) << row.name;
        EXPECT_EQ(outcome.finishedSignals, 1) << row.name;
        EXPECT_EQ(peer.requests().size(), 1u) << row.name;
    }
}

TEST(HttpClientWritePath, AQuietConnectionTimesOutAndACancelStopsItMidBody)
{
    const QByteArray head = "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n";
    const struct
    {
        const char *name;
        Answer answer;
        int status;
    } stalls[] = {
        {"quiet before the head", Answer{{}, false}, 0},
        {"quiet mid-body", Answer{{{head + "part"}}, false}, 200},
    };
    for (const auto &row : stalls) {
        RawHttpPeer peer;
        peer.answer({row.answer});
        // Long enough for a loaded machine to carry the head over loopback; the stall is endless.
        const Outcome outcome = sendCounting(post(peer.url(QStringLiteral("/v1/send")), 1000ms), &peer);
        EXPECT_TRUE(outcome.response.timedOut) << row.name;
        EXPECT_FALSE(outcome.response.cancelled) << row.name;
        EXPECT_EQ(outcome.response.networkError, QNetworkReply::TimeoutError) << row.name;
        EXPECT_EQ(outcome.response.status, row.status) << row.name;
        EXPECT_EQ(outcome.response.answerLost(), row.status == 0) << row.name;
        EXPECT_EQ(outcome.finishedSignals, 1) << row.name;
    }

    RawHttpPeer peer;
    peer.answer({Answer{{{head + "part"}}, false}});
    CancellationSource source;
    HttpRequest request = post(peer.url(QStringLiteral("/v1/send")));
    const QList<QNetworkReply *> before = HttpClient::networkManager()->findChildren<QNetworkReply *>();
    QCoro::Task<HttpResponse> task = HttpClient::send(request, source.token());
    QNetworkReply *reply = replyTo(request.url, before);
    ASSERT_NE(reply, nullptr);
    int finished = 0;
    QObject::connect(reply, &QNetworkReply::finished, [&] { ++finished; });
    QObject::connect(reply, &QNetworkReply::readyRead, [&] { source.cancel(); });
    const HttpResponse response = QCoro::waitFor(std::move(task));
    EXPECT_TRUE(processEventsUntil([&] { return peer.connectionsClosed() == peer.connectionsOpened(); }));
    EXPECT_TRUE(response.cancelled);
    EXPECT_FALSE(response.timedOut);
    EXPECT_EQ(response.status, 200);
    EXPECT_FALSE(response.answerLost());
    EXPECT_EQ(finished, 1);
}

TEST(HttpClientWritePath, AnswersOfAnOrdinaryPeerComeBackAsTheyAre)
{
    LoopbackServer server;
    ScriptedResponse redirect = ScriptedResponse::json(307, "{}");
    redirect.headers = {{"Location", "/v1/elsewhere"}};
    ScriptedResponse page = ScriptedResponse::json(200, "<html><body>Sign in to the network</body></html>");
    page.contentType = "text/html";
    const struct
    {
        const char *name;
        ScriptedResponse answer;
        int status;
        QByteArray body;
        std::optional<qint64> maxBodyBytes;
        bool tooLarge;
    } rows[] = {
        {"JSON with a length", ScriptedResponse::json(201, R"({"id":"m1"})"), 201, R"({"id":"m1"})", {}, false},
        {"an event stream in chunks",
         ScriptedResponse::eventStream({{"data: one\n\n", 0ms}, {"data: two\n\n", 10ms}}),
         200,
         "data: one\n\ndata: two\n\n",
         {},
         false},
        {"no content", ScriptedResponse::json(204, ""), 204, "", {}, false},
        {"a redirect, not followed", redirect, 307, "{}", {}, false},
        {"a portal's page", page, 200, "<html><body>Sign in to the network</body></html>", {}, false},
        {"a declared length over the bound", ScriptedResponse::json(200, std::string(101, 'a')), 200, "", 100, true},
        {"chunks over the bound",
         ScriptedResponse::eventStream({{std::string(60, 'a'), 0ms}, {std::string(60, 'b'), 5ms}}), 200, "", 100, true},
        {"exactly the bound", ScriptedResponse::json(200, std::string(100, 'a')), 200, QByteArray(100, 'a'), 100,
         false},
    };
    int index = 0;
    for (const auto &row : rows) {
        const std::string path = "/v1/row" + std::to_string(index++);
        server.enqueue("POST", path, row.answer);
        HttpRequest request = post(server.url(QString::fromStdString(path)));
        request.maxBodyBytes = row.maxBodyBytes;
        const int before = server.count("POST", "/v1/elsewhere");
        const Outcome outcome = sendCounting(request);
        const HttpResponse &response = outcome.response;
        EXPECT_EQ(response.status, row.status) << row.name;
        EXPECT_EQ(response.body, row.body) << row.name;
        EXPECT_EQ(response.bodyTooLarge, row.tooLarge) << row.name;
        EXPECT_EQ(response.networkError, QNetworkReply::NoError) << row.name;
        EXPECT_TRUE(response.requestSent) << row.name;
        EXPECT_EQ(outcome.finishedSignals, 1) << row.name;
        EXPECT_EQ(server.count("POST", "/v1/elsewhere"), before) << row.name;
        EXPECT_EQ(server.count("POST", path), 1) << row.name;
        if (!row.body.isEmpty()) {
            EXPECT_EQ(response.header("content-type").toStdString(), row.answer.contentType) << row.name;
        }
    }
}

TEST(HttpClientWritePath, ARefusedConnectionSentNothing)
{
    const Outcome outcome = sendCounting(post(QUrl(QStringLiteral("http://127.0.0.1:1/v1/send"))));
    EXPECT_EQ(outcome.response.networkError, QNetworkReply::ConnectionRefusedError);
    EXPECT_FALSE(outcome.response.requestSent);
    EXPECT_FALSE(outcome.response.answerLost());
    EXPECT_EQ(outcome.finishedSignals, 1);
}

QCoro::Task<bool> headOf(HttpStream &stream)
{
    const bool head = co_await stream.waitForHead();
    co_return head;
}

bool hasLowDelay(const QAbstractSocket &socket)
{
    int value = 0;
    socklen_t size = sizeof(value);
    if (getsockopt(int(socket.socketDescriptor()), IPPROTO_TCP, TCP_NODELAY, &value, &size) != 0)
        return false;
    return value != 0;
}

TEST(HttpClientWritePath, AStreamedWriteWaitsForNoAckAndTellsALostAnswer)
{
    RawHttpPeer peer;
    // The stream stays open while the socket is asked; leaving the scope ends it.
    peer.answer({Answer{{{"HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\nTransfer-Encoding: chunked\r\n\r\n"
                          "b\r\ndata: one\n\n\r\n"}},
                        false},
                 RawHttpPeer::closeAtOnce()});
    const QUrl url = peer.url(QStringLiteral("/v1/chat/completions"));
    const QList<QNetworkReply *> before = HttpClient::networkManager()->findChildren<QNetworkReply *>();
    {
        HttpStream stream(post(url));
        ASSERT_TRUE(QCoro::waitFor(headOf(stream)));
        QNetworkReply *reply = replyTo(url, before);
        ASSERT_NE(reply, nullptr);
        const auto *socket = reply->findChild<QAbstractSocket *>();
        ASSERT_NE(socket, nullptr);
        EXPECT_TRUE(hasLowDelay(*socket)) << "the last small segment of a long request must not wait";
        EXPECT_EQ(QCoro::waitFor(stream.read()), "data: one\n\n");
        EXPECT_TRUE(stream.requestSent());
        EXPECT_FALSE(stream.answerLost());
    }
    HttpStream lost(post(url));
    EXPECT_FALSE(QCoro::waitFor(headOf(lost)));
    EXPECT_TRUE(lost.requestSent());
    EXPECT_TRUE(lost.answerLost());
    EXPECT_EQ(lost.error(), QNetworkReply::RemoteHostClosedError);
    EXPECT_EQ(peer.requests().size(), 2u);
}

// A certificate made for the test: self-signed for `name`, valid for a day.
struct Certificate
{
    QSslCertificate certificate;
    QSslKey key;
};

std::optional<Certificate> makeCertificate(const QString &folder, const QString &name)
{
    const QString openssl = QStandardPaths::findExecutable(QStringLiteral("openssl"));
    if (openssl.isEmpty())
        return std::nullopt;
    const QString keyFile = folder + u'/' + name + QStringLiteral(".key");
    const QString certificateFile = folder + u'/' + name + QStringLiteral(".pem");
    QProcess process;
    process.start(openssl,
                  {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("ec"),
                   QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
                   QStringLiteral("-days"), QStringLiteral("1"), QStringLiteral("-subj"), QStringLiteral("/CN=") + name,
                   QStringLiteral("-addext"), QStringLiteral("subjectAltName=DNS:") + name, QStringLiteral("-keyout"),
                   keyFile, QStringLiteral("-out"), certificateFile});
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return std::nullopt;
    QFile keyIn(keyFile);
    QFile certificateIn(certificateFile);
    if (!keyIn.open(QIODevice::ReadOnly) || !certificateIn.open(QIODevice::ReadOnly))
        return std::nullopt;
    Certificate made{QSslCertificate(certificateIn.readAll()), QSslKey(keyIn.readAll(), QSsl::Ec)};
    if (made.certificate.isNull() || made.key.isNull())
        return std::nullopt;
    return made;
}

// The process's default TLS configuration trusting `authority` too, for as long as this lives.
class ScopedTrust
{
public:
    explicit ScopedTrust(const QSslCertificate &authority)
        : m_before(QSslConfiguration::defaultConfiguration())
    {
        QSslConfiguration trusting = m_before;
        trusting.addCaCertificate(authority);
        QSslConfiguration::setDefaultConfiguration(trusting);
    }
    ~ScopedTrust() { QSslConfiguration::setDefaultConfiguration(m_before); }

private:
    QSslConfiguration m_before;
};

TEST(HttpClientWritePath, TlsIsVerifiedAgainstTheSystemsTrustAndTheHostName)
{
    if (!QSslSocket::supportsSsl())
        GTEST_SKIP() << "no TLS backend";
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const std::optional<Certificate> local = makeCertificate(folder.path(), QStringLiteral("localhost"));
    const std::optional<Certificate> other = makeCertificate(folder.path(), QStringLiteral("other.example"));
    if (!local || !other)
        GTEST_SKIP() << "openssl could not make a test certificate";

    const struct
    {
        const char *name;
        const Certificate &served;
        bool trusted;
        int status;
        QNetworkReply::NetworkError error;
    } rows[] = {
        {"a certificate nobody trusts", *local, false, 0, QNetworkReply::SslHandshakeFailedError},
        {"a trusted certificate for another name", *other, true, 0, QNetworkReply::SslHandshakeFailedError},
        {"a trusted certificate for this name", *local, true, 201, QNetworkReply::NoError},
    };
    for (const auto &row : rows) {
        RawHttpPeer peer(row.served.certificate, row.served.key);
        peer.answer({RawHttpPeer::whole("HTTP/1.1 201 Created\r\nContent-Length: 2\r\n\r\nok")});
        std::optional<ScopedTrust> trust;
        if (row.trusted)
            trust.emplace(row.served.certificate);
        const Outcome outcome
            = sendCounting(post(peer.url(QStringLiteral("/v1/send"), QStringLiteral("localhost"))), &peer);
        EXPECT_EQ(outcome.response.status, row.status) << row.name;
        EXPECT_EQ(outcome.response.networkError, row.error)
            << row.name << ": " << outcome.response.errorString.toStdString();
        EXPECT_EQ(outcome.response.requestSent, row.error == QNetworkReply::NoError) << row.name;
        EXPECT_FALSE(outcome.response.answerLost()) << row.name;
        EXPECT_EQ(peer.requests().size(), row.error == QNetworkReply::NoError ? 1u : 0u) << row.name;
        EXPECT_EQ(outcome.finishedSignals, 1) << row.name;
    }
}

} // namespace
