/*
 * Checks the process-wide account binding: which identifiers bind() accepts, what it stores, when
 * the change signal goes out, and that a registered token provider is not kept alive. The fixture
 * swaps the shared defaults for temporary ones and counts signals with a spy, so its tests start
 * unbound. Within a test, later steps build on the account bound before.
 */
#include "core/Services/Account/AccountScope.h"
#include "core/Services/Account/AuthTokenProviding.h"
#include "tests/support/TempFixtures.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace quillstead;

namespace {

class AccountScopeTest : public ::testing::Test
{
protected:
    // Members are built in order, so the temporary defaults are in place before the spy starts to
    // listen.
    test::ScopedTempDefaults defaults;
    QSignalSpy changed{&AccountScope::notifier(), &AccountScopeNotifier::changed};
};

TEST_F(AccountScopeTest, UnboundScopeUsesTheSharedBucket)
{
    EXPECT_FALSE(AccountScope::currentId().has_value());
    EXPECT_EQ(AccountScope::pathSegment(), QStringLiteral("_unscoped"));
    // Clearing while nothing is bound is no change, so no signal goes out.
    AccountScope::clear();
    EXPECT_EQ(changed.count(), 0);
}

TEST_F(AccountScopeTest, BindTrimsAndPostsOnlyOnRealChanges)
{
    // The identifier is trimmed before it is compared and stored, which is why " user-1 " further
    // down is no change.
    AccountScope::bind(QStringLiteral("  user-1\n"));
    EXPECT_EQ(AccountScope::currentId(), QStringLiteral("user-1"));
    EXPECT_EQ(defaults.store().string(QStringLiteral("quillstead.account.id")), QStringLiteral("user-1"));
    EXPECT_EQ(changed.count(), 1);

    AccountScope::bind(QStringLiteral("user-1"));
    AccountScope::bind(QStringLiteral(" user-1 "));
    EXPECT_EQ(changed.count(), 1);

    AccountScope::bind(QStringLiteral("user-2"));
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(AccountScope::pathSegment(), QStringLiteral("user-2"));

    AccountScope::clear();
    EXPECT_EQ(changed.count(), 3);
    EXPECT_EQ(AccountScope::pathSegment(), QStringLiteral("_unscoped"));
}

TEST_F(AccountScopeTest, NotificationSeesTheNewIdentifier)
{
    QString seen;
    // The slot reads the scope while the signal is being delivered, which shows that the new
    // identifier is stored first.
    QObject::connect(&AccountScope::notifier(), &AccountScopeNotifier::changed, &AccountScope::notifier(),
                     [&] { seen = AccountScope::pathSegment(); });
    AccountScope::bind(QStringLiteral("user-9"));
    EXPECT_EQ(seen, QStringLiteral("user-9"));
    // The notifier outlives the test while the slot refers to a local variable, so the connection
    // has to go before that variable does.
    QObject::disconnect(&AccountScope::notifier(), &AccountScopeNotifier::changed, &AccountScope::notifier(), nullptr);
}

// The identifier becomes a folder name: anything that is not exactly one path segment is refused
// and leaves the bound account as it was.
TEST_F(AccountScopeTest, RefusesIdentifiersThatAreNotOnePathSegment)
{
    // An account is bound first so that a refusal can be told from clearing.
    AccountScope::bind(QStringLiteral("user-1"));
    // Forgets the signal of that binding, so the count at the end covers the refused identifiers
    // alone.
    changed.clear();
    const std::vector<std::pair<const char *, QString>> rows = {
        {"empty", QString()},
        {"blanks", QStringLiteral(" \t\n")},
        {"dot", QStringLiteral(".")},
        {"dot-dot", QStringLiteral("..")},
        {"dot-dot padded", QStringLiteral(" .. ")},
        {"slash", QStringLiteral("../evil")},
        {"leading slash", QStringLiteral("/etc")},
        {"backslash", QStringLiteral("..\\evil")},
        {"nul", QStringLiteral("a") + QChar(u'\0') + QStringLiteral("b")},
    };
    for (const auto &[name, id] : rows) {
        AccountScope::bind(id);
        EXPECT_EQ(AccountScope::currentId(), QStringLiteral("user-1")) << name;
    }
    EXPECT_EQ(changed.count(), 0);
    // Dots and a colon inside a longer name are allowed; "." and ".." are refused as whole names.
    EXPECT_TRUE(AccountScope::isUsableSegment(QStringLiteral("us-east-1:3f2a...b")));
}

// Has nothing to give: the test below needs its address and its lifetime, not its answers.
class FakeProvider : public AuthTokenProviding
{
public:
    QCoro::Task<std::optional<QString>> validIdToken() override { co_return std::nullopt; }
    QCoro::Task<std::optional<QString>> validAccessToken() override { co_return std::nullopt; }
    QCoro::Task<bool> forceRefresh() override { co_return false; }
    void markSessionExpired() override { }
    QCoro::Task<void> refreshIfNeeded() override { co_return; }
    std::optional<QString> readKeychainItem(const QString &) override { return std::nullopt; }
    std::optional<QString> emailCached() override { return std::nullopt; }
};

TEST(SignInRegistration, HoldsTheServiceWithoutKeepingItAlive)
{
    EXPECT_EQ(AuthTokenProviding::registered(), nullptr);
    {
        FakeProvider provider;
        SharedInstance<AuthTokenProviding>::set(&provider);
        EXPECT_EQ(AuthTokenProviding::registered(), &provider);
    }
    // The provider has gone and nothing unregistered it by hand, so the registration has to notice
    // its end; a plain pointer would dangle here.
    EXPECT_EQ(AuthTokenProviding::registered(), nullptr);
}

} // namespace
