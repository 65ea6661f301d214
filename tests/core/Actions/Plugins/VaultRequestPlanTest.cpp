/*
 * Checks how the arguments of a vault request become a proposal payload: the site is reduced to a
 * host or the whole request is refused, while the optional reason and username are tidied or
 * dropped without failing it. Separate tables cover the format of setup keys and the fixed texts.
 * The last test takes a parsed payload through the JSON encoder, which pins the keys other code
 * will find in a stored proposal.
 */
#include "core/Actions/Plugins/VaultRequestPlan.h"
#include "tests/support/QtPrinters.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

using namespace quillstead;
namespace Plan = VaultRequestPlan;

TEST(VaultRequestPlanTest, SitesNormaliseToAHostOrAreRefused)
{
    struct Row
    {
        const char *name;
        QString raw;
        std::optional<QString> site;
    };
    const std::vector<Row> rows{
        {"blanks and capitals", QStringLiteral("  Example.COM \n"), QStringLiteral("example.com")},
        {"full URL", QStringLiteral("https://Login.Example.com:8443/a/b?c=d"), QStringLiteral("login.example.com")},
        {"host and path", QStringLiteral("example.com/login"), QStringLiteral("example.com")},
        {"www label kept", QStringLiteral("www.example.com"), QStringLiteral("www.example.com")},
        {"two characters", QStringLiteral("ab"), std::nullopt},
        {"double dot", QStringLiteral("example..com"), std::nullopt},
        {"user part", QStringLiteral("me@example.com"), std::nullopt},
        {"port without scheme", QStringLiteral("example.com:8080"), std::nullopt},
        {"non-ASCII letter", QStringLiteral("exampl\u00e9.com"), std::nullopt},
        {"empty", QString(), std::nullopt},
    };
    for (const Row &row : rows) {
        // Several expectations run per row, and the trace adds the row's name to a failure of any
        // of them.
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Plan::normalizeSite(row.raw), row.site);
        // The same raw text goes through parse as well, so the helper and the full request cannot
        // drift apart on what counts as a site.
        const Plan::ParseResult result = Plan::parse({{QStringLiteral("site"), row.raw}});
        if (row.site)
            EXPECT_EQ(result.payload()->site, *row.site);
        else
            EXPECT_EQ(
                result,
                Plan::ParseResult::error(QStringLiteral("_\u2717 Vault request failed: missing or invalid site_")));
    }
    // A missing site key ends in the same error as an unusable value.
    EXPECT_EQ(Plan::parse({}),
              Plan::ParseResult::error(QStringLiteral("_\u2717 Vault request failed: missing or invalid site_")));
}

TEST(VaultRequestPlanTest, ReasonAndUsernameAreCleanedOrDropped)
{
    struct Row
    {
        const char *name;
        QString reason;
        QString username;
        std::optional<QString> storedReason;
        std::optional<QString> storedUsername;
    };
    // The longest username still accepted; one more character makes the 321 of the last row.
    const QString u320(320, QLatin1Char('u'));
    // The two limits act differently: a reason of 301 characters is cut to 300, but a username of
    // 321 is dropped whole, since a shortened login name would be a different name. Line breaks in
    // a reason become spaces, and text that is blank after trimming is stored as absent, not as an
    // empty string.
    const std::vector<Row> rows{
        {"blank reason", QStringLiteral(" \n \n"), QStringLiteral("  me  "), std::nullopt, QStringLiteral("me")},
        {"two lines", QStringLiteral("Sign in\nplease"), QString(), QStringLiteral("Sign in please"), std::nullopt},
        {"301 characters", QString(301, QLatin1Char('x')), u320, QString(300, QLatin1Char('x')), u320},
        {"321-character username dropped", QString(), u320 + QLatin1Char('u'), std::nullopt, std::nullopt},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const Plan::ParseResult result = Plan::parse({{QStringLiteral("site"), QStringLiteral("example.com")},
                                                      {QStringLiteral("reason"), row.reason},
                                                      {QStringLiteral("suggested_username"), row.username}});
        // Stops the test before the payload is dereferenced below.
        ASSERT_TRUE(result.payload());
        EXPECT_EQ(result.payload()->reason, row.storedReason);
        EXPECT_EQ(result.payload()->suggestedUsername, row.storedUsername);
        // The status is not among the arguments; parse itself starts each proposal as pending.
        EXPECT_EQ(result.payload()->status, ProposalStatus::pending);
    }
}

TEST(VaultRequestPlanTest, SetupKeysMatchBase32Only)
{
    struct Row
    {
        const char *name;
        QString key;
        bool valid;
    };
    // Valid keys have 16 to 64 characters from A-Z and 2-7, with nothing trimmed or upper-cased
    // first. The digit rows are 16 characters long, so only the last character can fail them. The
    // line feed row matters because "$" in a regular expression also matches just before a final
    // line feed.
    const std::vector<Row> rows{
        {"16 letters", QStringLiteral("ABCDEFGHIJKLMNOP"), true},
        {"64 characters", QStringLiteral("A2B3C4D5").repeated(8), true},
        {"15 characters", QStringLiteral("ABCDEFGHIJKLMNO"), false},
        {"65 characters", QStringLiteral("A").repeated(65), false},
        {"lower case", QStringLiteral("abcdefghijklmnop"), false},
        {"digit 0", QStringLiteral("ABCDEFGHIJKLMNO0"), false},
        {"digit 1", QStringLiteral("ABCDEFGHIJKLMNO1"), false},
        {"digit 8", QStringLiteral("ABCDEFGHIJKLMNO8"), false},
        {"digit 9", QStringLiteral("ABCDEFGHIJKLMNO9"), false},
        {"blank", QStringLiteral("ABCDEFGH IJKLMNOP"), false},
        {"padding", QStringLiteral("ABCDEFGHIJKLMNOP=="), false},
        {"trailing line feed", QStringLiteral("ABCDEFGHIJKLMNOP\n"), false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Plan::isValidTotpSecret(row.key), row.valid);
    }
}

TEST(VaultRequestPlanTest, TextsAndPayloadKeys)
{
    EXPECT_EQ(Plan::savedMessage(QStringLiteral("example.com")),
              QStringLiteral("Saved a login for example.com \u2014 try again now."));
    EXPECT_EQ(Plan::headline(QStringLiteral("example.com")), QStringLiteral("example.com needs a login"));

    const auto payload = *Plan::parse({{QStringLiteral("site"), QStringLiteral("example.com")}}).payload();
    const QJsonObject object = QJsonDocument::fromJson(JsonEncoder::plain().encode(payload)).object();
    // QJsonObject returns its keys sorted. An absent reason or username leaves no key at all, not
    // a null.
    EXPECT_EQ(object.keys(), (QStringList{QStringLiteral("site"), QStringLiteral("status")}));
    // Decoding does not fall back to pending: a stored payload without a status is an error.
    EXPECT_THROW(JsonDecoder::plain().decode<VaultRequestProposalPayload>(R"({"site":"example.com"})"), DecodingError);
}
