#include "tools/devbackend/DevBackend.h"
#include "core/Services/Http/HttpClient.h"
#include "tools/devbackend/ChatRoutes.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

using namespace quillstead;

TEST(DevBackend, ListensOnLoopbackAndRecordsRequests)
{
    devbackend::DevBackend backend;
    ASSERT_TRUE(backend.start());
    EXPECT_TRUE(backend.baseUrl().startsWith(QLatin1String("http://127.0.0.1:")));
    HttpRequest request{.url = QUrl(backend.baseUrl() + QStringLiteral("/health"))};
    const HttpResponse response = QCoro::waitFor(HttpClient::send(request));
    EXPECT_EQ(response.status, 200);
    ASSERT_EQ(backend.requests().size(), 1u);
    EXPECT_EQ(backend.requests()[0].path, "/health");
}

namespace {

// Sends one request and blocks until its response is there. The token goes along each time, so
// routes that refuse callers without one can be used; the content type is set only when there is a
// body.
HttpResponse sendTo(const devbackend::DevBackend &backend, const QByteArray &method, const QString &target,
                    const QByteArray &body = {})
{
    HttpRequest request{.method = method, .url = QUrl(backend.baseUrl() + target), .body = body};
    request.setHeader("Authorization", "Bearer dev-token");
    if (!body.isEmpty())
        request.setHeader("Content-Type", "application/json");
    return QCoro::waitFor(HttpClient::send(request));
}

// A streamed turn whose last user message is `message`.
QByteArray chatTurn(const QString &message)
{
    const QJsonObject turn{{QStringLiteral("stream"), true},
                           {QStringLiteral("messages"),
                            QJsonArray{QJsonObject{{QStringLiteral("role"), QStringLiteral("user")},
                                                   {QStringLiteral("content"), message}}}}};
    return QJsonDocument(turn).toJson(QJsonDocument::Compact);
}

// The text of an event stream's deltas, in order.
QString replyText(const QByteArray &body)
{
    QString text;
    for (const QByteArray &line : body.split('\n')) {
        // Skips the blank lines between blocks and the closing "data: [DONE]", which holds no JSON
        // object.
        if (!line.startsWith("data: {"))
            continue;
        // Drops the six characters of "data: " and parses the rest. An event whose first choice
        // has a delta with content "Hi" adds Hi; one that lacks any of these keys adds nothing,
        // since each missing step yields an empty value.
        const QJsonObject event = QJsonDocument::fromJson(line.mid(6)).object();
        text += event.value(QLatin1String("choices"))
                    .toArray()
                    .at(0)
                    .toObject()
                    .value(QLatin1String("delta"))
                    .toObject()
                    .value(QLatin1String("content"))
                    .toString();
    }
    return text;
}

// Reads the record over HTTP, as a caller outside the process would. An answer that is no JSON
// array gives an empty one, which the size check in the test then catches.
QJsonArray recordOf(const devbackend::DevBackend &backend)
{
    const HttpResponse response = sendTo(backend, "GET", QStringLiteral("/__dev/requests"));
    EXPECT_EQ(response.status, 200);
    return QJsonDocument::fromJson(response.body).array();
}

} // namespace

// A journey reads what the stand-in answered from outside the process: each request as it came, its
// body as text, and never the reads of the record itself.
TEST(DevBackend, ItsRecordOfRequestsReadsOverHttp)
{
    struct Case
    {
        const char *name;
        QByteArray method;
        QString target;
        QByteArray body;
        QString expectedPath;
        // A key given once maps to a string, a repeated key to an array in the order sent:
        // id=a&id=b becomes id with a and b.
        QJsonObject expectedQuery;
    };
    const std::vector<Case> cases{
        {"a read with its query",
         "GET",
         QStringLiteral("/health?probe=1&who=journey"),
         {},
         QStringLiteral("/health"),
         QJsonObject{{QStringLiteral("probe"), QStringLiteral("1")},
                     {QStringLiteral("who"), QStringLiteral("journey")}}},
        {"a repeated query key keeps every value",
         "GET",
         QStringLiteral("/health?id=a&id=b"),
         {},
         QStringLiteral("/health"),
         QJsonObject{{QStringLiteral("id"), QJsonArray{QStringLiteral("a"), QStringLiteral("b")}}}},
        {"a send with a body that is not ASCII",
         "POST",
         QStringLiteral("/api/chat.postMessage"),
         QByteArray(R"({"channel":"D1","text":"Grüße"})"),
         QStringLiteral("/api/chat.postMessage"),
         {}},
        {"a route that does not exist",
         "DELETE",
         QStringLiteral("/no/such/route"),
         {},
         QStringLiteral("/no/such/route"),
         {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        devbackend::DevBackend backend;
        ASSERT_TRUE(backend.start());
        // The response is ignored on purpose, because requests that match no route have to be
        // recorded as well.
        sendTo(backend, c.method, c.target, c.body);
        recordOf(backend); // a first read, which the second must not list
        const QJsonArray record = recordOf(backend);
        ASSERT_EQ(record.size(), 1) << QJsonDocument(record).toJson().toStdString();
        const QJsonObject expected{{QStringLiteral("method"), QString::fromLatin1(c.method)},
                                   {QStringLiteral("path"), c.expectedPath},
                                   {QStringLiteral("query"), c.expectedQuery},
                                   {QStringLiteral("body"), QString::fromUtf8(c.body)}};
        // Whole objects are compared, so an extra or missing field fails too. A request without
        // query or body must still show an empty object and an empty string.
        EXPECT_EQ(record.at(0).toObject(), expected) << QJsonDocument(record).toJson().toStdString();
    }
}

// A last user message that asks for a card gets a reply carrying that card's action tag; any other
// message gets the usual echo.
TEST(DevBackend, AskedForACardTheChatRepliesWithItsTag)
{
    struct Case
    {
        const char *name;
        QString message;
        QString expectedTag; // empty: no tag at all
    };
    // The phrase counts only at the start of the message: "dev card: mail to Ann please" gives the
    // mail tag, while "what is a dev card: mail?" gives none.
    const std::vector<Case> cases{
        {"mail", QStringLiteral("dev card: mail"), QStringLiteral("<gmail>")},
        {"calendar", QStringLiteral("dev card: calendar"), QStringLiteral("<calendar>")},
        {"slack", QStringLiteral("dev card: slack"), QStringLiteral("<slack>")},
        {"words after the card's name", QStringLiteral("dev card: mail to Ann please"), QStringLiteral("<gmail>")},
        {"an unknown card", QStringLiteral("dev card: fax"), QString()},
        {"the phrase inside a sentence", QStringLiteral("what is a dev card: mail?"), QString()},
        {"the spoken calendar ask", QStringLiteral("Schedule a meeting on monday"), QStringLiteral("<calendar>")},
        {"the spoken ask inside a sentence", QStringLiteral("please schedule a meeting"), QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        devbackend::DevBackend backend;
        ASSERT_TRUE(backend.start());
        const HttpResponse response
            = sendTo(backend, "POST", QStringLiteral("/v1/chat/completions"), chatTurn(c.message));
        ASSERT_EQ(response.status, 200);
        const QString text = replyText(response.body);
        // Each tag must be present exactly when it is the expected one, so a reply with two tags
        // fails. With an empty expectedTag no comparison holds, and none of the three may appear.
        for (const QString &tag : {QStringLiteral("<gmail>"), QStringLiteral("<calendar>"), QStringLiteral("<slack>")})
            EXPECT_EQ(text.contains(tag), tag == c.expectedTag) << tag.toStdString() << " in " << text.toStdString();
        EXPECT_TRUE(response.body.contains("data: [DONE]"));
    }
}

namespace {

// What a client reads of a streamed turn, from its own thread so that the test can stop the server
// while the reply is held open.
class StreamReader
{
public:
    // The thread captures port and turn by value, because the caller's turn may be a temporary
    // that is gone before the request is sent.
    StreamReader(int port, const QByteArray &turn)
        : m_thread([this, port, turn] {
            httplib::Client client("127.0.0.1", port);
            httplib::Request request;
            request.method = "POST";
            request.path = "/v1/chat/completions";
            request.headers = {{"Authorization", "Bearer dev-token"}};
            request.set_header("Content-Type", "application/json");
            request.body = turn.toStdString();
            // Called on the reader's thread for each chunk that arrives. Returning true keeps the
            // transfer going; false would cancel it.
            request.content_receiver = [this](const char *data, size_t length, uint64_t, uint64_t) {
                std::lock_guard lock(m_mutex);
                m_body.append(data, static_cast<qsizetype>(length));
                m_grown.notify_all();
                return true;
            };
            // Returns when the reply is complete or the connection breaks. The result is ignored
            // because a server that stops in mid-reply is an expected end here; both cases set
            // m_ended and wake the waiting test.
            client.send(request);
            std::lock_guard lock(m_mutex);
            m_ended = true;
            m_grown.notify_all();
        })
    {
    }
    // Joining waits for the connection to end. The test declares its reader after the backend, so
    // the reader is destroyed first: a held reply needs backend.stop() before that, or this would
    // block.
    ~StreamReader() { m_thread.join(); }

    // The body once it holds `blocks` event blocks or the connection ended.
    QByteArray waitForBlocks(qsizetype blocks)
    {
        std::unique_lock lock(m_mutex);
        // Blocks end in a blank line, and the whole body is counted each time, so a separator
        // split over two chunks is still found. The end of the connection also wakes the wait, or
        // a reply that is too short would block it forever.
        m_grown.wait(lock, [&] { return m_ended || m_body.count("\n\n") >= blocks; });
        return m_body;
    }
    QByteArray waitForEnd()
    {
        std::unique_lock lock(m_mutex);
        m_grown.wait(lock, [&] { return m_ended; });
        return m_body;
    }

private:
    // Guards m_body and m_ended, which the reader's thread writes and the test's thread reads.
    std::mutex m_mutex;
    std::condition_variable m_grown;
    QByteArray m_body;
    bool m_ended = false;
    std::thread m_thread; // last: started once the rest is there
};

} // namespace

// A reply to a message that starts with the held prefix stops after half its blocks and the
// connection stays open until the server stops; the client never reads its end. Other replies,
// and every reply while no prefix is set, are whole.
TEST(DevBackend, AHeldReplyStopsHalfwayUntilTheServerStops)
{
    struct Case
    {
        const char *name;
        QString prefix;
        QString message;
        bool held;
    };
    const std::vector<Case> cases{
        {"a message with the prefix", QStringLiteral("dev hold"), QStringLiteral("dev hold: where are we?"), true},
        {"the prefix inside a sentence", QStringLiteral("dev hold"), QStringLiteral("so dev hold: this"), false},
        {"no prefix set", QString(), QStringLiteral("dev hold: where are we?"), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        devbackend::DevBackend backend;
        ASSERT_TRUE(backend.start());
        // Fetched before any prefix is set, so this is the complete reply that the second one is
        // measured against.
        const QByteArray whole
            = sendTo(backend, "POST", QStringLiteral("/v1/chat/completions"), chatTurn(c.message)).body;
        ASSERT_TRUE(whole.endsWith("data: [DONE]\n\n"));
        // The closing [DONE] block is counted too, and the division rounds down: nine blocks would
        // give four.
        const qsizetype half = whole.count("\n\n") / 2;

        // An empty prefix holds nothing, although any message could be said to start with it.
        devbackend::holdRepliesTo(backend, c.prefix);
        StreamReader reader(backend.port(), chatTurn(c.message));
        if (c.held) {
            // Waits for the half to arrive before stopping the server; stopping sooner could cut
            // off blocks still on their way.
            const QByteArray first = reader.waitForBlocks(half);
            backend.stop();
            const QByteArray read = reader.waitForEnd();
            // The wait above returns at half or more, so both checks are needed: nothing came
            // after it, and it was exactly half.
            EXPECT_EQ(read, first);
            EXPECT_EQ(read.count("\n\n"), half);
            EXPECT_TRUE(whole.startsWith(read));
            EXPECT_TRUE(replyText(read).contains(QStringLiteral("You said: ") + c.message));
        } else {
            // The server is still running here, so reaching the end shows that the reply closed by
            // itself.
            EXPECT_EQ(reader.waitForEnd(), whole);
        }
    }
}
