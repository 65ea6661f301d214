/*
 * Checks how JSON status answers become provider and account values. Two shapes are read: a newer
 * one with a list of accounts, and an older one with little more than a connected flag, for which
 * a single legacy account is made up. The tests go from whole answers, to the fields of one
 * account by provider, to the choice of the primary account. Input of the wrong type is expected
 * to fall back to a default instead of failing.
 */
#include "core/Actions/Integrations/IntegrationsStatusParsing.h"
#include "tests/support/QtPrinters.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

using namespace quillstead;
using namespace quillstead::IntegrationsStatusParsing;

namespace {

// Text that does not parse, or is not an object, gives an empty object here. A typing slip in a
// row's JSON therefore behaves like "{}" and shows up only as a wrong result.
QJsonObject object(const char *json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

// The account expected for the older shape: no key is set, and it is always primary, active and
// marked as legacy.
AccountStatus legacyAccount(std::optional<QString> label = std::nullopt, QStringList scopes = {})
{
    AccountStatus account;
    account.label = std::move(label);
    account.primary = true;
    account.status = QStringLiteral("active");
    account.legacyNamespace = true;
    account.scopes = std::move(scopes);
    return account;
}

TEST(IntegrationsStatusParsing, AnswerShapes)
{
    struct Row
    {
        const char *name;
        const char *provider;
        const char *json;
        ProviderStatus expected;
    };
    AccountStatus work;
    work.accountKey = QStringLiteral("work");
    work.label = QStringLiteral("me@work.example");
    work.status = QStringLiteral("active");
    // Copied to inherit the active status; key, label and primary flag are then replaced.
    AccountStatus home = work;
    home.accountKey = QStringLiteral("home");
    home.label = QStringLiteral("me@home.example");
    home.primary = true;
    // What decides the shape is whether "accounts" is a proper list of objects. An empty list
    // counts, while null or a list with one stray number does not, and then even its valid entry
    // "a" is lost. In the mixed list two of six entries stay: a missing status counts as active,
    // "Active" does not, and an entry with an empty or missing key is dropped. An empty
    // primary_account is kept as a present, empty text.
    const std::vector<Row> rows{
        {"empty object", "google", "{}", {}},
        {"connected alone is the older shape",
         "google",
         R"({"connected":true,"primary_account":"x"})",
         {true, {legacyAccount()}, std::nullopt, false}},
        {"connected with an empty list is listed",
         "google",
         R"({"connected":true,"accounts":[]})",
         {true, {}, std::nullopt, true}},
        {"a null list is the older shape",
         "google",
         R"({"connected":true,"accounts":null})",
         {true, {legacyAccount()}, std::nullopt, false}},
        {"a list with a non-object is not a list",
         "google",
         R"({"connected":true,"accounts":[{"account_key":"a"},1]})",
         {true, {legacyAccount()}, std::nullopt, false}},
        {"not connected without a list", "google", R"({"connected":false,"meta":{"email":"a@b"}})", {}},
        {"connected of the wrong type", "google", R"({"connected":"yes"})", {}},
        {"only active accounts stay, in order",
         "google",
         R"({"connected":true,"primary_account":"","accounts":[
              {"account_key":"work","email":"me@work.example"},
              {"account_key":"gone","email":"x@y","status":"revoked"},
              {"account_key":"caps","email":"x@y","status":"Active"},
              {"account_key":"","email":"x@y"},
              {"email":"x@y"},
              {"account_key":"home","email":"me@home.example","primary":true,"status":"active"}]})",
         {true, {work, home}, QString(), true}},
        {"older shape reads its meta", "slack",
         R"({"connected":true,"reauth_required":true,"meta":{"team_name":"Dev","team_id":"","scopes":"a,,b"}})",
         [] {
             // Built in a lambda called on the spot, because the helper has no parameters for the
             // team id and the re-authorisation flag. The scopes "a,,b" become two entries,
             // without the empty one.
             ProviderStatus status{true,
                                   {legacyAccount(QStringLiteral("Dev"), {QStringLiteral("a"), QStringLiteral("b")})},
                                   std::nullopt,
                                   false};
             // Present but empty, which differs from an absent team id when the optionals are
             // compared.
             status.accounts[0].teamId = QString();
             status.accounts[0].reauthRequired = true;
             return status;
         }()},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(parse(QString::fromUtf8(row.provider), object(row.json)), row.expected);
    }
}

TEST(IntegrationsStatusParsing, AccountFieldsByProvider)
{
    struct Row
    {
        const char *name;
        const char *provider;
        const char *json;
        std::optional<QString> label;
        std::optional<QString> teamId;
        QStringList scopes;
    };
    // Shared by two rows to show that the provider picks the fields. Slack takes its label from
    // the team only and has none when that is empty, although an address is there; linear falls
    // back to the address and drops the team id.
    const char *teamAndEmpty = R"({"account_key":"k","team_name":"","email":"a@b","team_id":"T1"})";
    // For scopes the mere presence of scopes_granted settles the source: with null there, "scopes"
    // is not consulted and the list is empty. A text is split at commas, so "a, b,,c" gives "a", "
    // b" and "c": empty parts go, blanks stay. A list containing a number is discarded whole.
    const std::vector<Row> rows{
        {"slack with an empty team has no label", "slack", teamAndEmpty, std::nullopt, QStringLiteral("T1"), {}},
        {"linear falls back to the address", "linear", teamAndEmpty, QStringLiteral("a@b"), std::nullopt, {}},
        {"google ignores the team",
         "google",
         R"({"account_key":"k","team_name":"Dev","team_id":"T1"})",
         std::nullopt,
         std::nullopt,
         {}},
        {"labels are not trimmed",
         "google",
         R"({"account_key":"k","email":" a@b "})",
         QStringLiteral(" a@b "),
         std::nullopt,
         {}},
        {"granted scopes win even when null",
         "google",
         R"({"account_key":"k","scopes_granted":null,"scopes":["a"]})",
         std::nullopt,
         std::nullopt,
         {}},
        {"scopes when none are granted",
         "google",
         R"({"account_key":"k","scopes":["a","b"]})",
         std::nullopt,
         std::nullopt,
         {QStringLiteral("a"), QStringLiteral("b")}},
        {"a scope text keeps its blanks",
         "google",
         R"({"account_key":"k","scopes_granted":"a, b,,c"})",
         std::nullopt,
         std::nullopt,
         {QStringLiteral("a"), QStringLiteral(" b"), QStringLiteral("c")}},
        {"a list with a number is no list",
         "google",
         R"({"account_key":"k","scopes":["a",1]})",
         std::nullopt,
         std::nullopt,
         {}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const std::optional<AccountStatus> account = parseAccount(QString::fromUtf8(row.provider), object(row.json));
        // Fatal, since the account is dereferenced right below.
        ASSERT_TRUE(account);
        EXPECT_EQ(account->label, row.label);
        EXPECT_EQ(account->teamId, row.teamId);
        EXPECT_EQ(account->scopes, row.scopes);
    }
    const std::optional<AccountStatus> flags = parseAccount(
        QStringLiteral("google"),
        object(R"({"account_key":"k","reauth_required":true,"connect_id":"c1","legacy_namespace":true,"primary":1})"));
    ASSERT_TRUE(flags);
    EXPECT_TRUE(flags->reauthRequired);
    EXPECT_EQ(flags->connectId, QStringLiteral("c1"));
    EXPECT_TRUE(flags->legacyNamespace);
    // The input has the number 1, which is not converted to true; only a JSON boolean sets the
    // flag.
    EXPECT_FALSE(flags->primary);
    // An empty connect id is read as none, so it cannot pass for the id of an attempt.
    EXPECT_EQ(parseAccount(QStringLiteral("google"), object(R"({"account_key":"k","connect_id":""})"))->connectId,
              std::nullopt);
}

TEST(IntegrationsStatusParsing, PrimaryIsTheMarkedAccountElseTheFirst)
{
    // The answer has no connected flag, yet its accounts are still read.
    ProviderStatus status = parse(QStringLiteral("google"),
                                  object(R"({"accounts":[{"account_key":"a"},{"account_key":"b","primary":true}]})"));
    EXPECT_EQ(status.primary()->accountKey, QStringLiteral("b"));
    // With the mark removed, the choice falls back to the first account in the list.
    status.accounts[1].primary = false;
    EXPECT_EQ(status.primary()->accountKey, QStringLiteral("a"));
    EXPECT_EQ(ProviderStatus().primary(), std::nullopt);
}

} // namespace
