/*
 * Checks on a real file system how the recordings folder is set up, kept private and cleared of
 * leftovers. prepareAtStartup() returns a folder for this instance inside one shared by all
 * instances of the user, and newRecordingPath() then names files in it. Each test points the
 * parent at a temporary folder; setting the parent again makes this process let go of its instance
 * folder, which is how a test plays an instance that has ended.
 */
#include "core/Services/Audio/RecordingsFolder.h"

#include "tests/support/TempFixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace quillstead;

namespace {

// Uses lstat, so a link would be reported itself and not its target. The mask keeps the permission
// bits; info starts zeroed, so a failed call gives 0 and matches no expected mode.
mode_t modeOf(const QString &path)
{
    struct stat info
    {
    };
    lstat(QFile::encodeName(path).constData(), &info);
    return info.st_mode & 0777;
}

// Must be declared after the TempDir it points to, so that the parent is reset before that folder
// is removed.
struct ScopedParent
{
    explicit ScopedParent(const QString &parent) { RecordingsFolder::setParentForTesting(parent); }
    ~ScopedParent() { RecordingsFolder::setParentForTesting({}); }
};

} // namespace

TEST(RecordingsFolder, StartUpRemovesWhatACrashLeftAndKeepsTheFolderPrivate)
{
    test::TempDir parent;
    ScopedParent scoped(parent.path());
    const QString folder = RecordingsFolder::prepareAtStartup();
    ASSERT_FALSE(folder.isEmpty());
    EXPECT_EQ(modeOf(folder), 0700u);
    const QString leftOver = RecordingsFolder::newRecordingPath(QStringLiteral("delegation-"));
    EXPECT_TRUE(QFileInfo(leftOver).fileName().startsWith(QLatin1String("delegation-")));
    EXPECT_TRUE(leftOver.endsWith(QLatin1String(".wav")));
    QFile file(leftOver);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // Both levels are opened up to 0755, so the 0700 found below can only come from the next start
    // tightening them again.
    chmod(QFile::encodeName(folder).constData(), 0755); // loosened by someone since

    const QString shared = QFileInfo(folder).absolutePath();
    chmod(QFile::encodeName(shared).constData(), 0755);

    RecordingsFolder::setParentForTesting(parent.path()); // the next launch
    const QString next = RecordingsFolder::prepareAtStartup();
    // The instance folder may differ between starts, but the folder that contains it must be the
    // same one.
    EXPECT_EQ(QFileInfo(next).absolutePath(), shared);
    EXPECT_FALSE(QFile::exists(leftOver));
    EXPECT_EQ(modeOf(next), 0700u);
    EXPECT_EQ(modeOf(shared), 0700u);
}

// Every instance of this user shares the folder: a second session, a development run beside a normal one.
TEST(RecordingsFolder, AStartDeletesOnlyWhatNoRunningInstanceHolds)
{
    // Says who still holds the instance folder when the tested start comes, which decides whether
    // it may be deleted.
    enum class Owner { runningHere, runningInAnotherProcess, ended };
    const struct
    {
        const char *name;
        bool earlierLayout; // a recording straight in the shared folder, as earlier versions kept them
        Owner owner;        // of the instance that made it, at this start
        bool kept;
    } rows[] = {
        {"aRunningInstancesTurn", false, Owner::runningHere, true},
        {"aTurnOfAnInstanceInAnotherProcess", false, Owner::runningInAnotherProcess, true},
        {"whatAnEndedInstanceLeft", false, Owner::ended, false},
        {"anEarlierVersionsLeftover", true, Owner::ended, false},
    };
    for (const auto &row : rows) {
        test::TempDir parent;
        ScopedParent scoped(parent.path());
        const QString other = RecordingsFolder::prepareAtStartup();
        ASSERT_FALSE(other.isEmpty()) << row.name;
        const QString shared = QFileInfo(other).absolutePath();
        // The early layout has no instance folder around the file, and so no lock that could speak
        // for it.
        const QString recording = row.earlierLayout ? shared + QStringLiteral("/delegation-EARLIER.wav")
                                                    : RecordingsFolder::newRecordingPath(QStringLiteral("delegation-"));
        QFile file(recording);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << row.name;
        file.close();
        // Declared for every row, but started only where another process has to hold the lock.
        QProcess holder;
        // Skipped for runningHere: this process then keeps its hold on the first folder while it
        // prepares a second one.
        if (row.owner != Owner::runningHere)
            RecordingsFolder::setParentForTesting(parent.path()); // this process lets go of it
        if (row.owner == Owner::runningInAnotherProcess) {
            // Without the flock tool this row cannot be set up, so it is passed over.
            if (QStandardPaths::findExecutable(QStringLiteral("flock")).isEmpty())
                continue;
            // The instance's lock, the one hidden file of its folder, held by util-linux's flock; without a
            // fork of its own, so that killing it lets go.
            const QStringList locks = QDir(other).entryList({QStringLiteral(".*")}, QDir::Files | QDir::Hidden);
            ASSERT_EQ(locks.size(), 1) << row.name;
            holder.start(QStringLiteral("flock"),
                         {QStringLiteral("--no-fork"), QDir(other).filePath(locks.first()), QStringLiteral("-c"),
                          QStringLiteral("echo held; exec sleep 30")});
            // The echo runs only once flock has the lock, so its output proves that the lock is
            // held before the start below looks at it.
            ASSERT_TRUE(holder.waitForReadyRead(10000)) << row.name;
        }

        const QString mine = RecordingsFolder::prepareAtStartup(); // this start
        // A start takes a folder of its own, even when the earlier one was left by an ended
        // instance.
        EXPECT_NE(mine, other) << row.name;
        EXPECT_EQ(QFileInfo(mine).absolutePath(), shared) << row.name;
        EXPECT_EQ(QFile::exists(recording), row.kept) << row.name;
        if (!row.earlierLayout) {
            // The folder shares the fate of its recording: kept whole while held, removed whole
            // otherwise.
            EXPECT_EQ(QFileInfo::exists(other), row.kept) << row.name << ": the instance's folder";
        }
        // New recordings must go into the folder of the latest start, also while the earlier one
        // is still held.
        EXPECT_TRUE(RecordingsFolder::newRecordingPath(QStringLiteral("omi-")).startsWith(mine + QLatin1Char('/')))
            << row.name;
        // Lets go of the lock before the temporary folder is removed. Where the process was never
        // started, both calls do nothing.
        holder.kill();
        holder.waitForFinished();
    }
}

TEST(RecordingsFolder, ANameTakenByAFileOrALinkGetsAFreshFolder)
{
    const struct
    {
        const char *name;
        // Puts something in the place of the shared folder before the first start; elsewhere is
        // the target for a link.
        std::function<void(const QString &wanted, const QString &elsewhere)> plant;
    } rows[] = {
        {"aFile",
         [](const QString &wanted, const QString &) {
             QFile f(wanted);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
         }},
        {"aLinkToAnotherFolder",
         [](const QString &wanted, const QString &elsewhere) {
             ASSERT_EQ(symlink(QFile::encodeName(elsewhere).constData(), QFile::encodeName(wanted).constData()), 0);
         }},
    };
    for (const auto &row : rows) {
        test::TempDir parent;
        test::TempDir elsewhere;
        // A witness in the link's target: clearing leftovers through the link would delete it.
        QFile keep(elsewhere.filePath(QStringLiteral("precious.wav")));
        ASSERT_TRUE(keep.open(QIODevice::WriteOnly));
        keep.close();
        // Has to stay equal to the name the start would pick by itself, user id included;
        // otherwise nothing is in its way and the comparison with wanted proves nothing.
        const QString wanted = parent.path() + QStringLiteral("/quillstead-%1-recordings").arg(getuid());
        row.plant(wanted, elsewhere.path());
        ScopedParent scoped(parent.path());
        const QString folder = RecordingsFolder::prepareAtStartup();
        EXPECT_FALSE(folder.isEmpty()) << row.name;
        EXPECT_NE(folder, wanted) << row.name;
        // The substitute folder gets the same private mode as the usual one.
        EXPECT_EQ(modeOf(folder), 0700u) << row.name;
        EXPECT_TRUE(keep.exists()) << row.name << ": emptied a folder that is not ours";
    }
}
