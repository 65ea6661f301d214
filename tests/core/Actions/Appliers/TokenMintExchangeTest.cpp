/*
 * Tables for the parts of TokenMintExchange that need no network, and for
 * ProviderHosts::fromConfig. Around a mint, requestBody makes what is sent, decode turns the
 * answer into a credential or nothing, and failureText words an error for a card. The expiry that
 * decode sets follows the reuse rule tested first, counted from a time the caller passes in, so
 * the results are exact and no clock is needed.
 */
#include "core/Actions/Appliers/TokenMintExchange.h"
#include "core/Actions/Appliers/AppliersBase.h"
#include "core/Actions/Appliers/ProviderHosts.h"
#include "core/Services/Config/AppConfig.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <limits>

using namespace quillstead;

namespace {

// The lifetime less 60 seconds, but at most 3000: 3600 leaves 3540 and is cut to 3000, 600 gives
// 540 and 61 gives 1. From 60 downwards nothing positive would remain and the full 3000 is used
// instead. The smallest integer is in the table because subtracting 60 from it before testing the
// range would overflow.
TEST(TokenMintExchange, ReuseLifetimes)
{
    struct Row
    {
        const char *name;
        qint64 expiresIn;
        qint64 reused;
    };
    const std::vector<Row> rows{
        {"an hour is capped", 3600, 3000},
        {"ten minutes less one", 600, 540},
        {"one second past the margin", 61, 1},
        {"exactly the margin", 60, 3000},
        {"inside the margin", 30, 3000},
        {"zero", 0, 3000},
        {"negative", -5, 3000},
        {"the smallest integer", std::numeric_limits<qint64>::min(), 3000},
        {"the largest integer", std::numeric_limits<qint64>::max(), 3000},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(TokenMintExchange::reuseSeconds(row.expiresIn), row.reused);
    }
}

// Only an absent or empty account is left out of the body. Blanks count as an account and are sent
// unchanged, so trimming belongs to whoever needs a trimmed form, such as a cache key.
TEST(TokenMintExchange, RequestBodyTestsTheAccountUntrimmed)
{
    struct Row
    {
        const char *name;
        std::optional<QString> account;
        QByteArray body;
    };
    const std::vector<Row> rows{
        {"absent", std::nullopt, "{}"},
        {"empty", QString(), "{}"},
        {"two blanks go as they are", QStringLiteral("  "), R"({"account":"  "})"},
        {"blanks around an address stay", QStringLiteral(" a@example.com "), R"({"account":" a@example.com "})"},
        {"quotes are escaped", QStringLiteral("a\"b"), R"({"account":"a\"b"})"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(TokenMintExchange::requestBody(row.account), row.body);
    }
}

TEST(TokenMintExchange, DecodeByProvider)
{
    // A fixed time lets whole credentials be compared, expiry included: an "expires_in" of 3600
    // has to end exactly at this time plus 3000 seconds.
    const QDateTime now = QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC);
    struct Row
    {
        const char *name;
        TokenProvider provider;
        QByteArray body;
        std::optional<MintedCredential> expected;
    };
    // Here "reused" is the lifetime after the margin and the cap, not the "expires_in" of the
    // answer. The default arguments are what decode fills in for keys that are absent: empty texts
    // and the account type "work_school", which a null type gives as well.
    const auto credential = [&now](const char *token, qint64 reused, const char *email = "", const char *tenant = "",
                                   const char *type = "work_school") {
        return std::optional<MintedCredential>(MintedCredential{QString::fromUtf8(token), QString::fromUtf8(email),
                                                                QString::fromUtf8(tenant), QString::fromUtf8(type),
                                                                now.addSecs(reused)});
    };
    // The token must be text and the lifetime a whole number, so 3600.5 and "3600" both fail the
    // decode. The account keys are checked for Microsoft only: an email of 5 fails there and is
    // ignored for Google. An account type nobody listed, such as "guest", passes through as it is.
    const std::vector<Row> rows{
        {"microsoft, the two required keys only", TokenProvider::microsoft, R"({"access_token":"m","expires_in":3600})",
         credential("m", 3000)},
        {"microsoft, every key", TokenProvider::microsoft,
         R"({"access_token":"m","expires_in":600,"email":"a@corp.example","tenant_id":"t","account_type":"personal"})",
         credential("m", 540, "a@corp.example", "t", "personal")},
        {"microsoft, null account type", TokenProvider::microsoft,
         R"({"access_token":"m","expires_in":3600,"account_type":null})", credential("m", 3000)},
        {"microsoft, an unknown account type passes", TokenProvider::microsoft,
         R"({"access_token":"m","expires_in":3600,"account_type":"guest"})", credential("m", 3000, "", "", "guest")},
        {"microsoft, a numeric email fails", TokenProvider::microsoft,
         R"({"access_token":"m","expires_in":3600,"email":5})", std::nullopt},
        {"google ignores the account keys", TokenProvider::google,
         R"({"access_token":"g","expires_in":3600,"email":5})", credential("g", 3000)},
        {"fractional lifetime", TokenProvider::google, R"({"access_token":"g","expires_in":3600.5})", std::nullopt},
        {"lifetime as text", TokenProvider::google, R"({"access_token":"g","expires_in":"3600"})", std::nullopt},
        {"no lifetime", TokenProvider::google, R"({"access_token":"g"})", std::nullopt},
        {"numeric token", TokenProvider::google, R"({"access_token":1,"expires_in":3600})", std::nullopt},
        {"an array", TokenProvider::google, R"([{"access_token":"g","expires_in":3600}])", std::nullopt},
        {"not JSON", TokenProvider::microsoft, "<html>", std::nullopt},
        {"empty", TokenProvider::microsoft, "", std::nullopt},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(TokenMintExchange::decode(row.provider, row.body, now), row.expected);
    }
}

// What a card says of a credential it could not have: the mint's own words, or why and what to do
// for a backend call's failure, never that client's own text.
TEST(TokenMintExchange, FailureTextsAreAPersonsWords)
{
    // Carries a client text on purpose: the expected sentence for this failure shares nothing with
    // it, which shows that the text is replaced and not passed on.
    const BackendFailure stopped{.kind = FailureKind::cancelled, .message = QStringLiteral("operation cancelled")};
    const BackendFailure refused{.kind = FailureKind::transport, .networkError = QNetworkReply::ConnectionRefusedError};
    const struct
    {
        const char *name;
        // Held as a pointer because failureText takes whatever was caught and has to tell the
        // types apart itself; a mint error and a backend error can then sit in one table.
        std::exception_ptr error;
        QString text;
    } rows[] = {
        {"the mint's own",
         std::make_exception_ptr(TokenMintError(TokenMintError::Kind::rateLimited, TokenProvider::google)),
         TokenMintError(TokenMintError::Kind::rateLimited, TokenProvider::google).description()},
        {"no answer", std::make_exception_ptr(BackendError(refused)), IntegrationsCopy::unreachable},
        {"stopped", std::make_exception_ptr(BackendError(stopped)),
         QStringLiteral("It was stopped before it finished.")},
    };
    for (const auto &row : rows)
        EXPECT_EQ(TokenMintExchange::failureText(row.error), row.text) << row.name;
}

TEST(ProviderHosts, FromConfigurationWithThePublicHostsAsDefaults)
{
    struct Row
    {
        const char *name;
        QHash<QString, QString> values;
        ProviderHosts expected;
    };
    // Left as constructed, because the member defaults are the public hosts. A row that expects
    // this expects that nothing was overridden.
    const ProviderHosts publicHosts;
    ProviderHosts standIn;
    standIn.googleApis = standIn.graph = standIn.googlePeople = standIn.slack = QStringLiteral("http://127.0.0.1:9");
    // Starts from the same defaults and changes one host, so a value that leaked into another host
    // would break the comparison.
    ProviderHosts graphOnly;
    graphOnly.graph = QStringLiteral("http://127.0.0.1:9");
    const QString local = QStringLiteral("http://127.0.0.1:9");
    // Each host is decided on its own. A value is trimmed, loses a trailing slash (the Slack one
    // has it here) and replaces the default; "REPLACE_ME" and blanks count as not configured. In
    // the last row Graph therefore changes while Google and Slack stay public.
    const std::vector<Row> rows{
        {"nothing configured", {}, publicHosts},
        {"every host",
         {{AppConfig::GoogleApisBaseUrl, local},
          {AppConfig::MicrosoftGraphBaseUrl, local},
          {AppConfig::GooglePeopleBaseUrl, local},
          {AppConfig::SlackApiBaseUrl, local + QLatin1Char('/')}},
         standIn},
        {"placeholders and blanks keep the public hosts",
         {{AppConfig::GoogleApisBaseUrl, QStringLiteral("REPLACE_ME")},
          {AppConfig::SlackApiBaseUrl, QStringLiteral("  ")},
          {AppConfig::MicrosoftGraphBaseUrl, QStringLiteral(" http://127.0.0.1:9 ")}},
         graphOnly},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // The configuration is built from the row and passed in directly, so the one in force for
        // the process plays no part.
        EXPECT_EQ(ProviderHosts::fromConfig(AppConfig(row.values, QString(), {})), row.expected);
    }
}

} // namespace
