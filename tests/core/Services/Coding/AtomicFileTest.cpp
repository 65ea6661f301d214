/*
 * Checks that writing a file replaces it whole or leaves the old bytes untouched, whatever stops
 * the write. Each failure test seeds a target, provokes one kind of failure (a failing device, a
 * size limit, a full or read-only disk, a folder without write permission), then looks at the
 * returned message, the target's contents and often the folder's listing. A write returns nullopt
 * on success and a message on failure. The last test covers the permissions of private files.
 */
#include "core/Services/Coding/AtomicFile.h"
#include "core/Services/Coding/StorageHealth.h"
#include "tests/support/FailingDevice.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/SmallFilesystem.h"
#include "tests/support/TempFixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace quillstead;

namespace {

// The marker tells a file that can't be opened from one that is empty, which would otherwise both
// read as no bytes.
QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Hidden files are listed too, so a temporary file left behind shows up even if its name starts
// with a dot.
QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
}

// Must return void, because ASSERT_ macros leave the function with a plain return. A failed
// assertion ends only this helper, and the calling test runs on. The file is closed, and so
// flushed, on return.
void seed(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

TEST(AtomicFile, CreatesAndReplacesWholeFiles)
{
    test::TempDir dir;
    const QString path = dir.filePath(QStringLiteral("state.json"));
    EXPECT_EQ(AtomicFile::write(path, "first"), std::nullopt);
    EXPECT_EQ(contents(path), "first");
    EXPECT_EQ(AtomicFile::write(path, "2"), std::nullopt); // shorter: no tail of the old bytes
    EXPECT_EQ(contents(path), "2");
    EXPECT_EQ(AtomicFile::write(path, QByteArray()), std::nullopt);
    EXPECT_EQ(contents(path), "");
    // After three writes the target is alone in its folder: no temporary file has stayed.
    EXPECT_EQ(entries(dir.path()), QStringList{QStringLiteral("state.json")});
}

TEST(AtomicFile, ADeviceFailingPartWayLeavesTheOldFile)
{
    const QByteArray replacement(64 * 1024, 'n');
    // The limits hit the start, the middle and the end of the 65536 bytes. With 65535 all but one
    // byte are accepted, which must still count as a failure.
    const struct
    {
        const char *name;
        qint64 limit;
    } rows[] = {
        {"at the first byte", 0},
        {"after a few bytes", 7},
        {"one byte short", replacement.size() - 1},
    };
    for (const auto &row : rows) {
        test::TempDir dir;
        const QString path = dir.filePath(QStringLiteral("identity.json"));
        seed(path, "old contents");
        // The third argument puts a FailingDevice between the writer and the real file. The lambda
        // refers to row, which is fine because it is needed only during this call.
        const auto failure = AtomicFile::write(
            path, replacement, [&](QIODevice &file) { return std::make_unique<test::FailingDevice>(file, row.limit); });
        ASSERT_TRUE(failure) << row.name;
        EXPECT_TRUE(failure->contains(path)) << row.name << ": " << failure->toStdString();
        EXPECT_TRUE(failure->contains(QStringLiteral("device failed after %1 bytes").arg(row.limit)))
            << row.name << ": " << failure->toStdString();
        EXPECT_EQ(contents(path), "old contents") << row.name;
        EXPECT_EQ(entries(dir.path()), QStringList{QStringLiteral("identity.json")}) << row.name;
    }
}

// The bytes wait in the file's buffer until it is flushed: a disk that refuses them only then must
// not see the target replaced by the short or empty temporary file.
TEST(AtomicFile, ADiskThatRefusesTheBufferedBytesLeavesTheOldFile)
{
    const struct
    {
        const char *name;
        bool ownerOnly;
    } rows[] = {{"plain", false}, {"private", true}};
    for (const auto &row : rows) {
        test::TempDir dir;
        const QString path = dir.filePath(QStringLiteral("assistant.json"));
        seed(path, "old contents");
        // Declared outside the block so that the result outlives the size limit, which covers the
        // write and nothing else. The record has 188 bytes against a limit of 100, small enough to
        // be accepted into a buffer and refused only when flushed.
        std::optional<QString> failure;
        {
            const test::ScopedFileSizeLimit limit(100);
            const QByteArray record(188, 'r');
            failure = row.ownerOnly ? AtomicFile::writePrivate(path, record) : AtomicFile::write(path, record);
        }
        ASSERT_TRUE(failure) << row.name;
        EXPECT_TRUE(failure->startsWith(QStringLiteral("cannot write ") + path)) << failure->toStdString();
        EXPECT_EQ(contents(path), "old contents") << row.name;
        EXPECT_EQ(entries(dir.path()), QStringList{QStringLiteral("assistant.json")}) << row.name;
        // StorageHealth is shared by the whole process and keeps a record of failures, so the
        // trouble caused here is cleared before the next row or test.
        StorageHealth::shared().forget(dir.path());
    }
}

// The same on a real filesystem that fills, then goes read-only: each reads as what it is.
TEST(AtomicFile, AFullOrReadOnlyFilesystemLeavesTheOldFileAndSaysWhich)
{
    test::SmallFilesystem disk;
    if (!disk.usable())
        GTEST_SKIP() << "this user may not mount a small filesystem";
    const QString path = disk.filePath(QStringLiteral("schedule.json"));
    seed(path, "old contents");
    disk.fill();

    EXPECT_TRUE(AtomicFile::writePrivate(path, QByteArray(188, 's'))); // held in the buffer until the flush
    EXPECT_EQ(contents(path), "old contents");
    EXPECT_EQ(StorageHealth::troubleOf(path), SaveTrouble::diskFull);

    // Space is freed before the switch to read-only, so the second failure can have only one cause
    // and diskFull must give way to readOnly.
    disk.makeRoom();
    ASSERT_TRUE(disk.remount(true));
    EXPECT_TRUE(AtomicFile::writePrivate(path, "new"));
    EXPECT_EQ(contents(path), "old contents");
    EXPECT_EQ(StorageHealth::troubleOf(path), SaveTrouble::readOnly);

    // Once the disk is writable again the same call succeeds, so an earlier failure must not block
    // later writes.
    ASSERT_TRUE(disk.remount(false));
    EXPECT_EQ(AtomicFile::writePrivate(path, "new"), std::nullopt);
    EXPECT_EQ(contents(path), "new");
}

TEST(AtomicFile, AFolderItCannotWriteInLeavesTheOldFile)
{
    test::TempDir dir;
    const QString path = dir.filePath(QStringLiteral("queue.json"));
    seed(path, "old contents");
    // The folder can still be listed and entered, but nothing can be created or renamed in it. The
    // target itself stays writable, so overwriting it in place would succeed; the expected failure
    // shows that the write goes through the folder.
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    // Gives the folder its write permission back on every way out, including a failed assertion or
    // a skip. It is declared after dir and so destroyed before it, while the folder still exists
    // and before its entries have to be removed.
    struct Restore
    {
        QString folder;
        ~Restore()
        {
            QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        }
    } restore{dir.path()};
    // Permission bits don't bind root, so an actual attempt decides whether the test means
    // anything here. The probe is removed again before skipping.
    QFile probe(dir.filePath(QStringLiteral("probe")));
    if (probe.open(QIODevice::WriteOnly)) {
        probe.remove();
        GTEST_SKIP() << "this user writes into read-only folders (root)";
    }
    const auto failure = AtomicFile::write(path, "new contents");
    ASSERT_TRUE(failure);
    EXPECT_TRUE(failure->startsWith(QStringLiteral("cannot write ") + path + QStringLiteral(": ")))
        << failure->toStdString();
    EXPECT_EQ(contents(path), "old contents");
    EXPECT_EQ(entries(dir.path()), QStringList{QStringLiteral("queue.json")});
}

TEST(AtomicFile, AMissingFolderIsAFailure)
{
    test::TempDir dir;
    const QString path = dir.filePath(QStringLiteral("absent/file.txt"));
    const auto failure = AtomicFile::write(path, "bytes");
    ASSERT_TRUE(failure);
    EXPECT_TRUE(failure->startsWith(QStringLiteral("cannot write ") + path)) << failure->toStdString();
    // The missing folder is not created on the way to the failure.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("absent"))));
}

} // namespace

TEST(AtomicFile, APrivateFileIsOwnerOnlyEvenOverAReadableOne)
{
    test::TempDir dir;
    const QString path = dir.filePath(QStringLiteral("secret.json"));
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    // The old file is readable by group and others. If the new file took over these rights, or the
    // old one were rewritten in place, the secret would be readable as well.
    ASSERT_TRUE(QFile::setPermissions(
        path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));

    EXPECT_EQ(AtomicFile::writePrivate(path, "new"), std::nullopt);

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("new"));
    // Only group and other rights are tested. The User flags are left out because Qt sets them for
    // the calling user, who is the owner here.
    const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
        | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    EXPECT_EQ(QFileInfo(path).permissions() & others, QFileDevice::Permissions());
}
