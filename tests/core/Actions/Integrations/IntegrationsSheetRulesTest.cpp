/*
 * Checks the rules that turn a provider's state into what an integrations sheet shows: whether it
 * must connect first, which parts its group has, how its rows are marked, and which account a
 * directory sync targets. The rules are plain functions of their arguments, so each test is a
 * table of inputs and expected plans. Built-in and catalogue providers run through the same states
 * side by side, which makes their few differences visible.
 */
#include "core/Actions/Integrations/IntegrationsSheetRules.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

namespace quillstead {
namespace {

using IntegrationsStatusParsing::AccountStatus;
using namespace IntegrationsSheetRules;
using State = IntegrationRowState;

// Builds an active account; account("m-1", false, true) is a legacy one that is not primary.
AccountStatus account(const char *key, bool primary = false, bool legacy = false)
{
    AccountStatus a;
    a.accountKey = QLatin1String(key);
    a.primary = primary;
    a.legacyNamespace = legacy;
    a.status = QStringLiteral("active");
    return a;
}

TEST(IntegrationsSheetRulesTest, AnAnswerIsLoadedOnlyWithAccountsAndOnlyThoseNeedNoConnect)
{
    // An empty list means disconnected even when a primary key came with it. With accounts present
    // the key is carried along unchecked: "b" is kept although only "a" is listed.
    EXPECT_EQ(stateOf({}, QStringLiteral("a")), State::disconnected());
    EXPECT_EQ(stateOf({account("a")}, QStringLiteral("b")), State::loaded({account("a")}, QStringLiteral("b")));

    const struct
    {
        const char *name;
        std::optional<State> state;
        bool needsConnect;
    } rows[] = {
        {"no state yet", std::nullopt, false},
        {"unknown", State::unknown(), false},
        {"error", State::error(QStringLiteral("x")), false},
        {"disconnected", State::disconnected(), true},
        {"loaded without accounts", State::loaded({}, std::nullopt), true},
        {"loaded", State::loaded({account("a")}, std::nullopt), false},
    };
    // Connecting is needed only where it is known that no account exists. No state, an unknown
    // state and an error leave that open, so they answer false.
    for (const auto &row : rows)
        EXPECT_EQ(needsConnect(row.state), row.needsConnect) << row.name;

    EXPECT_TRUE(isBuiltIn(QStringLiteral("linear")));
    // Names are matched by exact case, so "Slack" is not taken for the built-in provider.
    EXPECT_FALSE(isBuiltIn(QStringLiteral("Slack")));
    EXPECT_FALSE(isBuiltIn(QStringLiteral("notion")));
}

// The plans are positional. Over these rows the third flag is set exactly when connecting is, the
// fourth exactly in the error state, and the fifth is dropped while a loaded group waits. The two
// kinds of group differ in two ways: a waiting built-in group offers cancel where the catalogue
// one spins, and a group loaded without accounts keeps its parts when built in but shows nothing
// in the catalogue.
TEST(IntegrationsSheetRulesTest, GroupsShowTheirPartsByStateAndWaiting)
{
    using H = HeaderAction;
    const State loaded = State::loaded({account("a")}, std::nullopt);
    const State error = State::error(timeoutText);
    const struct
    {
        const char *name;
        State state;
        bool connecting;
        GroupPlan builtIn;
        GroupPlan catalogue; // multi-account entry
    } rows[] = {
        {"unknown", State::unknown(), false, {H::spinner}, {H::spinner}},
        {"unknown, waiting", State::unknown(), true, {H::spinner, false, true}, {H::spinner, false, true}},
        {"disconnected", State::disconnected(), false, {H::connect}, {H::connect}},
        {"disconnected, waiting", State::disconnected(), true, {H::cancel, false, true}, {H::spinner, false, true}},
        {"error", error, false, {H::connect, false, false, true}, {H::connect, false, false, true}},
        {"error, waiting", error, true, {H::cancel, false, true, true}, {H::spinner, false, true, true}},
        {"loaded", loaded, false, {H::none, true, false, false, true}, {H::none, true, false, false, true}},
        {"loaded, waiting", loaded, true, {H::none, true, true}, {H::none, true, true}},
        {"loaded without accounts",
         State::loaded({}, std::nullopt),
         false,
         {H::none, true, false, false, true},
         {H::none}},
    };
    for (const auto &row : rows) {
        EXPECT_EQ(builtInGroup(row.state, row.connecting), row.builtIn) << row.name;
        EXPECT_EQ(catalogueGroup(row.state, row.connecting, true), row.catalogue) << row.name;
    }
    // The same loaded state as in the table, but for an entry limited to one account: adding
    // another is no longer offered.
    EXPECT_FALSE(catalogueGroup(loaded, false, false).addAccount);
}

// Here only the named key makes a row primary; the account's own flag is ignored. With two flagged
// accounts and no key, neither gets the chip and both offer to become primary. A sole account gets
// neither, since there is nothing to choose between.
TEST(IntegrationsSheetRulesTest, CatalogueRowsMarkThePrimaryKeyOnlyAmongSeveral)
{
    const struct
    {
        const char *name;
        State state;
        std::vector<std::pair<bool, bool>> chipAndMakePrimary;
    } rows[] = {
        {"one account, named and flagged", State::loaded({account("a", true)}, QStringLiteral("a")), {{false, false}}},
        {"two, the second named",
         State::loaded({account("a", true), account("b")}, QStringLiteral("b")),
         {{false, true}, {true, false}}},
        {"two, none named",
         State::loaded({account("a", true), account("b", true)}, std::nullopt),
         {{false, true}, {false, true}}},
        {"an error lists none", State::error(QStringLiteral("x")), {}},
    };
    for (const auto &row : rows) {
        const QList<CatalogueRow> planned = catalogueRows(row.state);
        // The list's size is signed and the vector's is not, hence the cast. The check is fatal
        // because the loop indexes the expected pairs.
        ASSERT_EQ(size_t(planned.size()), row.chipAndMakePrimary.size()) << row.name;
        for (qsizetype i = 0; i < planned.size(); ++i) {
            EXPECT_EQ(planned[i].primaryChip, row.chipAndMakePrimary[size_t(i)].first) << row.name << " row " << i;
            EXPECT_EQ(planned[i].showMakePrimary, row.chipAndMakePrimary[size_t(i)].second) << row.name << " row " << i;
        }
    }
}

TEST(IntegrationsSheetRulesTest, ADirectorySyncNamesOnlyAnAddedAccountAsItsStorage)
{
    const struct
    {
        const char *name;
        const char *provider;
        std::optional<AccountStatus> account;
        // No target means no sync at all. An empty target still syncs, but for the provider as a
        // whole, without naming an account.
        std::optional<DirectoryTarget> target;
    } rows[] = {
        {"linear never syncs", "linear", account("l-1"), std::nullopt},
        {"a catalogue provider never syncs", "notion", account("n-1"), std::nullopt},
        {"a legacy answer: the provider", "slack", std::nullopt, DirectoryTarget{}},
        {"the primary account", "google", account("g-1", true), DirectoryTarget{QStringLiteral("g-1"), std::nullopt}},
        {"an added account", "google", account("g-2"), DirectoryTarget{QStringLiteral("g-2"), QStringLiteral("g-2")}},
        {"a legacy account", "microsoft", account("m-1", false, true),
         DirectoryTarget{QStringLiteral("m-1"), std::nullopt}},
        {"an empty key", "slack", account(""), DirectoryTarget{}},
    };
    // The second field is filled only for an added account: "g-2" is neither primary nor legacy
    // and is named twice, while the primary "g-1" and the legacy "m-1" are named once. An empty
    // key is treated like a missing account.
    for (const auto &row : rows)
        EXPECT_EQ(directoryTarget(QLatin1String(row.provider), row.account), row.target) << row.name;

    AccountStatus mine = account("g-2");
    mine.connectId = QStringLiteral("c-2");
    // The account is found by the connect id of the attempt, not by position; "g-1" comes first
    // but carries no id. If no account carries it, there is no result.
    EXPECT_EQ(attemptAccount({account("g-1"), mine}, QStringLiteral("c-2")), mine);
    EXPECT_EQ(attemptAccount({account("g-1")}, QStringLiteral("c-2")), std::nullopt);
}

} // namespace
} // namespace quillstead
