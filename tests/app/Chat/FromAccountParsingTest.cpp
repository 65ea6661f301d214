/*
 * Checks, table by table, how a sending account is chosen: selector() reduces a key and an address
 * to one value, resolveKey() turns an address into an account key, and threadOwnerCandidates()
 * builds an ordered list without duplicates. The tables use C strings, which text() converts so
 * that a null pointer means an absent value and stays distinct from a blank one. The functions are
 * called with plain values, so rows don't depend on each other.
 */
#include "app/Chat/FromAccountParsing.h"

#include <gtest/gtest.h>

using namespace quillstead;
using namespace quillstead::FromAccountParsing;
using IntegrationsStatusParsing::AccountStatus;

namespace {

// Keeps blank input as a present value: text(" ") holds one space, while text(nullptr) holds
// nothing. The rows on blank and absent input need that difference.
std::optional<QString> text(const char *value)
{
    if (!value)
        return std::nullopt;
    return QString::fromUtf8(value);
}

// Only the label can be absent here; the key is a plain string, so a missing key is written as an
// empty or blank one.
AccountStatus account(const char *key, const char *label, bool primary, const char *status = "active")
{
    return {QString::fromUtf8(key), text(label), primary, QString::fromUtf8(status)};
}

OwnerCandidate candidate(const char *key, const char *email)
{
    return {text(key), text(email)};
}

std::string describe(const QList<OwnerCandidate> &candidates)
{
    std::string out;
    for (const OwnerCandidate &c : candidates)
        out += "(" + c.key.value_or(QStringLiteral("-")).toStdString() + ","
            + c.email.value_or(QStringLiteral("-")).toStdString() + ") ";
    return out;
}

TEST(FromAccountParsing, SelectorPrefersTheTrimmedKeyThenTheTrimmedAddress)
{
    struct Row
    {
        const char *name;
        const char *key;
        const char *email;
        const char *expected;
    } rows[] = {
        {"key wins", "acct-2", "b@x.com", "acct-2"},
        {"blank key falls to the address, case kept", "   ", "  Mia@X.com \n", "Mia@X.com"},
        {"absent key", nullptr, "a@x.com", "a@x.com"},
        {"key trimmed", " \tacct-1\n", nullptr, "acct-1"},
        {"both blank", " ", "\n", nullptr},
        {"both absent", nullptr, nullptr, nullptr},
    };
    for (const Row &row : rows)
        EXPECT_EQ(selector(text(row.key), text(row.email)), text(row.expected)) << row.name;
}

TEST(FromAccountParsing, ResolveKeyMatchesTheFirstLabelIgnoringCase)
{
    struct Row
    {
        const char *name;
        const char *email;
        // Order matters, since the first matching label decides. If that account's key is empty
        // the result is absent, even when a later account, such as k2, matches too.
        QList<AccountStatus> accounts;
        const char *expected;
    } rows[] = {
        {"leading blank and capitals",
         " Mia@Example.COM",
         {account("k1", "other@x.com", true), account("k2", "mia@example.com", false)},
         "k2"},
        {"label with a trailing blank is not trimmed",
         "mia@example.com",
         {account("k1", "mia@example.com ", true)},
         nullptr},
        {"first match with an empty key stops the walk",
         "mia@example.com",
         {account("", "mia@example.com", true), account("k2", "MIA@example.com", false)},
         nullptr},
        {"status and primary are not consulted",
         "mia@example.com",
         {account("k3", "mia@example.com", false, "revoked")},
         "k3"},
        {"absent label never matches", "mia@example.com", {account("k1", nullptr, true)}, nullptr},
        {"blank address", "  ", {account("k1", "", true)}, nullptr},
        {"no accounts", "mia@example.com", {}, nullptr},
    };
    // The blank address row pairs two spaces with an empty label: they would be equal after
    // trimming, yet the result must be absent.
    for (const Row &row : rows)
        EXPECT_EQ(resolveKey(QString::fromUtf8(row.email), row.accounts), text(row.expected)) << row.name;
}

// With nothing stated, a single account yields an empty list even when includeStated is true.
// Otherwise the stated owner comes first if included, then active primaries, then the other active
// accounts in their given order. The status match is exact, so "Active" doesn't count as active.
TEST(FromAccountParsing, ThreadOwnerCandidatesOrderAndDeduplicate)
{
    const AccountStatus work = account("work", "me@work.com", true);
    const AccountStatus home = account("home", "me@home.com", false);
    const AccountStatus side = account("side", "me@side.com", false);
    struct Row
    {
        const char *name;
        // A key alone is enough to drop the matching account: "home" removes the home account
        // although no address is stated.
        const char *statedKey;
        const char *statedEmail;
        QList<AccountStatus> accounts;
        // When false, the stated owner is left out; if none is stated, the primaries are left out
        // instead, so work and home give just home.
        bool includeStated;
        // Accounts whose addresses differ only in case collapse into the first, even with
        // different keys: a1 stays and a2 goes. An account with blank key and label is still kept,
        // with both parts absent.
        QList<OwnerCandidate> expected;
    } rows[] = {
        {"nothing stated, one account", nullptr, nullptr, {work}, true, {}},
        {"nothing stated, one inactive account either way",
         nullptr,
         nullptr,
         {account("k", "a@x.com", false, "paused")},
         false,
         {}},
        {"nothing stated, not included: only non-primaries",
         nullptr,
         nullptr,
         {work, home},
         false,
         {candidate("home", "me@home.com")}},
        {"nothing stated, included: primaries first",
         nullptr,
         nullptr,
         {home, work, side},
         true,
         {candidate("work", "me@work.com"), candidate("home", "me@home.com"), candidate("side", "me@side.com")}},
        {"inactive accounts are never candidates",
         nullptr,
         nullptr,
         {work, account("gone", "gone@x.com", false, "Active"), side},
         true,
         {candidate("work", "me@work.com"), candidate("side", "me@side.com")}},
        {"stated address in another case suppresses its account, keeps its case",
         nullptr,
         " ME@Home.com ",
         {work, home, side},
         true,
         {candidate(nullptr, "ME@Home.com"), candidate("work", "me@work.com"), candidate("side", "me@side.com")}},
        {"stated but not included: every other active account, primaries too",
         "home",
         nullptr,
         {home, side, work},
         false,
         {candidate("work", "me@work.com"), candidate("side", "me@side.com")}},
        {"stated key and address both kept trimmed",
         " home ",
         "me@home.com",
         {work},
         true,
         {candidate("home", "me@home.com"), candidate("work", "me@work.com")}},
        {"same label in two cases yields one candidate",
         nullptr,
         nullptr,
         {account("a1", "Pat@x.com", false), account("a2", "pat@X.com", false)},
         true,
         {candidate("a1", "Pat@x.com")}},
        {"an account with neither key nor label",
         nullptr,
         nullptr,
         {work, account(" ", " ", false)},
         true,
         {candidate("work", "me@work.com"), candidate(nullptr, nullptr)}},
        {"key and label are trimmed, not lower-cased",
         nullptr,
         nullptr,
         {work, account(" K9 ", " Nine@X.com ", false)},
         false,
         {candidate("K9", "Nine@X.com")}},
    };
    for (const Row &row : rows) {
        const QList<OwnerCandidate> got
            = threadOwnerCandidates(text(row.statedKey), text(row.statedEmail), row.accounts, row.includeStated);
        // List equality checks order as well as content, so primaries placed after other accounts
        // would fail.
        EXPECT_EQ(got, row.expected) << row.name << ": got " << describe(got);
    }
}

} // namespace
