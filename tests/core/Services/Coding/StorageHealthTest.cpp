#include "core/Services/Coding/StorageHealth.h"

#include "core/Services/Coding/AtomicFile.h"
#include "core/Services/Config/SharedInstance.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/TempFixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace quillstead;

namespace {

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// A health of its own for the test, so that other tests' failures are not in it.
struct ScopedHealth
{
    StorageHealth health;
    SharedInstance<StorageHealth>::ScopedOverride installed{&health};
};

// Writes that fail as on a full disk: none may grow past a few bytes while the scope lasts.
std::optional<QString> failingWrite(const QString &path, const QByteArray &bytes)
{
    const test::ScopedFileSizeLimit limit(4);
    return AtomicFile::writePrivate(path, bytes);
}

TEST(StorageHealth, AFailedWriteWaitsAndReachesTheDiskOnTheNextTry)
{
    ScopedHealth scoped;
    test::TempDir dir;
    const QString path = dir.filePath(QStringLiteral("message.json"));
    QSignalSpy changed(&scoped.health, &StorageHealth::changed);

    ASSERT_TRUE(failingWrite(path, "shown as saved"));
    ASSERT_EQ(scoped.health.pendingCount(), 1);
    const std::optional<SaveFailure> failure = scoped.health.worstFailure();
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->path, path);
    EXPECT_EQ(failure->folder, dir.path());
    EXPECT_TRUE(changed.wait(1000));

    scoped.health.retryPending();
    EXPECT_EQ(contents(path), "shown as saved");
    EXPECT_EQ(scoped.health.pendingCount(), 0);
    EXPECT_FALSE(scoped.health.worstFailure());
    EXPECT_EQ(QFileInfo(path).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
              QFileDevice::Permissions());
}

// What happened to the file after its write failed decides whether the waiting bytes still go.
TEST(StorageHealth, AWaitingWriteNeverReplacesNewerBytesNorBringsBackARemovedFile)
{
    const struct
    {
        const char *name;
        std::function<void(StorageHealth &, const QString &path)> after;
        QByteArray expected;
        int stillWaiting;
    } rows[] = {
        {"written again",
         [](StorageHealth &, const QString &path) { ASSERT_FALSE(AtomicFile::writePrivate(path, "newer")); }, "newer",
         0},
        {"written again and failing again",
         [](StorageHealth &, const QString &path) { ASSERT_TRUE(failingWrite(path, "newer")); }, "newer", 0},
        {"removed", [](StorageHealth &health, const QString &path) { health.forget(path); }, "<missing>", 0},
        {"its folder removed",
         [](StorageHealth &health, const QString &path) { health.forget(QFileInfo(path).absolutePath()); }, "<missing>",
         0},
        {"left alone", [](StorageHealth &, const QString &) {}, "older", 0},
    };
    for (const auto &row : rows) {
        ScopedHealth scoped;
        test::TempDir dir;
        const QString path = dir.filePath(QStringLiteral("thread.json"));
        ASSERT_TRUE(failingWrite(path, "older")) << row.name;
        row.after(scoped.health, path);
        scoped.health.retryPending();
        EXPECT_EQ(contents(path), row.expected) << row.name;
        EXPECT_EQ(scoped.health.pendingCount(), row.stillWaiting) << row.name;
    }
}

TEST(StorageHealth, AWriteThatStillFailsKeepsWaiting)
{
    ScopedHealth scoped;
    test::TempDir dir;
    const QString path = dir.filePath(QStringLiteral("absent/schedule.json"));
    ASSERT_TRUE(AtomicFile::writePrivate(path, "bytes")); // its folder does not exist
    scoped.health.retryPending();
    EXPECT_EQ(scoped.health.pendingCount(), 1);
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    scoped.health.retryPending();
    EXPECT_EQ(contents(path), "bytes");
    EXPECT_EQ(scoped.health.pendingCount(), 0);
}

TEST(StorageHealth, DamagedFilesAreToldUntilAcknowledged)
{
    ScopedHealth scoped;
    scoped.health.noteDamaged({QStringLiteral("/data/schedule.json"), QStringLiteral("/data/schedule.json.damaged-1"),
                               QStringLiteral("Reminders"), 2});
    ASSERT_EQ(scoped.health.damagedFiles().size(), 1);
    EXPECT_EQ(scoped.health.damagedFiles().first().keptEntries, 2);
    scoped.health.acknowledgeDamaged();
    EXPECT_TRUE(scoped.health.damagedFiles().isEmpty());
}

} // namespace
