/*
 * Runs the real settings store and seed client over HTTP against a development backend started
 * inside the test. The fixture starts the backend, points the configuration at its address and
 * binds an account, and the tests then drive the clients by blocking on their tasks. Results are
 * read in two places: the local defaults the store writes to, and the list of requests the backend
 * recorded.
 */
#include "app/Services/Account/SeedDefaultsClient.h"
#include "app/Services/Account/UserSettingsStore.h"
#include "core/Services/Account/AccountScope.h"
#include "core/Services/Http/HttpClient.h"
#include "tests/support/ScopedAppConfig.h"
#include "tests/support/ScriptedTokenProvider.h"
#include "tests/support/TempFixtures.h"
#include "tools/devbackend/DevBackend.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

using namespace quillstead;

namespace {

// The settings store and the seed client against the stand-in backend.
class AccountBackendTest : public ::testing::Test
{
protected:
    // The order matters: the backend has to be running before its address goes into the
    // configuration, and an account has to be bound before a test body uses a client.
    AccountBackendTest()
    {
        EXPECT_TRUE(backend.start());
        config = std::make_unique<test::ScopedAppConfig>(
            QHash<QString, QString>{{AppConfig::ContactsApiBaseUrl, backend.baseUrl()}});
        AccountScope::bind(QStringLiteral("user-a"));
    }
    ~AccountBackendTest() override { AccountScope::clear(); }

    // The backend records a request after answering it: wait until the expected number is in.
    bool seen(const std::string &method, const std::string &path, int expected)
    {
        // The wait ends at "at least", and the second count then demands equality. With 1 expected
        // and 2 recorded, the wait stops at once and the result is false.
        return test::processEventsUntil([&] { return count(method, path) >= expected; }, 2000)
            && count(method, path) == expected;
    }

    int count(const std::string &method, const std::string &path)
    {
        int n = 0;
        // Each comparison is a bool that adds 0 or 1 to the total.
        for (const auto &request : backend.requests())
            n += request.method == method && request.path == path;
        return n;
    }

    test::ScopedTempDefaults temp;
    test::ScopedTokenProvider tokens;
    devbackend::DevBackend backend;
    // Held by pointer because it can only be built once the backend has an address. As the last
    // member it is destroyed first, so the configuration is withdrawn while the backend still
    // exists.
    std::unique_ptr<test::ScopedAppConfig> config;
};

TEST_F(AccountBackendTest, SettingsRoundTripThroughTheBackend)
{
    UserSettingsStore store;
    QCoro::waitFor(store.hydrate()); // nothing stored yet: 404
    EXPECT_TRUE(store.didHydrate());

    QCoro::waitFor(store.setChatModel(QStringLiteral("model-x")));
    QCoro::waitFor(store.setDictationVocab({QStringLiteral("Acme")}));
    EXPECT_EQ(QCoro::waitFor(store.putStatus({{QStringLiteral("heard_about"), QStringLiteral("podcast")}})), 204);

    // Another device clears the chat model; the next hydrate removes it here too.
    QCoro::waitFor(store.setChatModel(std::nullopt));
    // Written past the store, so that the hydrate itself has a local value to remove.
    Defaults::shared().set(QStringLiteral("quillstead.model.chat"), QStringLiteral("stale"));
    QCoro::waitFor(store.hydrate());
    EXPECT_FALSE(store.chatModelId());
    EXPECT_EQ(Defaults::shared().stringList(QStringLiteral("quillstead.dictation.vocab")),
              QStringList{QStringLiteral("Acme")});

    // An expired token is refused: the store does not retry and changes nothing.
    tokens.provider.accessToken = QStringLiteral("expired-1");
    QCoro::waitFor(store.hydrate());
    EXPECT_EQ(Defaults::shared().stringList(QStringLiteral("quillstead.dictation.vocab")),
              QStringList{QStringLiteral("Acme")});
    EXPECT_EQ(tokens.provider.forcedRefreshes, 0);
}

TEST_F(AccountBackendTest, SeedingIsSentOncePerAccountAndAnOutdatedClientIsRefused)
{
    SeedDefaultsClient client;
    QCoro::waitFor(client.seed());
    // Same account and same client, so this call must not send a second request.
    QCoro::waitFor(client.seed());
    EXPECT_TRUE(seen("POST", "/v1/internal/seed-defaults", 1));

    HttpRequest demand{.method = "POST", .url = QUrl(backend.baseUrl() + QStringLiteral("/dev/account/minimum-build"))};
    demand.setJsonBody(QJsonDocument(QJsonObject{{QStringLiteral("build"), 5}}));
    // A fatal check, because the refusals below depend on the backend having accepted the new
    // minimum build.
    ASSERT_EQ(QCoro::waitFor(HttpClient::send(demand)).status, 200);

    // The 426 is a failed attempt: the next call tries again.
    AccountScope::bind(QStringLiteral("user-b"));
    QCoro::waitFor(client.seed());
    EXPECT_FALSE(client.didSeedThisLaunch(QStringLiteral("user-b")));
    QCoro::waitFor(client.seed());
    // The count covers the whole test: one request for user-a and two refused ones for user-b.
    EXPECT_TRUE(seen("POST", "/v1/internal/seed-defaults", 3));
}

} // namespace
