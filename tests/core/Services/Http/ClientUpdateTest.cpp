#include "core/Services/Http/ClientUpdate.h"
#include "core/Services/Http/BackendHTTP.h"
#include "tests/support/LoopbackServer.h"

#include <QCoro/QCoroTask>
#include <gtest/gtest.h>

using namespace quillstead;
using namespace quillstead::test;

namespace {

struct HeaderCase
{
    const char *name;
    std::optional<QString> build;
    std::optional<QString> expected;
};

TEST(ClientVersionHeader, AcceptsOnlyTrimmedNumeralsAndFullStops)
{
    const std::vector<HeaderCase> cases = {
        {"padded build", QStringLiteral(" 1204\n"), QStringLiteral("linux/1204")},
        {"dotted build", QStringLiteral("1.2.3"), QStringLiteral("linux/1.2.3")},
        {"full stop alone", QStringLiteral("."), QStringLiteral("linux/.")},
        {"other-script digits", QStringLiteral("\u0661\u0662"), QStringLiteral("linux/\u0661\u0662")},
        {"missing bundle value", QStringLiteral("?"), std::nullopt},
        {"empty", QString(), std::nullopt},
        {"blank", QStringLiteral(" \t\n"), std::nullopt},
        {"no build", std::nullopt, std::nullopt},
        {"letter inside", QStringLiteral("1.2b"), std::nullopt},
        {"inner space", QStringLiteral("1 2"), std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ClientVersionHeader::value(QStringLiteral("linux"), c.build), c.expected) << c.name;
    EXPECT_STREQ(ClientVersionHeader::name, "X-Ondi-Client");
    EXPECT_TRUE(ClientUpdateRequired::isUpdateRequired(426));
    EXPECT_FALSE(ClientUpdateRequired::isUpdateRequired(428));
}

class BackendHTTPTest : public ::testing::Test
{
protected:
    HttpRequest request(const QString &path)
    {
        HttpRequest r;
        r.url = server.url(path);
        return r;
    }
    HttpResponse send(const BackendHTTP &layer, HttpRequest r) { return QCoro::waitFor(layer.send(std::move(r))); }

    LoopbackServer server;
    BackendHTTP layer;
    int hookCalls = 0;
};

TEST_F(BackendHTTPTest, UnconfiguredLayerPassesRequestsAndAnswersUnchanged)
{
    server.enqueue("GET", "/v1/thing", ScriptedResponse::json(426, R"({"code":"client_update_required"})"));
    HttpRequest r = request(QStringLiteral("/v1/thing"));
    r.setHeader("X-Ondi-Client", "linux/7");
    const HttpResponse response = send(layer, r);
    EXPECT_EQ(response.status, 426);
    EXPECT_EQ(response.body, QByteArray(R"({"code":"client_update_required"})"));
    EXPECT_EQ(server.requests().at(0).header("X-Ondi-Client"), "linux/7"); // untouched
}

TEST_F(BackendHTTPTest, StampsTheHeaderAndReportsEvery426)
{
    layer.configure(QStringLiteral("linux/42"), [this] { ++hookCalls; });
    server.enqueue("POST", "/chat/sessions", ScriptedResponse::json(426, "{}"));
    server.enqueue("POST", "/chat/sessions", ScriptedResponse::json(200, "{}"));
    server.enqueue("POST", "/chat/sessions", ScriptedResponse::json(426, "{}"));
    HttpRequest r = request(QStringLiteral("/chat/sessions"));
    r.method = "POST";
    r.setHeader("x-ondi-client", "stale");

    EXPECT_EQ(send(layer, r).status, 426);
    EXPECT_EQ(send(layer, r).status, 200);
    EXPECT_EQ(send(layer, r).status, 426);
    EXPECT_EQ(hookCalls, 2); // once per 426 answer, no memory of earlier reports

    const auto seen = server.requests();
    ASSERT_EQ(seen.size(), 3u);
    for (const auto &s : seen) {
        EXPECT_EQ(s.header("X-Ondi-Client"), "linux/42");
        int copies = 0;
        for (const auto &[name, value] : s.headers)
            copies += strcasecmp(name.c_str(), "X-Ondi-Client") == 0 ? 1 : 0;
        EXPECT_EQ(copies, 1);
    }
}

TEST_F(BackendHTTPTest, TransportFailuresNeverCallTheHookAndClearingTheHookStopsReports)
{
    layer.configure(QStringLiteral("linux/1"), [this] { ++hookCalls; });
    HttpRequest refused;
    refused.url = QUrl(QStringLiteral("http://127.0.0.1:1/x"));
    const HttpResponse failed = send(layer, refused);
    EXPECT_FALSE(failed.headReceived());
    EXPECT_EQ(failed.networkError, QNetworkReply::ConnectionRefusedError);

    CancellationSource cancelled;
    cancelled.cancel();
    EXPECT_TRUE(QCoro::waitFor(layer.send(request(QStringLiteral("/x")), cancelled.token())).cancelled);
    EXPECT_EQ(hookCalls, 0);

    layer.configure(QStringLiteral("linux/1"), {});
    server.enqueue("GET", "/x", ScriptedResponse::json(426, "{}"));
    EXPECT_EQ(send(layer, request(QStringLiteral("/x"))).status, 426);
    EXPECT_EQ(hookCalls, 0);

    layer.configure(std::nullopt, {});
    send(layer, request(QStringLiteral("/x")));
    EXPECT_EQ(server.requests().back().header("X-Ondi-Client"), "");
}

TEST_F(BackendHTTPTest, TheHookMayReconfigureTheLayerWithoutDeadlock)
{
    layer.configure(QStringLiteral("linux/1"), [this] {
        ++hookCalls;
        layer.configure(QStringLiteral("linux/2"), {});
    });
    server.enqueue("GET", "/x", ScriptedResponse::json(426, "{}"));
    send(layer, request(QStringLiteral("/x")));
    send(layer, request(QStringLiteral("/x")));
    EXPECT_EQ(hookCalls, 1);
    EXPECT_EQ(server.requests().back().header("X-Ondi-Client"), "linux/2");
}

struct InstallCase
{
    const char *name;
    AutoUpdateActivity activity;
    bool required;
    bool expected;
};

TEST(AutoUpdatePolicy, DecidesInTheTableOrder)
{
    const std::vector<InstallCase> cases = {
        {"voice busy beats required", {.voiceOrApprovalBusy = true}, true, false},
        {"required with turns running", {.agentTurnsInFlight = 3, .appIsFrontmost = true}, true, true},
        {"optional with a turn running", {.agentTurnsInFlight = 1}, false, false},
        {"optional with an upload running", {.operationsInFlight = 1}, false, false},
        {"frontmost 299.9 s idle", {.appIsFrontmost = true, .secondsSinceUserInput = 299.9}, false, false},
        {"frontmost 300 s idle", {.appIsFrontmost = true, .secondsSinceUserInput = 300}, false, true},
        {"background 5 s idle", {.secondsSinceUserInput = 5}, false, true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(AutoUpdatePolicy::canInstallNow(c.activity, c.required), c.expected) << c.name;
}

} // namespace
