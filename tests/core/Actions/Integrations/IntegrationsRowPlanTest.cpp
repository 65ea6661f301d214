/*
 * Checks, by tables of cases, three decisions made from already parsed provider data: how each
 * account row is drawn, whether a poll ends a running connect attempt, and which state a focus
 * card shows. No client or backend takes part; inputs are built by hand and results compared
 * directly. Accounts with an empty key stand for the older answer shape, which names no accounts,
 * and each table covers it or its equivalent of missing data.
 */
#include "core/Actions/Integrations/IntegrationsRowPlan.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

namespace quillstead {
namespace {

using IntegrationsStatusParsing::AccountStatus;
using IntegrationsStatusParsing::PollEvaluation;
using IntegrationsStatusParsing::ProviderStatus;
using Kind = PollEvaluation::Kind;

// Builds an active account without a label. The flags are positional, so account("b", false, true)
// is an account that is not primary and needs re-authorisation.
AccountStatus account(const char *key, bool primary = false, bool reauth = false,
                      std::optional<QString> connectId = std::nullopt)
{
    AccountStatus a;
    a.accountKey = QLatin1String(key);
    a.primary = primary;
    a.status = QStringLiteral("active");
    a.reauthRequired = reauth;
    a.connectId = std::move(connectId);
    return a;
}

// A row is primary when its own flag is set or its key equals the primary key, so two rows can be
// primary at once: with a flagged and the key naming b, both are marked and neither offers to
// become primary. That offer also disappears when the account needs reconnecting.
TEST(IntegrationsRowPlanTest, RowsMarkPrimaryReauthAndRemovalKeys)
{
    struct Expect
    {
        bool primary;
        bool makePrimary;
        bool reconnect;
        // Absent when the row must not offer removal: for a sole account, and for an account whose
        // key is empty.
        std::optional<QString> removeKey;
        QString text;
    };
    const QString ok = IntegrationsRowPlan::connectedText;
    // Spelled out, unlike the connected text taken from the constant above, so a change to this
    // wording fails the test.
    const QString expired = QStringLiteral("Access expired \u2014 reconnect this account");
    const struct
    {
        const char *name;
        QList<AccountStatus> accounts;
        std::optional<QString> primaryKey;
        QList<Expect> rows;
    } cases[] = {
        {"none", {}, std::nullopt, {}},
        {"one account has no key to remove",
         {account("a", true)},
         std::nullopt,
         {{true, false, false, std::nullopt, ok}}},
        {"the primary key marks the second",
         {account("a"), account("b")},
         QStringLiteral("b"),
         {{false, true, false, QStringLiteral("a"), ok}, {true, false, false, QStringLiteral("b"), ok}}},
        {"the backend's flag marks even when the key names another",
         {account("a", true), account("b")},
         QStringLiteral("b"),
         {{true, false, false, QStringLiteral("a"), ok}, {true, false, false, QStringLiteral("b"), ok}}},
        {"re-authorisation never offers make primary",
         {account("a", true), account("b", false, true)},
         std::nullopt,
         {{true, false, false, QStringLiteral("a"), ok}, {false, false, true, QStringLiteral("b"), expired}}},
        {"the older shape's empty key is never removable",
         {account("", true), account("b")},
         std::nullopt,
         {{true, false, false, std::nullopt, ok}, {false, true, false, QStringLiteral("b"), ok}}},
    };
    for (const auto &c : cases) {
        const QList<IntegrationsRowPlan::AccountRow> rows = IntegrationsRowPlan::rows(c.accounts, c.primaryKey);
        // Fatal on purpose: the loop below indexes the expected rows by the planned count.
        ASSERT_EQ(rows.size(), c.rows.size()) << c.name;
        for (qsizetype i = 0; i < rows.size(); ++i) {
            // Also fixes the order: rows follow the accounts as given, and the primary one is not
            // moved to the top.
            EXPECT_EQ(rows[i].accountKey(), c.accounts[i].accountKey) << c.name << " " << i;
            EXPECT_EQ(rows[i].isPrimary, c.rows[i].primary) << c.name << " " << i;
            EXPECT_EQ(rows[i].showMakePrimary, c.rows[i].makePrimary) << c.name << " " << i;
            EXPECT_EQ(rows[i].showReconnect, c.rows[i].reconnect) << c.name << " " << i;
            // The state and the reconnect button have to agree, so both are held to the same
            // expected flag.
            EXPECT_EQ(rows[i].state == IntegrationsRowPlan::AccountState::needsReauth, c.rows[i].reconnect)
                << c.name << " " << i;
            EXPECT_EQ(rows[i].removeAccountKey, c.rows[i].removeKey) << c.name << " " << i;
            EXPECT_EQ(rows[i].statusText, c.rows[i].text) << c.name << " " << i;
        }
    }
}

// Every case is judged for the attempt "c1". When accounts are listed, only an account carrying
// that id and not needing re-authorisation ends the wait; an account left from an earlier attempt
// ("old") does not. Without a list there is no id to compare, so the connected flag alone chooses
// between the two legacy kinds.
TEST(IntegrationsRowPlanTest, PollsAreJudgedByTheAttemptsConnectId)
{
    // Connected is true in each listed case, which shows that the flag does not end the wait once
    // a list is present.
    const auto listed = [](QList<AccountStatus> accounts) {
        return ProviderStatus{true, std::move(accounts), std::nullopt, true};
    };
    const struct
    {
        const char *name;
        ProviderStatus status;
        Kind kind;
        std::optional<QString> accountKey;
    } cases[] = {
        {"listed without the attempt", listed({account("a", true, false, QStringLiteral("old"))}), Kind::keepWaiting,
         std::nullopt},
        {"listed and empty", listed({}), Kind::keepWaiting, std::nullopt},
        {"the attempt's account", listed({account("a"), account("b", false, false, QStringLiteral("c1"))}),
         Kind::connected, QStringLiteral("b")},
        {"the attempt's account needs re-authorisation", listed({account("b", false, true, QStringLiteral("c1"))}),
         Kind::keepWaiting, std::nullopt},
        {"older answer connected", ProviderStatus{true, {account("", true)}, std::nullopt, false},
         Kind::legacyConnected, std::nullopt},
        {"older answer not connected", ProviderStatus{}, Kind::legacyWaiting, std::nullopt},
    };
    for (const auto &c : cases) {
        const PollEvaluation judged = IntegrationsStatusParsing::evaluatePoll(c.status, QStringLiteral("c1"));
        EXPECT_EQ(judged.kind, c.kind) << c.name;
        // Compared as an optional, so a missing account is not mistaken for one with an empty key.
        EXPECT_EQ(judged.account ? std::optional<QString>(judged.account->accountKey) : std::nullopt, c.accountKey)
            << c.name;
    }
}

TEST(IntegrationsFocusTest, CardStates)
{
    using State = IntegrationsFocus::CardState;
    using List = QList<std::optional<QString>>;
    using Labels = std::optional<List>;
    const struct
    {
        const char *name;
        bool rejected;
        // Two levels of absence: no list at all means no answer has come yet, while an absent
        // element is an account without a label.
        Labels labels;
        State expected;
    } cases[] = {
        {"rejection wins", true, Labels(List{QStringLiteral("a@x")}), {State::Kind::dismissed, std::nullopt}},
        {"no answer yet", false, std::nullopt, {State::Kind::checking, std::nullopt}},
        {"no accounts", false, Labels(List{}), {State::Kind::notConnected, std::nullopt}},
        {"the first label trimmed",
         false,
         Labels(List{QStringLiteral(" a@x\n"), QStringLiteral("b@x")}),
         {State::Kind::connected, QStringLiteral("a@x")}},
        {"an absent label", false, Labels(List{std::nullopt}), {State::Kind::connected, std::nullopt}},
        {"a blank label", false, Labels(List{QStringLiteral(" \n")}), {State::Kind::connected, std::nullopt}},
    };
    // Only the first label counts. " a@x\n" is trimmed to "a@x", and " \n" trims to nothing and so
    // becomes no label, yet the card still reads as connected because an account exists.
    for (const auto &c : cases)
        EXPECT_EQ(IntegrationsFocus::cardState(c.rejected, c.labels), c.expected) << c.name;
}

} // namespace
} // namespace quillstead
