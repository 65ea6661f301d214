#include "core/Services/Config/AppPaths.h"
#include "tests/support/TempFixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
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

// Logs, diagnostics and the cache are the owner's alone, also where an earlier version made them
// readable by everyone.
TEST(AppPaths, EnsuredFoldersAndTheirRootAreOwnerOnly)
{
    test::ScopedAppPaths paths;
    const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
        | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    const QString oldRoot = QFileInfo(AppPaths::logs()).absolutePath();
    ASSERT_TRUE(QDir().mkpath(oldRoot));
    ASSERT_TRUE(QFile::setPermissions(oldRoot,
                                      QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                          | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
                                          | QFileDevice::ExeOther));
    const QString reports = QDir(AppPaths::logs()).filePath(QStringLiteral("DiagnosticReports"));
    const QString previews = QDir(AppPaths::cache()).filePath(QStringLiteral("link-previews"));
    for (const QString &folder : {reports, previews}) {
        ASSERT_FALSE(AppPaths::ensure(folder).isEmpty()) << folder.toStdString();
    }
    for (const QString &folder : {oldRoot, AppPaths::logs(), reports, AppPaths::cache(), previews}) {
        EXPECT_EQ(QFileInfo(folder).permissions() & others, QFileDevice::Permissions()) << folder.toStdString();
    }
}
