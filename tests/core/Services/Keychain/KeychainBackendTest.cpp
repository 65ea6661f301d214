/*
 * Checks how a secret is read, healed, written and deleted across two keychains, the data
 * protection one and the login one. The table test drives readCurrentCore through lambdas, which
 * lets it record the healing actions in order with no keychain at all. The other tests install an
 * items object with KeychainBackend::setItems, which is shared by the whole process, and set it
 * back to nullptr before that object is destroyed. In calls that take a trailing bool, true
 * selects the data protection keychain and false the login one.
 */
#include "core/Services/Keychain/KeychainBackend.h"
#include "core/Services/Keychain/InMemoryKeychain.h"

#include <QStringList>
#include <gtest/gtest.h>

using namespace quillstead;

namespace {

using Kind = ReadOutcome::Kind;

// One row of the read table: what the two keychains answer, whether the healing write works, and
// what must come out of it.
struct DecisionRow
{
    const char *name;
    bool dataProtection;
    std::optional<ReadOutcome> dpRead;    // none: must not be asked
    std::optional<ReadOutcome> loginRead; // none: must not be asked
    // Matters just for the rows that heal; elsewhere no write is expected, so the value has no
    // effect.
    bool dpWriteSucceeds;
    // Compared as an ordered list, so the right actions in the wrong order still fail.
    QStringList expectedActions;
    std::optional<QByteArray> expectedData;
    ReadSource expectedSource;
    bool expectedHealed;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the same namespace as
// DecisionRow. Without it a failing row would be printed as raw bytes.
void PrintTo(const DecisionRow &row, std::ostream *os)
{
    *os << row.name;
}

// The two payloads differ so that a result shows which keychain it came from.
const ReadOutcome dpBytes = ReadOutcome::found("dp");
const ReadOutcome loginBytes = ReadOutcome::found("login");
// An error is kept apart from notFound because the two lead to different results: a missing data
// protection item can be healed from the login keychain, a failed read is not.
const ReadOutcome failed = ReadOutcome::error(-25308);
const ReadOutcome missing = ReadOutcome::notFound();

class ReadDecision : public ::testing::TestWithParam<DecisionRow>
{
};

// The whole decision table of a current read, with the order of the healing actions.
TEST_P(ReadDecision, FollowsTheTable)
{
    const DecisionRow &row = GetParam();
    QStringList actions;
    QStringList reads;
    const auto result = KeychainBackend::readCurrentCore(
        row.dataProtection,
        [&](bool dp) {
            reads << (dp ? QStringLiteral("dp") : QStringLiteral("login"));
            // The flag passed by the core picks the column of the row that answers.
            const auto &outcome = dp ? row.dpRead : row.loginRead;
            EXPECT_TRUE(outcome.has_value()) << "unexpected read of the " << (dp ? "dp" : "login") << " keychain";
            // Falls back to a miss so that an unexpected read is reported and the run goes on,
            // instead of reading an empty optional.
            return outcome.value_or(missing);
        },
        [&](const QByteArray &data) {
            // The bytes go into the recorded action, so healing with the wrong data would show up
            // too.
            actions << QStringLiteral("dp-write:") + QString::fromLatin1(data);
            return row.dpWriteSucceeds;
        },
        [&](const QByteArray &data) {
            actions << QStringLiteral("login-write:") + QString::fromLatin1(data);
            return true;
        },
        [&] { actions << QStringLiteral("login-delete"); });
    EXPECT_EQ(actions, row.expectedActions);
    EXPECT_EQ(result.data, row.expectedData);
    EXPECT_EQ(result.source, row.expectedSource);
    EXPECT_EQ(result.healed, row.expectedHealed);
}

// The data protection keychain is asked first, and the login one when that read misses or fails.
// Healing happens on a miss alone: the login copy is deleted, then the bytes are written to the
// data protection keychain. If that write fails they are put back in the login keychain, and the
// caller still gets them with healed false. A miss is reported when every keychain asked says
// notFound; a single error with no bytes found makes the result unavailable.
INSTANTIATE_TEST_SUITE_P(
    KeychainBackend, ReadDecision,
    ::testing::Values(
        DecisionRow{"dpFound", true, dpBytes, std::nullopt, true, {}, "dp", ReadSource::dataProtection, false},
        DecisionRow{"dpErrorLoginFound", true, failed, loginBytes, true, {}, "login", ReadSource::loginFallback, false},
        DecisionRow{
            "dpErrorLoginMissing", true, failed, missing, true, {}, std::nullopt, ReadSource::unavailable, false},
        DecisionRow{"dpErrorLoginError", true, failed, failed, true, {}, std::nullopt, ReadSource::unavailable, false},
        DecisionRow{"dpMissingLoginFoundHeals",
                    true,
                    missing,
                    loginBytes,
                    true,
                    {"login-delete", "dp-write:login"},
                    "login",
                    ReadSource::loginFallback,
                    true},
        DecisionRow{"dpMissingLoginFoundHealFails",
                    true,
                    missing,
                    loginBytes,
                    false,
                    {"login-delete", "dp-write:login", "login-write:login"},
                    "login",
                    ReadSource::loginFallback,
                    false},
        DecisionRow{"dpMissingLoginMissing", true, missing, missing, true, {}, std::nullopt, ReadSource::miss, false},
        DecisionRow{
            "dpMissingLoginError", true, missing, failed, true, {}, std::nullopt, ReadSource::unavailable, false},
        DecisionRow{"loginOnlyFound", false, std::nullopt, loginBytes, true, {}, "login", ReadSource::login, false},
        DecisionRow{"loginOnlyMissing", false, std::nullopt, missing, true, {}, std::nullopt, ReadSource::miss, false},
        DecisionRow{
            "loginOnlyError", false, std::nullopt, failed, true, {}, std::nullopt, ReadSource::unavailable, false}),
    [](const auto &info) { return std::string(info.param.name); });

class KeychainBackendItems : public ::testing::Test
{
protected:
    // The default argument is what lets GoogleTest construct the fixture, which it does without
    // arguments.
    explicit KeychainBackendItems(bool dataProtection = true)
        : items(dataProtection)
    {
        KeychainBackend::setItems(&items);
    }
    // A destructor body runs before the members are destroyed, so the backend lets go of items
    // while it still exists.
    ~KeychainBackendItems() override { KeychainBackend::setItems(nullptr); }

    const QString service = QStringLiteral("com.quillstead.tokens.c");
    InMemoryKeychainItems items;
};

TEST_F(KeychainBackendItems, HealingMovesALoginOnlyItemIntoTheDataProtectionKeychain)
{
    // Stored in the login keychain alone, which is the state that triggers healing.
    items.put(service, QStringLiteral("id_token"), "abc", false);
    const auto state = KeychainBackend::readCurrentState(service, QStringLiteral("id_token"));
    EXPECT_EQ(state.data, QByteArray("abc"));
    // The source tells where this read found the bytes, even though the item has moved by the time
    // it returns.
    EXPECT_EQ(state.source, ReadSource::loginFallback);
    EXPECT_EQ(items.peek(service, QStringLiteral("id_token"), true), QByteArray("abc"));
    EXPECT_FALSE(items.peek(service, QStringLiteral("id_token"), false));
}

TEST_F(KeychainBackendItems, DeleteCurrentWithoutAccountEmptiesTheServiceInBothKeychains)
{
    items.put(service, QStringLiteral("a"), "1", true);
    items.put(service, QStringLiteral("b"), "2", false);
    // Shares the account name "a" with the service being emptied, so a delete that matched on
    // account alone would be caught.
    items.put(QStringLiteral("other"), QStringLiteral("a"), "3", false);
    // With nullopt for the account, the delete covers the whole service in both keychains.
    KeychainBackend::deleteCurrent(service, std::nullopt);
    EXPECT_TRUE(items.accounts(service, true).isEmpty());
    EXPECT_TRUE(items.accounts(service, false).isEmpty());
    EXPECT_EQ(items.accounts(QStringLiteral("other"), false), QStringList{QStringLiteral("a")});
}

TEST(KeychainBackend, ASuccessfulReadWithoutBytesIsAnInternalError)
{
    // A layer that claims success but hands over no bytes. It reports no data protection, so a
    // current read goes to the login keychain directly.
    class EmptySuccess final : public KeychainItems
    {
    public:
        ReadOutcome readOutcome(const QString &, const QString &, bool) override { return ReadOutcome::found({}); }
        qint32 write(const QString &, const QString &, const QByteArray &, bool) override { return 0; }
        qint32 remove(const QString &, const std::optional<QString> &, bool) override { return 0; }
        bool dataProtectionAvailable() override { return false; }
        bool persists() override { return true; }
    } items;
    KeychainBackend::setItems(&items);
    // The backend turns the empty success into an error, so the read below ends as unavailable
    // instead of returning an empty secret or a plain miss.
    EXPECT_EQ(KeychainBackend::readOutcome(QStringLiteral("s"), QStringLiteral("a"), false),
              ReadOutcome::error(KeychainStatus::internalError));
    EXPECT_EQ(KeychainBackend::readCurrentState(QStringLiteral("s"), QStringLiteral("a")).source,
              ReadSource::unavailable);
    KeychainBackend::setItems(nullptr);
}

TEST(KeychainBackend, WithoutAnInstalledLayerEverythingIsUnavailableAndNothingIsWritten)
{
    // Set explicitly so the result does not depend on which test ran before.
    KeychainBackend::setItems(nullptr);
    EXPECT_EQ(KeychainBackend::readCurrentState(QStringLiteral("s"), QStringLiteral("a")).source,
              ReadSource::unavailable);
    // With no layer installed a write reports failure, so the caller can tell that nothing was
    // kept.
    EXPECT_FALSE(KeychainBackend::writeCurrent(QStringLiteral("s"), QStringLiteral("a"), "x"));
}

TEST(KeychainBackend, WithoutDataProtectionWritesGoToTheLoginKeychainOnly)
{
    // The false makes the in-memory layer report that it has no data protection keychain.
    InMemoryKeychainItems items(false);
    KeychainBackend::setItems(&items);
    EXPECT_TRUE(KeychainBackend::writeCurrent(QStringLiteral("s"), QStringLiteral("a"), "x"));
    EXPECT_EQ(items.peek(QStringLiteral("s"), QStringLiteral("a"), false), QByteArray("x"));
    // Checks the other side as well, since a write that went to both keychains would pass the line
    // above.
    EXPECT_FALSE(items.peek(QStringLiteral("s"), QStringLiteral("a"), true));
    KeychainBackend::setItems(nullptr);
}

} // namespace
