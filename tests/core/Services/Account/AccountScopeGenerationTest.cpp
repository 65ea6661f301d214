/*
 * Checks that the scope's number rises with each change of the bound account and that its callback
 * runs once per change. Each row starts from "user-a" in temporary defaults, notes the number,
 * makes its change and compares.
 */
#include "core/Services/Account/AccountScopeGeneration.h"
#include "core/Services/Account/AccountScope.h"
#include "core/Services/Config/Defaults.h"
#include "tests/support/TempFixtures.h"

#include <gtest/gtest.h>

using namespace quillstead;

namespace {

TEST(AccountScopeGeneration, CountsEveryChangeOfTheBoundAccount)
{
    struct Row
    {
        const char *name;
        std::function<void()> change;
        int changes;
    };
    const std::vector<Row> rows{
        {"binding the same account again", [] { AccountScope::bind(QStringLiteral(" user-a ")); }, 0},
        {"another account", [] { AccountScope::bind(QStringLiteral("user-b")); }, 1},
        {"away and back",
         [] {
             AccountScope::bind(QStringLiteral("user-b"));
             AccountScope::bind(QStringLiteral("user-a"));
         },
         2},
        {"signing out", [] { AccountScope::clear(); }, 1},
        // Written without the announcement: found at the next check.
        {"changed unannounced", [] { Defaults::shared().set(AccountScope::DefaultsKey, QStringLiteral("user-c")); }, 1},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        test::ScopedTempDefaults defaults;
        AccountScope::bind(QStringLiteral("user-a"));
        int emptied = 0;
        // The callback refers to the counter, which is declared first so that it outlives the
        // scope.
        AccountScopeGeneration scope([&emptied] { ++emptied; });
        const quint64 before = scope.current();
        row.change();
        // Asked before the counter is looked at, because an unannounced change is found, and the
        // callback run, only by such a check.
        EXPECT_EQ(scope.current(), before + row.changes);
        EXPECT_EQ(emptied, row.changes);
        // Going away and back ends at "user-a" again, yet the old number stays outdated because
        // the count is 2 higher.
        EXPECT_EQ(scope.isCurrent(before), row.changes == 0);
        AccountScope::clear();
    }
}

} // namespace
