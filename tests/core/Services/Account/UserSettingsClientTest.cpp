/*
 * Exercises the settings client's read and write paths against the loopback server with a scripted
 * access token. Reading returns a record, nothing, or an error whose kind separates configuration,
 * sign-in, transport, status and decoding problems. Writing reports no error to its caller; a
 * refused write shows up only in the log. The base URL is passed to the constructor here, so no
 * application configuration is involved.
 */
#include "core/Services/Account/UserSettingsClient.h"
#include "tests/support/LogCapture.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/ScriptedTokenProvider.h"
#include "tests/support/WaitForTask.h"

#include <gtest/gtest.h>

using namespace quillstead;
using Kind = UserSettingsClient::ClientError::Kind;

namespace {

const std::string kPath = "/v1/user/settings";

// Reduces a failed read to its kind, so one line can compare it; a read that ends without an error
// gives nullopt.
std::optional<Kind> failureKind(QCoro::Task<std::optional<UserSettingsHydrate>> task)
{
    const auto error = test::failureOf<UserSettingsClient::ClientError>(std::move(task));
    return error ? std::optional<Kind>(error->kind()) : std::nullopt;
}

} // namespace

TEST(UserSettingsClient, ReadsTheSettingsAndTellsFailuresApart)
{
    test::ScopedTokenProvider tokens;
    test::LoopbackServer server;
    // The four answers are consumed in this order by the four reads below, so adding or moving a
    // read shifts what the later ones receive.
    server.enqueue("GET", kPath, test::ScriptedResponse::json(200, R"({"chat_model":"m1"})"));
    server.enqueue("GET", kPath, test::ScriptedResponse::json(404, "{}"));
    server.enqueue("GET", kPath, test::ScriptedResponse::json(401, "{}"));
    server.enqueue("GET", kPath, test::ScriptedResponse::json(200, R"({"hotkey_keycode":"49"})"));
    // The space and newline around the URL must be tolerated, or the first read would not reach
    // the server.
    UserSettingsClient client(QStringLiteral(" ") + server.url().toString() + QStringLiteral("\n"));

    const auto record = test::succeed<UserSettingsClient::ClientError>(client.hydrate());
    ASSERT_TRUE(record);
    EXPECT_EQ(record->chat_model, QStringLiteral("m1"));
    // This client sends the access token, where the team client sends the id token. A read has no
    // body and so no content type.
    EXPECT_EQ(server.requests()[0].header("Authorization"), "Bearer access-1");
    EXPECT_EQ(server.requests()[0].header("Content-Type"), "");
    EXPECT_FALSE(test::succeed<UserSettingsClient::ClientError>(client.hydrate())); // 404
    const auto unauthorised = test::failureOf<UserSettingsClient::ClientError>(client.hydrate());
    ASSERT_TRUE(unauthorised);
    EXPECT_EQ(unauthorised->kind(), Kind::http);
    EXPECT_EQ(unauthorised->status(), 401);
    // A 401 is reported as a plain http error, without the refresh and retry that the team client
    // performs.
    EXPECT_EQ(tokens.provider.forcedRefreshes, 0);
    EXPECT_EQ(failureKind(client.hydrate()), Kind::decode);

    EXPECT_EQ(failureKind(UserSettingsClient(QStringLiteral("REPLACE_ME")).hydrate()), Kind::notConfigured);
    EXPECT_EQ(failureKind(UserSettingsClient(QStringLiteral("http://127.0.0.1:1")).hydrate()), Kind::transport);
    tokens.provider.accessToken.reset();
    EXPECT_EQ(failureKind(client.hydrate()), Kind::notSignedIn);
}

TEST(UserSettingsClient, WritesOneModelKeyAndNeverFails)
{
    test::ScopedTokenProvider tokens;
    test::LoopbackServer server;
    server.enqueue("POST", kPath, test::ScriptedResponse::json(500, "{}"));
    UserSettingsClient client(server.url().toString());
    test::LogCapture logs("com.quillstead.user-settings");
    // An empty model is sent as an explicit null, not left out. The 500 must not surface as an
    // error; the log line is its only trace.
    QCoro::waitFor(client.setChatModel(std::nullopt));
    EXPECT_EQ(logs.messages(), QStringList{QStringLiteral("settings put non-2xx: 500")});
    QCoro::waitFor(client.setCatchupModel(QStringLiteral("m2")));
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].body, R"({"chat_model":null})");
    EXPECT_EQ(requests[1].body, R"({"catchup_model":"m2"})");
    EXPECT_EQ(requests[1].header("Content-Type"), "application/json");

    // The placeholder marker counts as unconfigured even behind a proper scheme and host. Both
    // setters then finish quietly, and the request count stays at 2.
    UserSettingsClient unconfigured(QStringLiteral("https://x.example/REPLACE_"));
    EXPECT_FALSE(unconfigured.isConfigured());
    QCoro::waitFor(unconfigured.setChatModel(QStringLiteral("m")));
    QCoro::waitFor(unconfigured.setCatchupModel(QStringLiteral("m")));
    EXPECT_EQ(server.requests().size(), 2u);
}
