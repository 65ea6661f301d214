/*
 * Checks where an app bundle is judged to be running from, what the mover answers, and how a
 * relaunch is handed to the shell. Classification is a table of paths run through one pure
 * function. The relaunch command is tested twice, first as a plain argument list and then by a
 * real /bin/sh, because only a real shell shows that arguments pass through unchanged.
 */
#include "app/Services/Updates/AppMover.h"
#include "tests/support/TempFixtures.h"

#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

using namespace quillstead;
using Location = AppLocationPolicy::Location;

TEST(AppLocationPolicy, ClassifiesByTheFirstMatchingRule)
{
    // Passed in instead of being read from the system, so the "~" and user folder rows give the
    // same result for whoever runs the test.
    const QString home = QStringLiteral("/Users/u");
    const struct
    {
        const char *name;
        QString path;
        // Set independently of the path: the row with /Applications/X.app and true must come out
        // as translocated, so the flag is weighed before the folder.
        bool translocated;
        // A disk image also carries its mount folder: "/Volumes/X Installer/X.app" gives
        // "/Volumes/X Installer". A bundle directly under /Volumes has no such folder and counts
        // as other.
        Location expected;
    } rows[] = {
        {"systemApplications", QStringLiteral("/Applications/X.app"), false, Location::applications()},
        {"applicationsSubfolder", QStringLiteral("/Applications/Utilities/X.app"), false, Location::applications()},
        {"userApplications", QStringLiteral("/Users/u/Applications/X.app"), false, Location::applications()},
        {"userApplicationsViaTilde", QStringLiteral("~/Applications/Tools/X.app"), false, Location::applications()},
        {"diskImage", QStringLiteral("/Volumes/X Installer/X.app"), false,
         Location::diskImage(QStringLiteral("/Volumes/X Installer"))},
        {"volumeRootIsOther", QStringLiteral("/Volumes/X.app"), false, Location::other()},
        {"downloads", QStringLiteral("/Users/u/Downloads/X.app"), false, Location::other()},
        {"translocatedFlagWins", QStringLiteral("/Applications/X.app"), true, Location::translocated()},
        {"translocationFolder", QStringLiteral("/private/var/folders/x/AppTranslocation/ABC/d/X.app"), false,
         Location::translocated()},
        {"dotDotStandardised", QStringLiteral("/Users/u/Downloads/../Applications/X.app"), false,
         Location::applications()},
        {"doubleSlashes", QStringLiteral("//Volumes//Disk//X.app"), false,
         Location::diskImage(QStringLiteral("/Volumes/Disk"))},
        {"lookalikeFolder", QStringLiteral("/ApplicationsOld/X.app"), false, Location::other()},
    };
    for (const auto &row : rows)
        EXPECT_EQ(AppLocationPolicy::classify(row.path, row.translocated, home), row.expected) << row.name;
}

// Called twice because the second answer must match the first within one process.
TEST(AppMover, NeverMovesAndAnswersOncePerProcess)
{
    EXPECT_FALSE(AppMover::moveToApplicationsIfNeeded());
    EXPECT_FALSE(AppMover::moveToApplicationsIfNeeded());
}

TEST(RelaunchCommand, KeepsTheExecutableAndArgumentsOutOfTheScript)
{
    const QStringList args = RelaunchCommand::arguments(4242, QStringLiteral("/opt/q/quillstead"),
                                                        {QStringLiteral("--x"), QStringLiteral("$(boom)")});
    // Six is -c, the script, the name, the executable and two arguments. An ASSERT, since the
    // lines below index into the list.
    ASSERT_EQ(args.size(), 6);
    EXPECT_EQ(args[0], QStringLiteral("-c"));
    // kill -0 sends no signal and just reports whether the process exists, so the loop polls every
    // 0.2 s until it is gone. The exec then replaces the shell with the new process.
    EXPECT_EQ(args[1], QStringLiteral("while /bin/kill -0 4242 2>/dev/null; do /bin/sleep 0.2; done; exec \"$@\""));
    // After -c and the script, sh takes the next word as $0 and the rest as "$@". This name fills
    // $0; without it the executable would be swallowed there and the first argument run in its
    // place.
    EXPECT_EQ(args[2], QStringLiteral("quillstead-relaunch"));
    EXPECT_EQ(args.mid(3),
              (QStringList{QStringLiteral("/opt/q/quillstead"), QStringLiteral("--x"), QStringLiteral("$(boom)")}));
}

TEST(RelaunchCommand, TheScriptWaitsForTheProcessThenStartsTheExecutableWithItsArgumentsVerbatim)
{
    test::TempDir dir;
    // A process that has already gone: the wait loop ends at once.
    QProcess gone;
    gone.start(QStringLiteral("/bin/true"));
    ASSERT_TRUE(gone.waitForStarted(5000));
    // Read while the process is known to have started, because QProcess reports 0 once it has
    // finished. With 0, kill -0 would address the shell's own process group, succeed each time,
    // and the wait would never end.
    const auto pid = static_cast<qint32>(gone.processId());
    ASSERT_TRUE(gone.waitForFinished(5000));

    // One file name if it is passed on verbatim. If the shell parsed it again, the semicolon or
    // the substitution would create pwned or pwned2 instead.
    const QString hostile = dir.filePath(QStringLiteral("a b; touch pwned $(touch pwned2)"));
    QProcess shell;
    // Those two names are relative, so stray files would land in the temporary folder, where the
    // checks below look.
    shell.setWorkingDirectory(dir.path());
    shell.start(QStringLiteral("/bin/sh"),
                RelaunchCommand::arguments(pid, QStringLiteral("/usr/bin/touch"), {hostile}));
    ASSERT_TRUE(shell.waitForFinished(5000));
    EXPECT_EQ(shell.exitCode(), 0);
    EXPECT_TRUE(QFile::exists(hostile));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("pwned"))));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("pwned2"))));
}
