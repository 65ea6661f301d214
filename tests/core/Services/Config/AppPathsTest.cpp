#include "core/Services/Config/AppPaths.h"
#include "tests/support/TempFixtures.h"

#include <QDir>
#include <QStandardPaths>
#include <gtest/gtest.h>

using namespace quillstead;

TEST(AppPaths, RealPlacesFollowXdgAndTestRootOverrides)
{
    EXPECT_TRUE(AppPaths::applicationSupport().endsWith(QLatin1String("/Quillstead")));
    EXPECT_TRUE(AppPaths::logs().endsWith(QLatin1String("/Quillstead/Logs")));
    EXPECT_EQ(AppPaths::cache(),
              QDir(QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation))
                  .filePath(QStringLiteral("Quillstead")));
    {
        test::ScopedAppPaths paths;
        EXPECT_TRUE(AppPaths::applicationSupport().startsWith(paths.dir.path()));
        EXPECT_TRUE(AppPaths::logs().startsWith(paths.dir.path()));
        EXPECT_TRUE(AppPaths::cache().startsWith(paths.dir.path()));
        EXPECT_FALSE(AppPaths::ensure(AppPaths::logs()).isEmpty());
        EXPECT_TRUE(QDir(AppPaths::logs()).exists());
    }
    EXPECT_TRUE(AppPaths::logs().endsWith(QLatin1String("/Quillstead/Logs")));
}
