/*
 * Checks how the tag fields of a browser hand-off become either a proposal or an error line, and
 * the texts shown around it. Plan::parse trims and validates the id first of all: a bad id yields
 * the error line, while a missing site or reason is replaced by a default. The remaining tests
 * cover the fixed sentences, the host label and the JSON form of the proposal.
 */
#include "core/Actions/Plugins/BrowserHandoffPlan.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace quillstead;
namespace Plan = BrowserHandoffPlan;

namespace {

// The exact line a refused id produces; too short, badly spelled and missing ids all share it.
const QString invalidId = QStringLiteral("_\u2717 Browser hand-off failed: invalid handoff_id_");

// Unwraps a parse that should succeed. ASSERT macros need a void function, so a failure is
// recorded with ADD_FAILURE and an empty proposal is returned, which lets the calling test go on
// without touching an absent payload.
BrowserHandoffProposalPayload proposalOf(const TagFields &fields)
{
    const Plan::ParseResult result = Plan::parse(fields);
    if (!result.payload()) {
        ADD_FAILURE() << "expected a proposal, got " << result.errorLine()->toStdString();
        return {};
    }
    return *result.payload();
}

} // namespace

TEST(BrowserHandoffPlanTest, HandoffIdsAreCheckedWholeAfterTrimming)
{
    struct Row
    {
        const char *name;
        std::optional<QString> id;
        std::optional<QString> stored; // nothing: the error line
    };
    const QString sixteen(16, QLatin1Char('a'));
    // Ends in a hyphen to show that the character is allowed, and that it counts towards the limit
    // of 64.
    const QString sixtyFour = QString(63, QLatin1Char('Z')) + QLatin1Char('-');
    // The rows with a dot, a blank or an accented letter are 17 characters long, well inside 16 to
    // 64, so only the character itself can get them refused. Trimming comes before the length
    // check, and the stored id is the trimmed one.
    const std::vector<Row> rows{
        {"15 characters", QString(15, QLatin1Char('a')), std::nullopt},
        {"65 characters", QString(65, QLatin1Char('a')), std::nullopt},
        {"a dot inside", QStringLiteral("abcdefgh.ijklmnop"), std::nullopt},
        {"a blank inside", QStringLiteral("abcdefgh ijklmnop"), std::nullopt},
        {"a non-ASCII letter", QStringLiteral("abcdefgh\u00e9ijklmnop"), std::nullopt},
        {"missing", std::nullopt, std::nullopt},
        {"exactly 16", sixteen, sixteen},
        {"exactly 64", sixtyFour, sixtyFour},
        {"surrounded by blanks and line breaks", QStringLiteral("\n  ") + sixteen + QStringLiteral(" \n"), sixteen},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        TagFields fields{{QStringLiteral("site"), QStringLiteral("shop.example")}};
        if (row.id)
            fields.insert(QStringLiteral("handoff_id"), *row.id);
        const Plan::ParseResult result = Plan::parse(fields);
        if (row.stored) {
            ASSERT_TRUE(result.payload());
            EXPECT_EQ(result.payload()->handoffId, *row.stored);
        } else {
            EXPECT_EQ(result, Plan::ParseResult::error(invalidId));
        }
    }
    // The validator itself does not trim; parse does that first. A line feed at the end must fail
    // here, which a pattern closed with a bare "$" would let through.
    EXPECT_FALSE(Plan::isValidHandoffId(sixteen + QLatin1Char('\n')));
    EXPECT_TRUE(Plan::isValidHandoffId(sixteen));
}

TEST(BrowserHandoffPlanTest, SiteAndReasonFallBackAndFoldToOneLine)
{
    const QString id = QStringLiteral("abcdefghijklmnop");
    // A site of blanks counts as missing. The reason is left out altogether, and both get their
    // default.
    const auto blankSite
        = proposalOf({{QStringLiteral("handoff_id"), id}, {QStringLiteral("site"), QStringLiteral("  ")}});
    EXPECT_EQ(blankSite.site, QStringLiteral("the site"));
    EXPECT_EQ(blankSite.reason, QStringLiteral("A human check needs your hand."));
    EXPECT_EQ(blankSite.status, ProposalStatus::pending);
    EXPECT_FALSE(blankSite.errorMessage);
    EXPECT_TRUE(Plan::headline(blankSite.site).startsWith(QStringLiteral("the site")));

    // The line break becomes a blank, so the reason stays on one line without its words running
    // together.
    EXPECT_EQ(proposalOf({{QStringLiteral("handoff_id"), id},
                          {QStringLiteral("reason"), QStringLiteral("Solve the\ncaptcha")}})
                  .reason,
              QStringLiteral("Solve the captcha"));
    // One character over the limit of 300: the final "!" is cut and no ellipsis takes its place.
    const QString long301 = QString(300, QLatin1Char('r')) + QLatin1Char('!');
    EXPECT_EQ(proposalOf({{QStringLiteral("handoff_id"), id}, {QStringLiteral("reason"), long301}}).reason,
              QString(300, QLatin1Char('r')));
    // Characters, not code units: 300 emoji stay whole.
    const QString emoji = QStringLiteral("\U0001F600").repeated(301);
    // Each emoji takes two UTF-16 units, so 301 of them are 602 units and the cut leaves 600.
    // Counting units instead would keep only 150 emoji.
    EXPECT_EQ(proposalOf({{QStringLiteral("handoff_id"), id}, {QStringLiteral("reason"), emoji}}).reason,
              QStringLiteral("\U0001F600").repeated(300));
}

TEST(BrowserHandoffPlanTest, TextsAndHostLabel)
{
    EXPECT_EQ(Plan::headline(QStringLiteral("bank.example")),
              QStringLiteral("bank.example needs you \u2014 human check"));
    EXPECT_EQ(Plan::resumeMessage(QStringLiteral("bank.example")),
              QStringLiteral("I finished the human check on bank.example \u2014 continue."));
    EXPECT_EQ(Plan::endedMessage, QStringLiteral("Hand-off ended \u2014 ask me to try again"));
    EXPECT_EQ(Plan::focusHint, QStringLiteral("Click the page to type \u00b7 scroll to move around"));

    const QString site = QStringLiteral("the shop");
    // Only the host is shown, without scheme, path or query. An absent address, one without a host
    // such as about:blank, and text that is no address fall back to the site's name.
    EXPECT_EQ(Plan::hostLabel(QStringLiteral("https://login.bank.example/path?q=1"), site),
              QStringLiteral("login.bank.example"));
    EXPECT_EQ(Plan::hostLabel(std::nullopt, site), site);
    EXPECT_EQ(Plan::hostLabel(QStringLiteral("about:blank"), site), site);
    EXPECT_EQ(Plan::hostLabel(QStringLiteral("not an address"), site), site);
}

TEST(BrowserHandoffPlanTest, PayloadWithoutErrorRoundTripsWithoutTheKey)
{
    const auto payload = proposalOf({{QStringLiteral("handoff_id"), QStringLiteral("abcdefghijklmnop")}});
    const QByteArray bytes = JsonEncoder::plain().encode(payload);
    // An absent error is left out of the JSON instead of being written as null, and decoding must
    // accept the missing key to give back an equal payload.
    EXPECT_FALSE(bytes.contains("errorMessage"));
    EXPECT_EQ(JsonDecoder::plain().decode<BrowserHandoffProposalPayload>(bytes), payload);
}
