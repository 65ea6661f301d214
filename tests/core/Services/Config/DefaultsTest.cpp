/*
 * Exercises a key-value settings store against real files in temporary directories, checking both
 * what a reader gets back and the bytes that reach the disk. The usual path is to write through
 * one Defaults object, call sync, then open another store on the same path or read the raw file.
 * Where the store reports trouble, a local StorageHealth is installed as the shared instance
 * first, so that the report lands in an object the test can inspect. Timers are found as named
 * children of the store, and the tests turn the Qt event loop themselves.
 */
#include "core/Services/Config/Defaults.h"

#include "core/Services/Coding/StorageHealth.h"
#include "core/Services/Config/SharedInstance.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/TempFixtures.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

using namespace quillstead;

TEST(Defaults, TypedValuesSurviveAReopenWithExactKeys)
{
    // The writing store is destroyed at the end of the inner scope, so the checks go through a
    // second object built on the path alone.
    test::TempDir dir;
    const QString path = dir.filePath(QStringLiteral("Quillstead.conf"));
    {
        Defaults defaults(path);
        defaults.set(QStringLiteral("Quillstead.account.skipAssistantSetup"), true);
        defaults.set(QStringLiteral("quillstead.reminders.state.v1"), QStringLiteral("{\"a\":1}"));
        defaults.set(QStringLiteral("quillstead.count"), 42);
        // 0.25 has an exact binary form, so the plain equality after the reopen does not hang on
        // rounding.
        defaults.set(QStringLiteral("quillstead.ratio"), 0.25);
        // QSettings takes a slash for a group separator and backslashes in keys are not portable
        // there, so this name tests that keys are stored flat. It has to come back from keys() in
        // the same spelling.
        defaults.set(QStringLiteral("quillstead/slash\\key"), QStringLiteral("flat"));
        // The explicit length matters: the first byte is zero, and a length found by scanning
        // would give an empty array. The lone 0xff is not valid UTF-8, so a detour through text
        // would change it.
        defaults.setData(QStringLiteral("quillstead.blob"), QByteArray("\x00\x01\xff", 3));
        defaults.set(QStringLiteral("quillstead.list"), QStringList{QStringLiteral("a"), QStringLiteral("b")});
        defaults.sync();
    }
    Defaults reopened(path);
    EXPECT_EQ(reopened.boolean(QStringLiteral("Quillstead.account.skipAssistantSetup")), true);
    EXPECT_EQ(reopened.string(QStringLiteral("quillstead.reminders.state.v1")), QStringLiteral("{\"a\":1}"));
    EXPECT_EQ(reopened.integer(QStringLiteral("quillstead.count")), 42);
    EXPECT_EQ(reopened.real(QStringLiteral("quillstead.ratio")), 0.25);
    EXPECT_EQ(reopened.string(QStringLiteral("quillstead/slash\\key")), QStringLiteral("flat"));
    EXPECT_EQ(reopened.data(QStringLiteral("quillstead.blob")), QByteArray("\x00\x01\xff", 3));
    EXPECT_EQ(reopened.stringList(QStringLiteral("quillstead.list")),
              (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_TRUE(reopened.keys().contains(QStringLiteral("quillstead/slash\\key")));
    EXPECT_FALSE(reopened.string(QStringLiteral("quillstead.missing")).has_value());
    // The key exists but holds JSON text. A typed read that cannot convert gives no value rather
    // than 0, the same answer as for a missing key.
    EXPECT_FALSE(reopened.integer(QStringLiteral("quillstead.reminders.state.v1")).has_value());
}

TEST(Defaults, ChangeSignalNamesTheKeyAndRemoveIfClearsMatchingKeys)
{
    test::ScopedTempDefaults temp;
    Defaults &defaults = Defaults::shared();
    // Stops the test unless the temporary store is the one shared() hands out; the writes below
    // would otherwise land in another store.
    ASSERT_EQ(&defaults, &temp.store());
    QSignalSpy spy(&defaults, &Defaults::changed);

    defaults.set(QStringLiteral("quillstead.a.v1"), 1);
    defaults.set(QStringLiteral("Quillstead.device"), 2);
    defaults.remove(QStringLiteral("quillstead.absent")); // no change, no signal
    // The prefix match is case-sensitive, so the key that starts with a capital Q stays.
    defaults.removeIf([](const QString &key) { return key.startsWith(QLatin1String("quillstead.")); });

    // Two sets and one removal make three signals. Index 2 is the removal, which names the same
    // key as the set at index 0.
    ASSERT_EQ(spy.count(), 3);
    EXPECT_EQ(spy.at(0).at(0).toString(), QStringLiteral("quillstead.a.v1"));
    EXPECT_EQ(spy.at(2).at(0).toString(), QStringLiteral("quillstead.a.v1"));
    EXPECT_FALSE(defaults.contains(QStringLiteral("quillstead.a.v1")));
    EXPECT_TRUE(defaults.contains(QStringLiteral("Quillstead.device")));
}

// Many writes in a row rewrite the file once, after the interval; the process sees each at once.
TEST(Defaults, WritesInARowReachTheFileOnceTheIntervalPasses)
{
    test::TempDir dir;
    const QString path = dir.filePath(QStringLiteral("Quillstead.conf"));
    // A file that is not there yet reads as empty, so the check before the interval holds whether
    // or not the store has created it.
    const auto onDisk = [&] {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    Defaults defaults(path);
    auto *diskSync = defaults.findChild<QTimer *>(QStringLiteral("diskSync"));
    ASSERT_NE(diskSync, nullptr);

    for (int i = 0; i < 100; ++i) {
        defaults.set(QStringLiteral("quillstead.mark"), i);
        // Gives a write queued for the next pass of the event loop its chance to run. Without
        // this, the check that nothing was rewritten would prove little.
        QCoreApplication::processEvents();
    }
    EXPECT_FALSE(onDisk().contains("mark")) << "no rewrite before the interval";
    // 99 is the last value of the loop and is not in the file yet, so the second store must get it
    // from memory shared within the process, as QSettings objects on one file do.
    EXPECT_EQ(Defaults(path).integer(QStringLiteral("quillstead.mark")), 99) << "another store on the file sees it";
    EXPECT_TRUE(diskSync->isActive());

    // With a zero interval the pending write is due on the next pass of the event loop. The
    // interval stays zero, so the write of 100 further down does not wait either.
    diskSync->setInterval(0);
    diskSync->start();
    EXPECT_TRUE(test::processEventsUntil([&] { return onDisk().contains("quillstead.mark=99"); }, 1000));

    // The next write asks again.
    defaults.set(QStringLiteral("quillstead.mark"), 100);
    QCoreApplication::processEvents();
    EXPECT_TRUE(test::processEventsUntil([&] { return onDisk().contains("quillstead.mark=100"); }, 1000));
    // The timer comes to rest once the value is on disk; a store with nothing new to write does
    // not keep waking.
    EXPECT_FALSE(diskSync->isActive());
}

namespace {

// The marker keeps a file that cannot be opened apart from an empty one when bytes are compared.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Damage of the same size within one clock tick of the write leaves size and time as they were, and
// QSettings would take its cached copy for the file: the damage is dated a minute back, as damage
// found on a later start would be.
void overwrite(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
    // The bytes must leave the buffer before the time is set: a write at close would move the
    // modification time forward again.
    file.flush();
    ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(-60), QFileDevice::FileModificationTime));
}

} // namespace

// A settings file damaged after it was written: what parses is kept and written again, the damaged
// file goes aside untouched, and the person is told once. A sound file is left alone.
TEST(Defaults, ADamagedFileGoesAsideKeepingWhatParses)
{
    // Each row turns the sound bytes into the bytes to reopen. The cut keeps two characters of the
    // last key, so the file ends in "zz" with no value, while the lines before it stay whole.
    const struct
    {
        const char *name;
        std::function<QByteArray(const QByteArray &)> damage;
        bool damaged;
        // What the onboarding key reads as after the reopen; no value means that it went with the
        // damage.
        std::optional<bool> onboardingKept;
    } rows[] = {
        {"sound", [](const QByteArray &b) { return b; }, false, true},
        {"zero-filled", [](const QByteArray &b) { return QByteArray(b.size(), '\0'); }, true, std::nullopt},
        {"cut in the last line", [](const QByteArray &b) { return b.left(b.lastIndexOf("zzz") + 2); }, true, true},
        {"garbled",
         [](const QByteArray &b) {
             QByteArray garbled = b;
             // XOR with a non-zero constant changes bytes 0, 3, 6 and so on, and leaves the size
             // as it was.
             for (qsizetype i = 0; i < garbled.size(); i += 3)
                 garbled[i] = char(garbled[i] ^ 0x5A);
             return garbled;
         },
         true, std::nullopt},
    };
    for (const auto &row : rows) {
        StorageHealth health;
        // Declared after the health object, so the override is lifted before the object it points
        // to is destroyed. Both are new for each row, which keeps one row's reports out of the
        // next row's count.
        SharedInstance<StorageHealth>::ScopedOverride installed(&health);
        test::TempDir dir;
        const QString path = dir.filePath(QStringLiteral("Quillstead.conf"));
        {
            Defaults defaults(path);
            defaults.set(QStringLiteral("Quillstead.onboarding.didComplete"), true);
            defaults.set(QStringLiteral("zzz.last"), QStringLiteral("last value"));
            defaults.sync();
        }
        const QByteArray damaged = row.damage(fileBytes(path));
        overwrite(path, damaged);

        Defaults reopened(path);
        EXPECT_EQ(reopened.boolean(QStringLiteral("Quillstead.onboarding.didComplete")), row.onboardingKept)
            << row.name;
        // The cut row sets this flag although its onboarding key survived, because the other key
        // did not.
        EXPECT_EQ(reopened.recoveredFromDamage(), row.damaged) << row.name << ": a missing key may have been lost";
        const QList<DamagedFile> told = health.damagedFiles();
        ASSERT_EQ(told.size(), row.damaged ? 1 : 0) << row.name;
        if (!row.damaged) {
            // Opening a sound file must not rewrite it, not even into an equivalent form.
            EXPECT_EQ(fileBytes(path), damaged) << row.name;
            continue;
        }
        EXPECT_EQ(told.first().path, path) << row.name;
        EXPECT_TRUE(told.first().movedTo.startsWith(path + QStringLiteral(".damaged-"))) << row.name;
        EXPECT_EQ(fileBytes(told.first().movedTo), damaged) << row.name;
        // What was kept is on disk again, in a file that reads.
        Defaults again(path);
        EXPECT_EQ(again.boolean(QStringLiteral("Quillstead.onboarding.didComplete")), row.onboardingKept) << row.name;
        EXPECT_FALSE(again.recoveredFromDamage()) << row.name;
        EXPECT_EQ(health.damagedFiles().size(), 1) << row.name << ": told once";
    }
}

TEST(Defaults, AFailedWriteIsToldAndTriedAgainUntilItReachesTheFile)
{
    StorageHealth health;
    SharedInstance<StorageHealth>::ScopedOverride installed(&health);
    test::TempDir dir;
    const QString path = dir.filePath(QStringLiteral("Quillstead.conf"));
    Defaults defaults(path);
    {
        // The limit ends with this scope: the sync inside it fails, while the one further down can
        // write again.
        const test::ScopedFileSizeLimit full(4);
        defaults.set(QStringLiteral("quillstead.kept"), QStringLiteral("a value longer than the disk has room for"));
        defaults.sync();
    }
    const std::optional<SaveFailure> failure = health.worstFailure();
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->path, path);
    // The value is still served although the file did not take it, so a failed write loses nothing
    // while the store lives.
    EXPECT_EQ(defaults.string(QStringLiteral("quillstead.kept")),
              QStringLiteral("a value longer than the disk has room for"));

    const QTimer *retry = defaults.findChild<QTimer *>(QStringLiteral("settingsRetry"));
    ASSERT_TRUE(retry && retry->isActive());
    defaults.sync(); // what the retry runs
    // A write that succeeds also withdraws the earlier failure.
    EXPECT_FALSE(health.worstFailure());
    EXPECT_TRUE(fileBytes(path).contains("a value longer than the disk has room for"));
}

// Another program writes the settings file while the program runs; then the program changes a key of
// its own. The file keeps the other program's keys (what it changed, added and removed), whatever
// way it wrote them, and the program's own change.
TEST(Defaults, AnotherWritersKeysSurviveTheProgramsNextWrite)
{
    const QByteArray before = "[General]\nquillstead.mine=1\nquillstead.theirs=x\nquillstead.gone=1\n";
    const auto inPlace = [](const QString &path, const QByteArray &bytes, bool keepTime) {
        // Read before the open, since truncating the file already changes its modification time.
        const QDateTime time = QFileInfo(path).lastModified();
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(bytes), bytes.size());
        file.flush();
        if (keepTime)
            ASSERT_TRUE(file.setFileTime(time, QFileDevice::FileModificationTime));
    };
    const struct
    {
        const char *name;
        std::function<void(const QString &path)> write;
        // Both lists hold fragments looked for in the raw bytes of the file after the store's next
        // sync.
        QList<QByteArray> kept;
        QList<QByteArray> absent;
    } rows[] = {
        // The size and time QSettings read before: it would take its copy for the file.
        {"a value of the same size, written in place within the same clock tick",
         [&](const QString &path) {
             inPlace(path, "[General]\nquillstead.mine=1\nquillstead.theirs=y\nquillstead.gone=1\n", true);
         },
         {"quillstead.theirs=y"},
         {"quillstead.theirs=x"}},
        {"a key added and one removed, renamed over the file",
         [](const QString &path) {
             QFile file(path + QStringLiteral(".new"));
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
             file.write("[General]\nquillstead.mine=1\nquillstead.theirs=x\nquillstead.added=z\n");
             file.close();
             // POSIX rename replaces the existing file in one step, where QFile::rename refuses a
             // target that exists.
             ASSERT_TRUE(::rename(QFile::encodeName(file.fileName()).constData(), QFile::encodeName(path).constData())
                         == 0);
         },
         {"quillstead.theirs=x", "quillstead.added=z"},
         {"quillstead.gone"}},
        {"the program's own key changed too: the program's change wins",
         [&](const QString &path) {
             inPlace(path, "[General]\nquillstead.mine=7\nquillstead.theirs=y\nquillstead.gone=1\n", false);
         },
         {"quillstead.theirs=y"},
         {"quillstead.mine=7"}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        test::TempDir dir;
        const QString path = dir.filePath(QStringLiteral("Quillstead.conf"));
        {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(before);
        }
        Defaults defaults(path);
        // Makes sure the store has loaded the old content before the outside write, so that it
        // holds a stale copy when it saves.
        ASSERT_EQ(defaults.string(QStringLiteral("quillstead.theirs")), QStringLiteral("x"));
        row.write(path);

        // The store changes this one key. In the last row the file says mine=7 and theirs=y by
        // now, and must end with mine=2 and theirs=y: the merge goes key by key, not file by file.
        defaults.set(QStringLiteral("quillstead.mine"), QStringLiteral("2"));
        defaults.sync();
        const QByteArray after = fileBytes(path);
        EXPECT_TRUE(after.contains("quillstead.mine=2")) << after.constData();
        for (const QByteArray &kept : row.kept)
            EXPECT_TRUE(after.contains(kept)) << kept.constData() << " in\n" << after.constData();
        for (const QByteArray &absent : row.absent)
            EXPECT_FALSE(after.contains(absent)) << absent.constData() << " in\n" << after.constData();
    }
}
