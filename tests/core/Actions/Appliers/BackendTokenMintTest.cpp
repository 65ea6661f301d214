#include "core/Actions/Appliers/BackendTokenMint.h"
#include "core/Services/Account/AccountScope.h"
#include "tests/core/Actions/Appliers/AppliersFixture.h"

using namespace quillstead;
using Provider = BackendTokenMint::Provider;
using TokenKind = BackendTokenMint::TokenError::Kind;

namespace {

class BackendTokenMintTest : public test::AppliersFixture
{
protected:
    BackendTokenMint::Credential mint(BackendTokenMint &mint, std::optional<QString> account,
                                      PolicyContext context = {})
    {
        return test::waitForTask(mint.credential(std::move(account), std::move(context)));
    }
    std::optional<BackendTokenMint::TokenError> failure(BackendTokenMint &mint, std::optional<QString> account = {})
    {
        return test::failureOf<BackendTokenMint::TokenError>(mint.credential(std::move(account)));
    }
};

TEST_F(BackendTokenMintTest, LifetimesFollowTheStatedExpiry)
{
    struct Row
    {
        const char *name;
        int expiresIn;
        qint64 reusedFor;
    };
    const std::vector<Row> rows{{"3600 s", 3600, 3000}, {"61 s", 61, 1}, {"60 s", 60, 3000}, {"30 s", 30, 3000}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        BackendTokenMint google(Provider::google, base());
        script("POST", "/integrations/google/token",
               {{200, QStringLiteral(R"({"access_token":"a","expires_in":%1})").arg(row.expiresIn).toStdString()},
                {200, R"({"access_token":"b","expires_in":3600})"}});
        const auto first = mint(google, std::nullopt);
        EXPECT_EQ(first.expiresAt, clock.now().addSecs(row.reusedFor));
        clock.advance(std::chrono::seconds(row.reusedFor - 1));
        EXPECT_EQ(mint(google, std::nullopt).accessToken, QStringLiteral("a"));
        clock.advance(std::chrono::seconds(1));
        EXPECT_EQ(mint(google, std::nullopt).accessToken, QStringLiteral("b"));
    }
}

TEST_F(BackendTokenMintTest, RequestAndAnswerFields)
{
    BackendTokenMint microsoft(Provider::microsoft, base());
    script("POST", "/integrations/microsoft/token",
           {{200, R"({"access_token":"m1","expires_in":3600,"email":"a@corp.example","tenant_id":"t"})"}});
    const auto named = mint(microsoft, QStringLiteral("a@corp.example"));
    EXPECT_EQ(named.accountType, QStringLiteral("work_school"));
    EXPECT_EQ(named.tenantId, QStringLiteral("t"));
    EXPECT_EQ(named.email, QStringLiteral("a@corp.example"));

    // No account and an empty one share the default key and both send "{}".
    const auto byDefault = mint(microsoft, std::nullopt);
    EXPECT_EQ(mint(microsoft, QString()), byDefault);
    const auto requests = seen("/integrations/microsoft/token");
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].body, R"({"account":"a@corp.example"})");
    EXPECT_EQ(requests[1].body, "{}");
    for (const auto &request : requests) {
        EXPECT_EQ(request.method, "POST");
        EXPECT_EQ(request.headers.find("Authorization")->second, "Bearer id-1");
        EXPECT_EQ(request.headers.find("Content-Type")->second, "application/json");
    }
    EXPECT_EQ(microsoft.cache().keys().size(), 2);
}

TEST_F(BackendTokenMintTest, FailuresByAnswer)
{
    struct Row
    {
        const char *name;
        Provider provider;
        devbackend::ScriptedAnswer answer;
        TokenKind kind;
        QString description;
    };
    const std::vector<Row> rows{
        {"404 google",
         Provider::google,
         {404, "{}"},
         TokenKind::notConnected,
         QStringLiteral("Google isn't connected. Visit your dashboard \u2192 Integrations to connect.")},
        {"429 google",
         Provider::google,
         {429, "{}"},
         TokenKind::rateLimited,
         QStringLiteral("Too many Google calls in a short window \u2014 try again in a moment.")},
        {"500 microsoft",
         Provider::microsoft,
         {500, "boom"},
         TokenKind::http,
         QStringLiteral("Microsoft token endpoint returned HTTP 500.")},
        {"no expiry",
         Provider::microsoft,
         {200, R"({"access_token":"x"})"},
         TokenKind::decode,
         QStringLiteral("Could not parse the Microsoft token response.")},
        {"not JSON",
         Provider::google,
         {200, "<html>"},
         TokenKind::decode,
         QStringLiteral("Could not parse the Google token response.")},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        BackendTokenMint tokensMint(row.provider, base());
        script("POST", "/integrations/" + BackendTokenMint::rawValue(row.provider).toStdString() + "/token",
               {row.answer});
        const auto error = failure(tokensMint);
        ASSERT_TRUE(error);
        EXPECT_EQ(error->kind(), row.kind);
        EXPECT_EQ(error->description(), row.description);
        EXPECT_TRUE(tokensMint.cache().isEmpty());
    }
    BackendTokenMint unconfigured(Provider::google, QString());
    EXPECT_EQ(failure(unconfigured)->description(), QStringLiteral("Ondi isn't deployed yet."));
    EXPECT_TRUE(backend.requests().size() == rows.size());
}

TEST_F(BackendTokenMintTest, OneRefreshAfter401ThenTheSessionExpires)
{
    BackendTokenMint google(Provider::google, base());
    tokens.provider.refreshResults = {true, true};
    tokens.provider.refreshedTokens
        = {{QStringLiteral("id-2"), QStringLiteral("a-2")}, {QStringLiteral("id-3"), QStringLiteral("a-3")}};
    script("POST", "/integrations/google/token",
           {{401, "{}"}, {200, R"({"access_token":"after-refresh","expires_in":3600})"}, {401, "{}"}, {401, "{}"}});

    EXPECT_EQ(mint(google, std::nullopt).accessToken, QStringLiteral("after-refresh"));
    EXPECT_EQ(seen("/integrations/google/token").back().headers.find("Authorization")->second, "Bearer id-2");
    EXPECT_EQ(tokens.provider.sessionExpiredMarks, 0);

    const auto expired = failure(google, QStringLiteral("b@example.com"));
    ASSERT_TRUE(expired);
    EXPECT_EQ(expired->kind(), TokenKind::notSignedIn);
    EXPECT_EQ(tokens.provider.sessionExpiredMarks, 1);
    EXPECT_EQ(tokens.provider.forcedRefreshes, 2);
}

TEST_F(BackendTokenMintTest, APolicyBlockLandsInTheContextPassed)
{
    BackendTokenMint google(Provider::google, base());
    script("POST", "/integrations/google/token", {{403, R"({"error":"policy_blocked","provider":"google"})"}});
    const PolicyContext context = PolicyContext::fresh();
    const PolicyContext other = PolicyContext::fresh();
    EXPECT_THROW(mint(google, std::nullopt, context), BackendTokenMint::TokenError);
    EXPECT_TRUE(context.recorder()->blocked());
    EXPECT_FALSE(other.recorder()->blocked());
}

TEST_F(BackendTokenMintTest, TheCacheIsEmptiedWhenTheAccountChanges)
{
    AccountScope::bind(QStringLiteral("user-a"));
    BackendTokenMint google(Provider::google, base());
    script("POST", "/integrations/google/token",
           {{200, R"({"access_token":"for-a","expires_in":3600})"},
            {200, R"({"access_token":"for-b","expires_in":3600})"}});
    EXPECT_EQ(mint(google, std::nullopt).accessToken, QStringLiteral("for-a"));
    AccountScope::bind(QStringLiteral("user-b"));
    EXPECT_TRUE(google.cache().isEmpty());
    EXPECT_EQ(mint(google, std::nullopt).accessToken, QStringLiteral("for-b"));
    EXPECT_EQ(seen("/integrations/google/token").size(), 2u);
}

TEST_F(BackendTokenMintTest, DiscardDropsOneAccountOrAll)
{
    BackendTokenMint google(Provider::google, base());
    mint(google, QStringLiteral("a@example.com"));
    mint(google, QStringLiteral("b@example.com"));
    mint(google, std::nullopt);
    google.discard(QStringLiteral("a@example.com"));
    EXPECT_EQ(google.cache().size(), 2);
    google.discard(std::nullopt);
    EXPECT_TRUE(google.cache().isEmpty());
}

} // namespace
