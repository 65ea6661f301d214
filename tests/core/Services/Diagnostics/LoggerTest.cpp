/*
 * Checks the logging categories, how their dotted names are split, and the store that keeps recent
 * messages. The store tests log through Qt's own macros, so a message passes the installed
 * handler, gets its level, subsystem, category and clock time, and is then read back by start time
 * and subsystem. That store is shared by the whole process, so the fixture clears it around each
 * test.
 */
#include "core/Services/Diagnostics/Logger.h"
#include "core/Services/Diagnostics/LogStore.h"

#include "tests/support/ManualClock.h"

#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <thread>

namespace quillstead {
namespace {

struct SharedLogger
{
    const char *member;
    // A function and not a reference, so the category is looked up only when the loop calls it.
    const QLoggingCategory &(*category)();
};

TEST(Log, EveryMemberIsNamedAfterItsCategoryUnderTheApplicationSubsystem)
{
    const std::vector<SharedLogger> loggers = {
        {"auth", Log::auth}, {"hotkey", Log::hotkey}, {"recorder", Log::recorder}, {"delegation", Log::delegation},
        {"app", Log::app},   {"perms", Log::perms},   {"chat", Log::chat},         {"omi", Log::omi},
        {"vad", Log::vad},
    };
    for (const SharedLogger &logger : loggers) {
        const LogNames::Parts parts = LogNames::split(logger.category().categoryName());
        EXPECT_EQ(parts.subsystem, QStringLiteral("com.quillstead")) << logger.member;
        EXPECT_EQ(parts.category, QString::fromLatin1(logger.member)) << logger.member;
    }
}

TEST(Log, ConcurrentFirstReadsShareOneLogger)
{
    const QLoggingCategory *fromA = nullptr;
    const QLoggingCategory *fromB = nullptr;
    // Each thread writes its own variable and both are joined before the comparison, so the test
    // itself has no data race. Equal addresses show that the first use created one category and
    // not two.
    std::thread a([&] { fromA = &Log::omi(); });
    std::thread b([&] { fromB = &Log::omi(); });
    a.join();
    b.join();
    EXPECT_EQ(fromA, fromB);
    EXPECT_EQ(fromA, &Log::omi());
}

TEST(LogNames, SplitsAtTheLastDot)
{
    struct Row
    {
        const char *name;
        QString subsystem;
        QString category;
    };
    // Only the last dot separates, so "com.quillstead.app.analytics" belongs to the subsystem
    // "com.quillstead.app". A hyphen does not split, and a name without a dot has an empty
    // subsystem.
    const std::vector<Row> rows = {
        {"com.quillstead.auth", "com.quillstead", "auth"},
        {"com.quillstead.app", "com.quillstead", "app"},
        {"com.quillstead.app.analytics", "com.quillstead.app", "analytics"},
        {"com.quillstead.app.integrations-connections", "com.quillstead.app", "integrations-connections"},
        {"default", "", "default"},
    };
    for (const Row &row : rows) {
        const LogNames::Parts parts = LogNames::split(row.name);
        EXPECT_EQ(parts.subsystem, row.subsystem) << row.name;
        EXPECT_EQ(parts.category, row.category) << row.name;
    }
}

// Both names end in the same category and differ only in subsystem, so a mix-up between the two
// would show in the entries.
Q_LOGGING_CATEGORY(lcStoreTest, "com.quillstead.storetest")
Q_LOGGING_CATEGORY(lcOtherSubsystem, "com.quillstead.app.storetest")

class LogStoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        LogStore::installMessageHandler();
        // Other tests in the same process may have left entries behind, and they would upset the
        // counts.
        LogStore::shared().clear();
    }
    void TearDown() override
    {
        // The handler goes first, so nothing can be added after the clearing.
        LogStore::removeMessageHandler();
        LogStore::shared().clear();
    }
    // As a fixture member the clock exists before SetUp and until after TearDown, so it covers the
    // whole time the handler is installed.
    test::ScopedManualClock time;
};

TEST_F(LogStoreTest, KeepsComposedMessagesWithLevelSubsystemCategoryAndClockDate)
{
    const QDateTime before = time.clock.now();
    qCCritical(lcStoreTest, "upload failed: %d", 503);
    time.clock.advance(std::chrono::seconds(5));
    qCWarning(lcStoreTest, "slow");
    qCInfo(lcStoreTest, "hello");
    qCDebug(lcStoreTest, "token=%s", "secret");
    qCCritical(lcOtherSubsystem, "elsewhere");
    // The raised level applies to this one statement, in both the printf and the streaming form.
    // The critical message after them is an ordinary error again, and the process goes on running.
    qCFault(lcStoreTest, "hung for %.1fs", 2.0);
    qCFault(lcStoreTest) << "streamed" << 7;
    qCCritical(lcStoreTest, "after the fault scope");

    const QList<LogEntry> entries = LogStore::shared().entries(before, QStringLiteral("com.quillstead"));
    // Eight messages were logged. The debug one is not kept and "elsewhere" belongs to another
    // subsystem, which leaves six.
    ASSERT_EQ(entries.size(), 6);
    EXPECT_EQ(entries[0].message, QStringLiteral("upload failed: 503"));
    EXPECT_EQ(entries[0].level, LogLevel::Error);
    EXPECT_EQ(entries[0].category, QStringLiteral("storetest"));
    // The start time is inclusive: this entry has exactly the time that was asked for.
    EXPECT_EQ(entries[0].date, before);
    EXPECT_EQ(entries[1].level, LogLevel::Notice);
    EXPECT_EQ(entries[1].date, before.addSecs(5));
    EXPECT_EQ(entries[2].level, LogLevel::Info);
    EXPECT_EQ(entries[3].level, LogLevel::Fault);
    EXPECT_EQ(entries[3].message, QStringLiteral("hung for 2.0s"));
    EXPECT_EQ(entries[4].level, LogLevel::Fault);
    EXPECT_EQ(entries[4].message, QStringLiteral("streamed 7"));
    EXPECT_EQ(entries[5].level, LogLevel::Error);

    // One second later leaves out only the first entry, since the other five were logged after the
    // clock moved on by five seconds.
    const QList<LogEntry> later = LogStore::shared().entries(before.addSecs(1), QStringLiteral("com.quillstead"));
    EXPECT_EQ(later.size(), 5);
    // An invalid date sets no lower limit. The subsystem has to match in full: the query for
    // "com.quillstead" above did not bring in this entry.
    const QList<LogEntry> app = LogStore::shared().entries({}, QStringLiteral("com.quillstead.app"));
    ASSERT_EQ(app.size(), 1);
    EXPECT_EQ(app[0].message, QStringLiteral("elsewhere"));
}

TEST(LogStore, DropsTheOldestBeyondItsCapacityAndNeverKeepsDebug)
{
    LogStore store(3);
    const QDateTime at = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);
    store.append({at, LogLevel::Debug, "s", "c", "private"});
    // The entries share one timestamp, so the order of arrival decides what goes: with room for
    // three, "0" and "1" are dropped and "2" to "4" stay.
    for (int i = 0; i < 5; ++i)
        store.append({at, LogLevel::Error, "s", "c", QString::number(i)});
    const QList<LogEntry> entries = store.entries({}, QStringLiteral("s"));
    ASSERT_EQ(entries.size(), 3);
    EXPECT_EQ(entries.front().message, QStringLiteral("2"));
    EXPECT_EQ(entries.back().message, QStringLiteral("4"));
}

// Calls the mapping directly, because logging a real QtFatalMsg would end the process. Warnings
// become notices and critical messages become errors.
TEST(LogStore, MapsQtMessageTypesToLevels)
{
    EXPECT_EQ(logLevelFor(QtDebugMsg), LogLevel::Debug);
    EXPECT_EQ(logLevelFor(QtInfoMsg), LogLevel::Info);
    EXPECT_EQ(logLevelFor(QtWarningMsg), LogLevel::Notice);
    EXPECT_EQ(logLevelFor(QtCriticalMsg), LogLevel::Error);
    EXPECT_EQ(logLevelFor(QtFatalMsg), LogLevel::Fault);
}

} // namespace
} // namespace quillstead
