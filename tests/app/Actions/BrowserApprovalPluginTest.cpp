/*
 * Runs the purchase approval card from both ends: record() writes a given outcome into the
 * payload, and apply() fetches a real outcome from the local development backend. The table covers
 * the first part with a fixed clock, so waiting times can be compared exactly. The second test
 * makes the plugin through the application's maker and follows one approval through to the request
 * that was sent and the token that came back.
 */
#include "app/Actions/BrowserApprovalPlugin.h"
#include "app/Actions/ApplicationPlugins.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ScopedChatBackend.h"
#include "tests/support/ScopedPolicyStore.h"
#include "tests/support/ScriptedTokenProvider.h"
#include "tests/support/WaitForTask.h"
#include "tools/devbackend/SendRoutes.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

using namespace quillstead;

namespace {

using Outcome = MoneyApprovalClient::Outcome;

// A fixed moment in whole seconds, so that since values computed from it as doubles compare
// exactly.
const QDateTime now = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);
constexpr double day = 86400;

// The card as it stands while an apply is running, with an error left from an earlier try: a row
// expecting no error therefore also proves that the old one is cleared.
BrowserApprovalProposalPayload purchase()
{
    BrowserApprovalProposalPayload payload;
    payload.site = QStringLiteral("shop.example");
    payload.label = QStringLiteral("Place order");
    payload.status = ProposalStatus::executing;
    payload.errorMessage = QStringLiteral("an earlier failure");
    return payload;
}

TEST(BrowserApprovalPlugin, EachOutcomeWritesTheCard)
{
    struct Row
    {
        const char *name;
        Outcome outcome;
        // None leaves the payload without a start time, as on a first request.
        std::optional<double> waitingSince; // seconds before now
        ProposalStatus status;
        std::optional<QString> error;
        std::optional<QString> token;
        std::optional<QString> decision;
        // None expects that no start time is written; 0 expects the time passed as now.
        std::optional<double> since; // seconds before now
    };
    const QString expired = QStringLiteral("This approval request expired \u2014 ask Ondi to try again.");
    // Applied does not by itself mean a token is there: a purchase held for the admin is applied
    // too, with no token but with a start time. That start is set once and kept: three days is
    // 259,200 seconds, so the held again row expects 1,799,740,800 and not the current time. When
    // the answer carries no status, the wait decides: eight days counts as expired, one day goes
    // on waiting.
    const Row rows[] = {
        {"token", Outcome::approved("tok-1"), std::nullopt, ProposalStatus::applied, std::nullopt,
         QStringLiteral("tok-1"), std::nullopt, std::nullopt},
        {"failure", Outcome::failed("Approval failed (no response)."), std::nullopt, ProposalStatus::failed,
         QStringLiteral("Approval failed (no response)."), std::nullopt, std::nullopt, std::nullopt},
        {"held for the admin", Outcome::pendingAdminApproval("ap-1"), std::nullopt, ProposalStatus::applied,
         std::nullopt, std::nullopt, std::nullopt, 0},
        {"held again keeps its start", Outcome::pendingAdminApproval("ap-1"), 3 * day, ProposalStatus::applied,
         std::nullopt, std::nullopt, std::nullopt, 3 * day},
        {"admin declined", Outcome::approvalNotAvailable("denied"), std::nullopt, ProposalStatus::failed,
         QStringLiteral("Your admin declined this purchase"), std::nullopt, QStringLiteral("declined"), 0},
        {"consumed", Outcome::approvalNotAvailable("consumed"), std::nullopt, ProposalStatus::failed, expired,
         std::nullopt, QStringLiteral("expired"), 0},
        {"expired", Outcome::approvalNotAvailable("expired"), 2 * day, ProposalStatus::failed, expired, std::nullopt,
         QStringLiteral("expired"), 2 * day},
        {"no status, eight days waiting", Outcome::approvalNotAvailable(std::nullopt), 8 * day, ProposalStatus::failed,
         expired, std::nullopt, QStringLiteral("expired"), 8 * day},
        {"no status, one day waiting", Outcome::approvalNotAvailable(std::nullopt), 1 * day, ProposalStatus::applied,
         std::nullopt, std::nullopt, std::nullopt, 1 * day},
        {"organisation refuses", Outcome::policyBlocked(), std::nullopt, ProposalStatus::failed,
         QStringLiteral("Your organization has turned this off."), std::nullopt, std::nullopt, std::nullopt},
    };
    const double nowSeconds = double(now.toSecsSinceEpoch());
    for (const Row &row : rows) {
        BrowserApprovalProposalPayload payload = purchase();
        if (row.waitingSince)
            payload.adminApprovalSince = nowSeconds - *row.waitingSince;
        // The time is passed in instead of being read from the clock, and the payload is changed
        // in place.
        BrowserApprovalPlugin::record(row.outcome, payload, now);
        EXPECT_EQ(payload.status, row.status) << row.name;
        EXPECT_EQ(payload.errorMessage, row.error) << row.name;
        EXPECT_EQ(payload.approvalToken, row.token) << row.name;
        EXPECT_EQ(payload.adminDecision, row.decision) << row.name;
        EXPECT_EQ(payload.adminApprovalSince, row.since ? std::optional<double>(nowSeconds - *row.since) : std::nullopt)
            << row.name;
    }
}

// Covers the whole way from the maker to the backend. The plain execute call has to fail, because
// a purchase needs the user's approval through propose and apply.
TEST(BrowserApprovalPlugin, ApprovalMintsTheTokenForTheRefusedClick)
{
    test::ScopedChatBackend chat;
    ASSERT_TRUE(chat.started);
    test::ScopedTokenProvider tokens;
    test::ScopedPolicyStore policy;
    const std::unique_ptr<ActionPlugin> made = ApplicationPlugins::make(QStringLiteral("browser_approval"));
    // The cast checks that the maker returned this plugin; made keeps ownership, so the pointer
    // holds just as long as made does.
    auto *plugin = dynamic_cast<BrowserApprovalPlugin *>(made.get());
    ASSERT_TRUE(plugin);
    EXPECT_EQ(test::waitForTask(plugin->execute({}, {})),
              ActionExecution::failed(QString(), "browser_approval plugin uses propose/apply path"));

    const ProposalApplication applied = test::waitForTask(plugin->apply(purchase(), {}));
    EXPECT_EQ(applied.status, ProposalStatus::applied);
    EXPECT_EQ(applied.error, std::nullopt);
    // Asserted before the payload is dereferenced below.
    ASSERT_TRUE(applied.payload);
    EXPECT_EQ(std::get<BrowserApprovalProposalPayload>(*applied.payload).approvalToken,
              QStringLiteral("dev-approval-token-1"));
    const auto seen = chat.backend.requests();
    // The last request is read with back(), which needs a list that is not empty.
    ASSERT_FALSE(seen.empty());
    // The site travels under the name host. Comparing parsed objects ignores key order but fails
    // on an extra field, so neither the old error nor the status may be sent along.
    EXPECT_EQ(QJsonDocument::fromJson(QByteArray::fromStdString(seen.back().body)).object(),
              (QJsonObject{{"host", "shop.example"}, {"label", "Place order"}}));
}

} // namespace
