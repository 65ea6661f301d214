/*
 * Checks what onboarding remembers per account in the settings: completion, the last step, the
 * practice phase and the saved set of account latches. The store keeps these in a settings object
 * that the tests also read directly, which shows whether a call wrote, removed or left a key. The
 * last test damages the settings file on disk, where the account's chat history has to stand in
 * for the lost completion record.
 */
#include "app/Services/Onboarding/OnboardingProgressStore.h"
#include "app/Coordinator/AppCoordinatorTypes.h"
#include "core/Services/Coding/StorageHealth.h"
#include "core/Services/Config/SharedInstance.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TempFixtures.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace quillstead;

namespace {

// The order of the members matters: the reference needs the temporary settings, and the store is
// built on the reference.
class OnboardingProgressStoreTest : public ::testing::Test
{
protected:
    test::ScopedTempDefaults temp;
    Defaults &defaults = temp.store();
    OnboardingProgressStore store{defaults};
    const QStringList latches = CoordinatorKeys::accountLatchKeys;
};

TEST_F(OnboardingProgressStoreTest, AccountIdIsTrimmedAndABlankOneDoesNothing)
{
    store.markCompleted(QStringLiteral(" abc\n"));
    EXPECT_EQ(defaults.boolean(QStringLiteral("didCompleteOnboarding.abc")), true);
    EXPECT_TRUE(store.isCompleted(QStringLiteral("abc")));

    // The key list is compared as a whole, so a blank or absent account can't leave a stray key
    // unnoticed.
    const QStringList before = defaults.keys();
    store.markCompleted(QStringLiteral("   "));
    store.recordStep(QStringLiteral("gesture"), QStringLiteral(" \t"));
    store.snapshotLatches(latches, std::nullopt);
    EXPECT_EQ(defaults.keys(), before);
    EXPECT_FALSE(store.isCompleted(QStringLiteral("  ")));
    EXPECT_FALSE(store.restoreLatches(latches, std::nullopt));
}

TEST_F(OnboardingProgressStoreTest, CompletionForgetsStepAndPracticePhase)
{
    const QString sub = QStringLiteral("abc");
    store.recordStep(QStringLiteral("gesture"), sub);
    store.recordGesturePhase(2, sub);
    store.recordGesturePhase(3, sub);
    EXPECT_EQ(store.lastStep(sub), QStringLiteral("gesture"));
    EXPECT_EQ(store.gesturePhase(sub), 2) << "a phase outside 1 and 2 changes nothing";
    store.markCompleted(sub);
    EXPECT_FALSE(store.lastStep(sub));
    EXPECT_FALSE(store.gesturePhase(sub));
}

TEST_F(OnboardingProgressStoreTest, LegacyMigration)
{
    struct Row
    {
        const char *name;
        std::optional<bool> legacy;
        bool signedIn;
        std::optional<QString> bound;
        bool marked;
    };
    // Completion moves to the account only when the old flag is true, a user is signed in and an
    // account is known. The old flag is removed in each case, even when it marks nobody, so a
    // later account can't inherit it.
    const Row rows[] = {
        {"TrueSignedIn", true, true, QStringLiteral("abc"), true},
        {"FalseSignedIn", false, true, QStringLiteral("abc"), false},
        {"TrueSignedOut", true, false, QStringLiteral("abc"), false},
        {"TrueNoAccount", true, true, std::nullopt, false},
        {"Absent", std::nullopt, true, QStringLiteral("abc"), false},
    };
    for (const Row &row : rows) {
        // Each row gets its own settings, since a mark for abc from the first row would make the
        // later ones look completed.
        test::ScopedTempDefaults fresh;
        OnboardingProgressStore rowStore(fresh.store());
        if (row.legacy)
            fresh.store().set(CoordinatorKeys::legacyDidCompleteOnboarding, *row.legacy);
        rowStore.migrateLegacy(row.bound, row.signedIn);
        EXPECT_FALSE(fresh.store().contains(CoordinatorKeys::legacyDidCompleteOnboarding)) << row.name;
        EXPECT_EQ(rowStore.isCompleted(QStringLiteral("abc")), row.marked) << row.name;
    }
}

TEST_F(OnboardingProgressStoreTest, LatchesFollowTheirAccount)
{
    const QString a = QStringLiteral("a"), b = QStringLiteral("b");
    defaults.set(CoordinatorKeys::skipAssistantSetup, true);
    defaults.set(CoordinatorKeys::tourSeen, true);
    store.snapshotLatches(latches, a);

    // Another account sets every latch in between.
    for (const QString &key : latches)
        defaults.set(key, true);
    // A latch stored as false still counts as present, so the restore has to remove the key and
    // not just turn it off.
    defaults.set(CoordinatorKeys::waitlistedForBox, false);

    EXPECT_TRUE(store.restoreLatches(latches, a));
    EXPECT_EQ(defaults.boolean(CoordinatorKeys::skipAssistantSetup), true);
    EXPECT_EQ(defaults.boolean(CoordinatorKeys::tourSeen), true);
    EXPECT_FALSE(defaults.contains(CoordinatorKeys::waitlistedForBox));
    EXPECT_FALSE(defaults.contains(CoordinatorKeys::dictationHotkeyShown));
    EXPECT_TRUE(store.restoreLatches(latches, a)) << "a restore keeps the saved set";

    // Nothing was saved for b, so the restore reports false, yet it still clears the latches: b
    // must not inherit those of a.
    EXPECT_FALSE(store.restoreLatches(latches, b));
    for (const QString &key : latches)
        EXPECT_FALSE(defaults.contains(key)) << qPrintable(key);
}

TEST_F(OnboardingProgressStoreTest, AnEmptySnapshotReplacesAnEarlierOne)
{
    const QString a = QStringLiteral("a");
    defaults.set(CoordinatorKeys::tourSeen, true);
    store.snapshotLatches(latches, a);
    defaults.remove(CoordinatorKeys::tourSeen);
    // No latch is set now, and that empty set is saved too. Were it skipped, the first snapshot
    // would bring tourSeen back; the restore reports true because a saved set exists.
    store.snapshotLatches(latches, a);
    defaults.set(CoordinatorKeys::tourSeen, true);
    EXPECT_TRUE(store.restoreLatches(latches, a));
    EXPECT_FALSE(defaults.contains(CoordinatorKeys::tourSeen));
}

// The settings file was damaged and its record that the account finished onboarding is gone with it:
// the account's chat history here says it did (chats are had after onboarding), and is recorded
// again. Without such a history onboarding runs again, and the damaged file's notice says why.
TEST(OnboardingProgressAfterDamagedSettings, AnAccountWithAHistoryHereIsNotOnboardedAgainAndOneWithoutIsTold)
{
    struct Row
    {
        const char *name;
        bool settingsDamaged;
        bool historyHere;
        bool completed;
        bool toldWhy;
    };
    // A history counts only as a replacement for a damaged record. Sound settings without the
    // record are believed, so the third row stays not completed.
    const Row rows[] = {
        {"damaged, a history here", true, true, true, false},
        {"damaged, no history", true, false, false, true},
        {"sound settings that never recorded it, a history here", false, true, false, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        StorageHealth health;
        // Installed before the settings are opened, so that damage found on opening is reported to
        // this object.
        SharedInstance<StorageHealth>::ScopedOverride installed(&health);
        test::ScopedAppPaths paths;
        test::TempDir dir;
        const QString ini = dir.filePath(QStringLiteral("Quillstead.conf"));
        {
            Defaults before(ini);
            before.set(QStringLiteral("some.setting"), true);
            if (!row.settingsDamaged)
                before.set(QStringLiteral("other.setting"), true);
            before.sync();
        }
        if (row.settingsDamaged) {
            QFile file(ini);
            // ReadWrite keeps the contents and so the size; the file is then overwritten with as
            // many zero bytes, which leaves it present but unreadable as settings.
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            const qint64 size = file.size();
            file.seek(0);
            file.write(QByteArray(size, '\0'));
            file.flush();
            // Dated back, as damage found at a later start is: QSettings would take its cached copy for a
            // file of the same size and time.
            ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(-60), QFileDevice::FileModificationTime));
        }
        if (row.historyHere) {
            const QString thread
                = QDir(AppPaths::applicationSupport()).filePath(QStringLiteral("chat/abc/messages/t1"));
            ASSERT_TRUE(QDir().mkpath(thread));
            QFile message(QDir(thread).filePath(QStringLiteral("m1.json")));
            // The message file stays empty: its place under chat/abc is enough for the account to
            // have a history.
            ASSERT_TRUE(message.open(QIODevice::WriteOnly));
        }

        Defaults defaults(ini);
        OnboardingProgressStore store(defaults);
        EXPECT_EQ(store.isCompleted(QStringLiteral("abc")), row.completed);
        EXPECT_EQ(store.isCompleted(QStringLiteral("abc")), row.completed) << "decided once";
        // The recovered completion is written back under the account's key, so a later check no
        // longer needs the history.
        EXPECT_EQ(defaults.boolean(QStringLiteral("didCompleteOnboarding.abc")).value_or(false), row.completed);
        const QList<DamagedFile> told = health.damagedFiles();
        ASSERT_EQ(told.size(), row.settingsDamaged ? 1 : 0);
        // The damage is noted in both damaged rows, but the set-up-again text is given only where
        // no history was found.
        if (row.settingsDamaged)
            EXPECT_EQ(told.first().consequence, row.toldWhy ? OnboardingProgressCopy::setUpAgain : QString());
    }
}

} // namespace
