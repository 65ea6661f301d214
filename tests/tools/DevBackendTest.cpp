#include "core/Services/Http/HttpClient.h"
#include "tools/devbackend/DevBackend.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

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

HttpResponse sendTo(const devbackend::DevBackend &backend, const QByteArray &method, const QString &target,
                    const QByteArray &body = {})
{
    HttpRequest request{.method = method, .url = QUrl(backend.baseUrl() + target), .body = body};
    request.setHeader("Authorization", "Bearer dev-token");
    if (!body.isEmpty())
        request.setHeader("Content-Type", "application/json");
    return QCoro::waitFor(HttpClient::send(request));
}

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
        sendTo(backend, c.method, c.target, c.body);
        recordOf(backend); // a first read, which the second must not list
        const QJsonArray record = recordOf(backend);
        ASSERT_EQ(record.size(), 1) << QJsonDocument(record).toJson().toStdString();
        const QJsonObject expected{{QStringLiteral("method"), QString::fromLatin1(c.method)},
                                   {QStringLiteral("path"), c.expectedPath},
                                   {QStringLiteral("query"), c.expectedQuery},
                                   {QStringLiteral("body"), QString::fromUtf8(c.body)}};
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
        const QJsonObject turn{{QStringLiteral("stream"), true},
                               {QStringLiteral("messages"),
                                QJsonArray{QJsonObject{{QStringLiteral("role"), QStringLiteral("user")},
                                                       {QStringLiteral("content"), c.message}}}}};
        const HttpResponse response = sendTo(backend, "POST", QStringLiteral("/v1/chat/completions"),
                                             QJsonDocument(turn).toJson(QJsonDocument::Compact));
        ASSERT_EQ(response.status, 200);
        QString text;
        for (const QByteArray &line : response.body.split('\n')) {
            if (!line.startsWith("data: {"))
                continue;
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
        for (const QString &tag : {QStringLiteral("<gmail>"), QStringLiteral("<calendar>"), QStringLiteral("<slack>")})
            EXPECT_EQ(text.contains(tag), tag == c.expectedTag) << tag.toStdString() << " in " << text.toStdString();
        EXPECT_TRUE(response.body.contains("data: [DONE]"));
    }
}
