#include "app/Actions/GoogleTokenService.h"
#include "app/Actions/MicrosoftTokenService.h"
#include "core/Services/Account/AccountScope.h"
#include "core/Services/Config/AppConfig.h"
#include "tests/support/HeldAnswers.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/ManualClock.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ScopedAppConfig.h"
#include "tests/support/ScriptedTokenProvider.h"
#include "tests/support/TempFixtures.h"
#include "tests/support/WaitForTask.h"

#include <gtest/gtest.h>

using namespace quillstead;
using test::LoopbackServer;
using test::RecordedRequest;
using test::ScriptedResponse;
using Kind = TokenMintError::Kind;

namespace {

const std::string googleMint = "/integrations/google/token";
const std::string microsoftMint = "/integrations/microsoft/token";

std::string tokenAnswer(const char *token, int expiresIn = 3600)
{
    return QStringLiteral(R"({"access_token":"%1","expires_in":%2})")
        .arg(QLatin1String(token))
        .arg(expiresIn)
        .toStdString();
}

class TokenServicesTest : public ::testing::Test
{
protected:
    QString base() const { return backend.url().toString(QUrl::StripTrailingSlash); }
    std::string bodyOf(const std::string &path, size_t index) const
    {
        std::vector<std::string> bodies;
        for (const RecordedRequest &request : backend.requests())
            if (request.path == path)
                bodies.push_back(request.body);
        return index < bodies.size() ? bodies[index] : std::string("<none>");
    }
    template <typename T>
    std::shared_ptr<test::BackgroundCall<T>> start(QCoro::Task<T> task)
    {
        return calls.start(std::move(task));
    }
    template <typename T>
    void finish(const test::BackgroundCall<T> &call)
    {
        ASSERT_TRUE(test::BackgroundCalls::finish(call));
    }
    static bool arrived(const LoopbackServer &server, const std::string &path, int count)
    {
        return test::processEventsUntil([&] { return server.count("POST", path) >= count; });
    }
    bool arrived(const std::string &path, int count) { return arrived(backend, path, count); }

    test::ScopedTempDefaults defaults;
    test::ScopedTokenProvider tokens;
    test::ManualClock clock;
    SharedInstance<Clock>::ScopedOverride clockOverride{&clock};
    test::LoopbackServer backend;
    std::optional<test::ScopedAppConfig> config{std::in_place,
                                                QHash<QString, QString>{{AppConfig::IntegrationsApiBaseUrl, base()}}};
    test::BackgroundCalls calls;
    GoogleTokenService google;
    MicrosoftTokenService microsoft;
};

TEST_F(TokenServicesTest, MintsWithTheStoredAccessTokenAndNeverRefreshesIt)
{
    backend.enqueue("POST", googleMint, test::ScriptedResponse::json(200, tokenAnswer("g-1")));
    EXPECT_EQ(test::waitForTask(google.accessToken(std::nullopt)), QStringLiteral("g-1"));
    const test::RecordedRequest sent = backend.requests().front();
    EXPECT_EQ(sent.header("Authorization"), "Bearer access-1");
    EXPECT_EQ(sent.header("Content-Type"), "application/json");
    EXPECT_EQ(sent.body, "{}");

    backend.enqueue("POST", microsoftMint, test::ScriptedResponse::json(401, "{}"));
    const auto refused = test::failureOf<TokenMintError>(microsoft.credential(std::nullopt));
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->description(), QStringLiteral("Microsoft token endpoint returned HTTP 401."));
    EXPECT_EQ(backend.count("POST", microsoftMint), 1);
    EXPECT_EQ(tokens.provider.forcedRefreshes, 0);
    EXPECT_EQ(tokens.provider.sessionExpiredMarks, 0);
}

TEST_F(TokenServicesTest, TheBodyNamesTheAccountAsGivenTheCacheItsKey)
{
    struct Row
    {
        const char *name;
        std::optional<QString> account;
        std::string body;
        QString key;
    };
    const std::vector<Row> rows{
        {"absent", std::nullopt, "{}", QStringLiteral("__primary__")},
        {"empty", QString(), "{}", QStringLiteral("__primary__")},
        {"two blanks", QStringLiteral("  "), R"({"account":"  "})", QStringLiteral("__primary__")},
        {"an address with blanks", QStringLiteral(" a@example.com "), R"({"account":" a@example.com "})",
         QStringLiteral("a@example.com")},
    };
    backend.enqueue("POST", googleMint, test::ScriptedResponse::json(200, tokenAnswer("g")));
    for (size_t i = 0; i < rows.size(); ++i) {
        const Row &row = rows[i];
        SCOPED_TRACE(row.name);
        GoogleTokenService fresh;
        test::waitForTask(fresh.accessToken(row.account));
        EXPECT_EQ(bodyOf(googleMint, i), row.body);
        EXPECT_TRUE(fresh.cache().contains(row.key));
        EXPECT_EQ(fresh.cache().size(), 1);
    }
}

TEST_F(TokenServicesTest, FailuresByAnswer)
{
    struct Row
    {
        const char *name;
        bool google;
        test::ScriptedResponse answer;
        Kind kind;
        QString description;
    };
    const std::vector<Row> rows{
        {"404 google", true, test::ScriptedResponse::json(404, "{}"), Kind::notConnected,
         QStringLiteral("Google isn't connected. Visit your dashboard \u2192 Integrations to connect.")},
        {"404 microsoft", false, test::ScriptedResponse::json(404, "{}"), Kind::notConnected,
         QStringLiteral("Microsoft isn't connected. Visit your dashboard \u2192 Integrations to connect.")},
        {"429 google", true, test::ScriptedResponse::json(429, "{}"), Kind::rateLimited,
         QStringLiteral("Too many Google calls in a short window \u2014 try again in a moment.")},
        {"500 microsoft", false, test::ScriptedResponse::json(500, "boom"), Kind::http,
         QStringLiteral("Microsoft token endpoint returned HTTP 500.")},
        {"403 google", true, test::ScriptedResponse::json(403, "{}"), Kind::http,
         QStringLiteral("Google token endpoint returned HTTP 403.")},
        {"2xx without a lifetime", false, test::ScriptedResponse::json(200, R"({"access_token":"x"})"), Kind::decode,
         QStringLiteral("Could not parse the Microsoft token response.")},
        {"2xx page", true, test::ScriptedResponse::json(200, "<html>"), Kind::decode,
         QStringLiteral("Could not parse the Google token response.")},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        test::LoopbackServer peer;
        test::ScopedAppConfig pointed(
            {{AppConfig::IntegrationsApiBaseUrl, peer.url().toString(QUrl::StripTrailingSlash)}});
        peer.enqueue("POST", row.google ? googleMint : microsoftMint, row.answer);
        GoogleTokenService googleService;
        MicrosoftTokenService microsoftService;
        const auto error = row.google ? test::failureOf<TokenMintError>(googleService.accessToken(std::nullopt))
                                      : test::failureOf<TokenMintError>(microsoftService.credential(std::nullopt));
        ASSERT_TRUE(error);
        EXPECT_EQ(error->kind(), row.kind);
        EXPECT_EQ(error->description(), row.description);
        EXPECT_TRUE(googleService.cache().isEmpty());
        EXPECT_TRUE(microsoftService.cache().isEmpty());
        EXPECT_EQ(googleService.mintsUnderWay() + microsoftService.mintsUnderWay(), 0);
    }
}

TEST_F(TokenServicesTest, NothingIsSentWithoutABaseOrAStoredToken)
{
    struct Row
    {
        const char *name;
        std::optional<QString> base;
        std::optional<QString> stored;
        QString description;
    };
    const std::vector<Row> rows{
        {"no base", std::nullopt, QStringLiteral("access-1"), QStringLiteral("Ondi isn't deployed yet.")},
        {"empty base", QString(), QStringLiteral("access-1"), QStringLiteral("Ondi isn't deployed yet.")},
        {"no stored token", base(), std::nullopt, QStringLiteral("Sign in to Ondi first.")},
        {"empty stored token", base(), QString(), QStringLiteral("Sign in to Ondi first.")},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        config.reset();
        QHash<QString, QString> values;
        if (row.base)
            values.insert(AppConfig::IntegrationsApiBaseUrl, *row.base);
        config.emplace(values);
        tokens.provider.accessToken = row.stored;
        GoogleTokenService service;
        const auto error = test::failureOf<TokenMintError>(service.accessToken(std::nullopt));
        ASSERT_TRUE(error);
        EXPECT_EQ(error->description(), row.description);
        EXPECT_EQ(service.mintsUnderWay(), 0);
    }
    EXPECT_TRUE(backend.requests().empty());
}

TEST_F(TokenServicesTest, ATokenIsReusedForItsLifetimeThenMintedAgain)
{
    backend.enqueue("POST", googleMint, test::ScriptedResponse::json(200, tokenAnswer("first")));
    backend.enqueue("POST", googleMint, test::ScriptedResponse::json(200, tokenAnswer("second")));
    EXPECT_EQ(test::waitForTask(google.accessToken(QStringLiteral("a@example.com"))), QStringLiteral("first"));
    clock.advance(std::chrono::seconds(2999));
    EXPECT_EQ(test::waitForTask(google.accessToken(QStringLiteral("a@example.com"))), QStringLiteral("first"));
    clock.advance(std::chrono::seconds(1));
    EXPECT_EQ(test::waitForTask(google.accessToken(QStringLiteral("a@example.com"))), QStringLiteral("second"));
    EXPECT_EQ(backend.count("POST", googleMint), 2);
}

TEST_F(TokenServicesTest, MicrosoftFillsTheAccountDefaults)
{
    backend.enqueue("POST", microsoftMint, test::ScriptedResponse::json(200, tokenAnswer("m")));
    const MicrosoftTokenService::Credential credential = test::waitForTask(microsoft.credential(std::nullopt));
    EXPECT_EQ(credential.accessToken, QStringLiteral("m"));
    EXPECT_EQ(credential.email, QString());
    EXPECT_EQ(credential.tenantId, QString());
    EXPECT_EQ(credential.accountType, QStringLiteral("work_school"));
    EXPECT_EQ(credential.expiresAt, clock.now().addSecs(3000));
    EXPECT_EQ(test::waitForTask(microsoft.credential(QStringLiteral(" "))), credential);
    EXPECT_EQ(backend.count("POST", microsoftMint), 1);
}

TEST_F(TokenServicesTest, OverlappingCallersShareOneMintAndItsOutcome)
{
    test::HeldAnswers held(backend, "POST", googleMint);
    // One POST answers both callers of the key, the untrimmed spelling included.
    auto first = start(google.accessToken(QStringLiteral("a@example.com")));
    auto second = start(google.accessToken(QStringLiteral("a@example.com\t")));
    ASSERT_TRUE(arrived(googleMint, 1));
    EXPECT_EQ(google.mintsUnderWay(), 1);
    held.release(test::ScriptedResponse::json(200, tokenAnswer("shared")));
    finish(*first);
    finish(*second);
    EXPECT_EQ(first->value, QStringLiteral("shared"));
    EXPECT_EQ(second->value, QStringLiteral("shared"));
    EXPECT_EQ(backend.count("POST", googleMint), 1);

    // A failure reaches every caller of that mint and is not remembered.
    google.invalidate(std::nullopt);
    auto third = start(google.accessToken(QStringLiteral("a@example.com")));
    auto fourth = start(google.accessToken(QStringLiteral("a@example.com")));
    ASSERT_TRUE(arrived(googleMint, 2));
    held.release(test::ScriptedResponse::json(429, "{}"));
    finish(*third);
    finish(*fourth);
    ASSERT_TRUE(third->failure<TokenMintError>());
    ASSERT_TRUE(fourth->failure<TokenMintError>());
    EXPECT_EQ(third->failure<TokenMintError>()->kind(), Kind::rateLimited);
    EXPECT_EQ(fourth->failure<TokenMintError>()->kind(), Kind::rateLimited);
    EXPECT_EQ(backend.count("POST", googleMint), 2);
    EXPECT_EQ(google.mintsUnderWay(), 0);

    held.release(test::ScriptedResponse::json(200, tokenAnswer("after")));
    EXPECT_EQ(test::waitForTask(google.accessToken(QStringLiteral("a@example.com"))), QStringLiteral("after"));
    EXPECT_EQ(backend.count("POST", googleMint), 3);
}

TEST_F(TokenServicesTest, KeysSpelledDifferentlyMintApart)
{
    backend.enqueue("POST", googleMint, test::ScriptedResponse::json(200, tokenAnswer("lower")));
    backend.enqueue("POST", googleMint, test::ScriptedResponse::json(200, tokenAnswer("upper")));
    EXPECT_EQ(test::waitForTask(google.accessToken(QStringLiteral("a@example.com"))), QStringLiteral("lower"));
    EXPECT_EQ(test::waitForTask(google.accessToken(QStringLiteral("A@example.com"))), QStringLiteral("upper"));
    EXPECT_EQ(backend.count("POST", googleMint), 2);
    EXPECT_EQ(google.cache().size(), 2);
}

TEST_F(TokenServicesTest, InvalidateLeavesAMintUnderWayAlone)
{
    test::HeldAnswers held(backend, "POST", microsoftMint);
    auto running = start(microsoft.credential(QStringLiteral("a@corp.example")));
    ASSERT_TRUE(arrived(microsoftMint, 1));
    microsoft.invalidate(std::nullopt);
    EXPECT_EQ(microsoft.mintsUnderWay(), 1);
    held.release(test::ScriptedResponse::json(200, tokenAnswer("m")));
    finish(*running);
    EXPECT_TRUE(microsoft.cache().contains(QStringLiteral("a@corp.example")));
    // The providers' caches are apart.
    google.invalidate(std::nullopt);
    EXPECT_EQ(microsoft.cache().size(), 1);
}

TEST_F(TokenServicesTest, AnAccountChangeDropsTheCachesAndWhatIsUnderWay)
{
    struct Row
    {
        const char *name;
        // A caller of the new account asks before the old mint's answer arrives.
        bool newCallerFirst;
    };
    for (const Row row : {Row{"the old mint ends first", false}, Row{"a new caller asks while it runs", true}}) {
        SCOPED_TRACE(row.name);
        AccountScope::bind(QStringLiteral("user-a"));
        test::LoopbackServer peer;
        test::ScopedAppConfig pointed(
            {{AppConfig::IntegrationsApiBaseUrl, peer.url().toString(QUrl::StripTrailingSlash)}});
        test::HeldAnswers held(peer, "POST", googleMint);
        GoogleTokenService service;
        MicrosoftTokenService other;
        peer.handle("POST", microsoftMint, [](const httplib::Request &, httplib::Response &response) {
            response.set_content(tokenAnswer("ms-of-a"), "application/json");
        });
        test::waitForTask(other.credential(std::nullopt));
        ASSERT_EQ(other.cache().size(), 1);

        auto old = start(service.accessToken(std::nullopt));
        ASSERT_TRUE(arrived(peer, googleMint, 1));
        AccountScope::bind(QStringLiteral("user-b"));
        EXPECT_TRUE(other.cache().isEmpty());
        EXPECT_EQ(service.mintsUnderWay(), 0);

        std::shared_ptr<test::BackgroundCall<QString>> fresh;
        if (row.newCallerFirst) {
            fresh = start(service.accessToken(std::nullopt));
            ASSERT_TRUE(arrived(peer, googleMint, 2));
        }
        held.release(test::ScriptedResponse::json(200, tokenAnswer("of-a")));
        held.release(test::ScriptedResponse::json(200, tokenAnswer("of-b")));
        finish(*old);
        // The old mint answers the caller that asked for it, and only that one.
        EXPECT_EQ(old->value, QStringLiteral("of-a"));
        if (!fresh) {
            EXPECT_TRUE(service.cache().isEmpty());
        }
        fresh = fresh ? std::move(fresh) : start(service.accessToken(std::nullopt));
        finish(*fresh);
        EXPECT_EQ(fresh->value, QStringLiteral("of-b"));
        EXPECT_EQ(test::waitForTask(service.accessToken(std::nullopt)), QStringLiteral("of-b"));
        EXPECT_EQ(peer.count("POST", googleMint), 2);
        AccountScope::clear();
    }
}

} // namespace
