/*
 * Covers a purchase approval from the tag that proposes it to the token that completes it.
 * PurchasePlan cleans the site, parses the tag fields into a payload and builds the texts and the
 * request body; PurchaseRedeem then decides whether an applied payload still waits for an
 * administrator and writes the outcome into it. The redeem tests share one payload builder and one
 * fixed clock, so the time limit can be tested to the second. Status, token, approval id and
 * decision together form the waiting state, so a change to one of them affects both isWaiting and
 * shouldCheck.
 */
#include "core/Actions/Plugins/PurchasePlan.h"
#include "tests/support/QtPrinters.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

using namespace quillstead;
using PurchaseRedeem::Result;

namespace {

// Kept in one place because two rows below expect this same text when the site and the label are
// both bad.
QString siteError()
{
    return QStringLiteral("_\u2717 Purchase approval failed: missing or invalid site_");
}

// All four keys are present even when total and screenshot are left out; their values are then
// null strings. The parser therefore sees empty optional fields here, not missing ones.
TagFields tag(const QString &site, const QString &label, const QString &total = {}, const QString &screenshot = {})
{
    return {{QStringLiteral("site"), site},
            {QStringLiteral("label"), label},
            {QStringLiteral("total"), total},
            {QStringLiteral("screenshot_file_id"), screenshot}};
}

// Builds a payload that counts as waiting: applied, with an approval id, and with neither token
// nor decision. Tests spoil one of these at a time. The start time is a parameter because its
// absence is a case of its own.
BrowserApprovalProposalPayload waiting(std::optional<double> since)
{
    BrowserApprovalProposalPayload payload(QStringLiteral("shop.example"), QStringLiteral("Place order"), std::nullopt,
                                           std::nullopt, ProposalStatus::applied, std::nullopt, std::nullopt,
                                           QStringLiteral("appr-1"));
    payload.adminApprovalSince = since;
    return payload;
}

// A fixed instant in whole seconds keeps the limit tests exact and independent of the real clock.
const QDateTime now = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);

} // namespace

TEST(PurchasePlanTest, SitesDropSchemeWwwAndPath)
{
    struct Row
    {
        const char *name;
        QString raw;
        std::optional<QString> site;
    };
    const std::vector<Row> rows{
        {"full address", QStringLiteral(" HTTPS://www.Shop.Example/cart?x=1 "), QStringLiteral("shop.example")},
        {"www prefix", QStringLiteral("www.shop.example"), QStringLiteral("shop.example")},
        {"path without scheme", QStringLiteral("shop.example/checkout"), QStringLiteral("shop.example")},
        {"two characters", QStringLiteral("ab"), std::nullopt},
        {"254 characters", QString(254, QLatin1Char('a')), std::nullopt},
        {"double dot", QStringLiteral("shop..example"), std::nullopt},
        {"underscore", QStringLiteral("shop_example.com"), std::nullopt},
        {"blank", QStringLiteral("shop example.com"), std::nullopt},
        {"empty", QString(), std::nullopt},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(PurchasePlan::normalizeSite(row.raw), row.site);
    }
}

TEST(PurchasePlanTest, ParseChecksSiteThenLabelAndDropsBadOptionals)
{
    struct Row
    {
        const char *name;
        TagFields fields;
        // No value means that parsing must succeed.
        std::optional<QString> error;
    };
    // Five hundred characters is the longest label accepted; adding one gives the 501 that is
    // refused.
    const QString label500(500, QLatin1Char('L'));
    const std::vector<Row> rows{
        {"label of 500", tag(QStringLiteral("shop.example"), label500), std::nullopt},
        {"label of 501", tag(QStringLiteral("shop.example"), label500 + QLatin1Char('L')),
         QStringLiteral("_\u2717 Purchase approval failed: label too long_")},
        {"blank label", tag(QStringLiteral("shop.example"), QStringLiteral("   ")),
         QStringLiteral("_\u2717 Purchase approval failed: missing label_")},
        {"site error wins over a blank label", tag(QStringLiteral("x"), QStringLiteral(" ")), siteError()},
        {"site error wins over a long label", tag(QStringLiteral("x"), label500 + QLatin1Char('L')), siteError()},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const PurchasePlan::ParseResult result = PurchasePlan::parse(row.fields);
        if (row.error)
            EXPECT_EQ(result, PurchasePlan::ParseResult::error(*row.error));
        else
            EXPECT_TRUE(result.payload());
    }

    // The payload is copied out because the ParseResult is a temporary that is gone after this
    // statement. Trimming touches the ends only: the two blanks inside "Place  order" survive.
    const auto kept = *PurchasePlan::parse(tag(QStringLiteral("shop.example"), QStringLiteral(" Place  order "),
                                               QStringLiteral(" $12.50 "), QStringLiteral("shot_1-A")))
                           .payload();
    EXPECT_EQ(kept.label, QStringLiteral("Place  order"));
    EXPECT_EQ(kept.total, QStringLiteral("$12.50"));
    EXPECT_EQ(kept.screenshotFileId, QStringLiteral("shot_1-A"));
    EXPECT_EQ(kept.status, ProposalStatus::pending);
    // A freshly parsed proposal must not carry approval state; these four are filled in later in
    // the flow.
    EXPECT_FALSE(kept.approvalToken || kept.adminApprovalId || kept.adminApprovalSince || kept.adminDecision);

    // A bad optional field does not fail the parse. The 81-character total and the id containing a
    // dot are dropped, and the payload is still returned with its site and label.
    const auto dropped = *PurchasePlan::parse(tag(QStringLiteral("shop.example"), QStringLiteral("Buy"),
                                                  QString(81, QLatin1Char('9')), QStringLiteral("shot.png")))
                              .payload();
    EXPECT_FALSE(dropped.total);
    EXPECT_FALSE(dropped.screenshotFileId);
    // With the total dropped, the headline also loses the dash and the amount.
    EXPECT_EQ(PurchasePlan::headline(dropped.site, dropped.total), QStringLiteral("Approve purchase on shop.example"));
    // A total made of blanks and an id of 129 characters do not fail the parse either.
    EXPECT_FALSE(PurchasePlan::parse(tag(QStringLiteral("shop.example"), QStringLiteral("Buy"), QStringLiteral("  "),
                                         QString(129, QLatin1Char('s'))))
                     .payload()
                     ->screenshotFileId);
}

TEST(PurchasePlanTest, TextsAndRequestBody)
{
    EXPECT_EQ(PurchasePlan::headline(QStringLiteral("shop.example"), QStringLiteral("$40")),
              QStringLiteral("Approve purchase \u2014 $40 on shop.example"));
    EXPECT_EQ(PurchasePlan::approvedMessage(QStringLiteral("Pay now"), QStringLiteral("tok")),
              QStringLiteral("Approved \"Pay now\" \u2014 approval_token: tok"));
    EXPECT_EQ(PurchasePlan::rejectedMessage(QStringLiteral("Pay now")),
              QStringLiteral("Rejected \"Pay now\" \u2014 do not proceed with this purchase."));

    BrowserApprovalProposalPayload payload(QStringLiteral("shop.example"), QStringLiteral("Pay"), QStringLiteral("$5"),
                                           std::nullopt, ProposalStatus::pending);
    // Unset ids leave their keys out instead of writing null. QJsonObject keeps its keys sorted,
    // so comparing the compact text is stable. Note the renaming: total becomes "amount_label" and
    // site becomes "host".
    EXPECT_EQ(QJsonDocument(PurchasePlan::requestBody(payload).jsonObject()).toJson(QJsonDocument::Compact),
              R"({"amount_label":"$5","host":"shop.example","label":"Pay"})");
    // Once set, the screenshot and approval ids must reach the request along with the first three
    // values.
    payload.screenshotFileId = QStringLiteral("s1");
    payload.adminApprovalId = QStringLiteral("a1");
    EXPECT_EQ(PurchasePlan::requestBody(payload),
              (PurchasePlan::RequestBody{QStringLiteral("shop.example"), QStringLiteral("Pay"), QStringLiteral("$5"),
                                         QStringLiteral("s1"), QStringLiteral("a1")}));
}

TEST(PurchaseRedeemTest, WaitingNeedsAppliedIdNoTokenAndNoDecision)
{
    struct Row
    {
        const char *name;
        // A plain function pointer is enough, as the lambdas in the rows capture nothing.
        void (*change)(BrowserApprovalProposalPayload &);
        bool waits;
    };
    // An empty string counts as missing for both the approval id and the token, with opposite
    // effects: without an id there is nothing to wait for, while without a token the wait goes on.
    const std::vector<Row> rows{
        {"waiting", [](BrowserApprovalProposalPayload &) {}, true},
        {"empty approval id", [](BrowserApprovalProposalPayload &p) { p.adminApprovalId = QString(); }, false},
        {"no approval id", [](BrowserApprovalProposalPayload &p) { p.adminApprovalId.reset(); }, false},
        {"token present", [](BrowserApprovalProposalPayload &p) { p.approvalToken = QStringLiteral("t"); }, false},
        {"empty token is no token", [](BrowserApprovalProposalPayload &p) { p.approvalToken = QString(); }, true},
        {"decision recorded", [](BrowserApprovalProposalPayload &p) { p.adminDecision = QStringLiteral("declined"); },
         false},
        {"not applied", [](BrowserApprovalProposalPayload &p) { p.status = ProposalStatus::failed; }, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Made anew for each row, so a change does not carry over. With no start time the limit
        // cannot apply, which is why shouldCheck must agree with isWaiting here.
        BrowserApprovalProposalPayload payload = waiting(std::nullopt);
        row.change(payload);
        EXPECT_EQ(PurchaseRedeem::isWaiting(payload), row.waits);
        EXPECT_EQ(PurchaseRedeem::shouldCheck(payload, now), row.waits);
    }
    // The limit is 604,800 seconds, or seven days, and is exclusive: one second short of it is
    // still checked, exactly on it is not.
    const double start = double(now.toSecsSinceEpoch());
    EXPECT_TRUE(PurchaseRedeem::shouldCheck(waiting(start - 604799), now));
    EXPECT_FALSE(PurchaseRedeem::shouldCheck(waiting(start - 604800), now));
}

// Applying a result does two things: it records when the waiting began if that is unknown, then
// moves the payload to its next state. A minted token keeps the status applied, while expired,
// declined and blocked turn it to failed with a decision and a text.
TEST(PurchaseRedeemTest, ApplyRecordsTheStartThenTheResult)
{
    const double start = double(now.toSecsSinceEpoch());
    struct Row
    {
        const char *name;
        std::optional<double> since;
        Result result;
        ProposalStatus status;
        std::optional<QString> decision;
        std::optional<QString> error;
        std::optional<QString> token;
    };
    const QString blockedText = QStringLiteral("Your organization has turned this off.");
    // A still-waiting result can itself end the wait: at 604,800 seconds it becomes failed and
    // "expired", just as an expired result does. Without a start the age counts from now, so it
    // stays applied. Blocked is recorded as "declined" and differs from it only in its text.
    const std::vector<Row> rows{
        {"minted without a start", std::nullopt, Result::minted(QStringLiteral("tok")), ProposalStatus::applied,
         std::nullopt, std::nullopt, QStringLiteral("tok")},
        {"waiting 604,799 s", start - 604799, Result::stillWaiting(), ProposalStatus::applied, std::nullopt,
         std::nullopt, std::nullopt},
        {"waiting 604,800 s", start - 604800, Result::stillWaiting(), ProposalStatus::failed, QStringLiteral("expired"),
         PurchaseRedeem::expiredCopy, std::nullopt},
        {"no start only records it", std::nullopt, Result::stillWaiting(), ProposalStatus::applied, std::nullopt,
         std::nullopt, std::nullopt},
        {"expired", start, Result::expired(), ProposalStatus::failed, QStringLiteral("expired"),
         PurchaseRedeem::expiredCopy, std::nullopt},
        {"declined", start, Result::declined(), ProposalStatus::failed, QStringLiteral("declined"),
         PurchaseRedeem::declinedCopy, std::nullopt},
        {"blocked", start, Result::blocked(), ProposalStatus::failed, QStringLiteral("declined"), blockedText,
         std::nullopt},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        BrowserApprovalProposalPayload payload = waiting(row.since);
        // The minted row starts with an old error to show that success clears it. The others start
        // without one, so an error found afterwards must have come from apply.
        payload.errorMessage = row.result == Result::minted(QStringLiteral("tok"))
            ? std::optional<QString>(QStringLiteral("old"))
            : std::nullopt;
        PurchaseRedeem::apply(row.result, payload, now);
        // A missing start becomes the time passed in; an existing one is kept, or each check would
        // restart the seven days.
        EXPECT_EQ(payload.adminApprovalSince, row.since.value_or(start));
        EXPECT_EQ(payload.status, row.status);
        EXPECT_EQ(payload.adminDecision, row.decision);
        EXPECT_EQ(payload.errorMessage, row.error);
        EXPECT_EQ(payload.approvalToken, row.token);
        // Ties apply to isWaiting: a payload left applied without a token will be checked again,
        // any other is finished.
        EXPECT_EQ(PurchaseRedeem::isWaiting(payload), row.status == ProposalStatus::applied && !row.token);
    }
}
