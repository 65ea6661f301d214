/*
 * Exercises a bounded, newest-first log of voice entries kept as a JSON array under one key of a
 * defaults store. The tests write through one store, then read the raw value or build another
 * store over the same defaults, which checks the stored form and the reload separately. The
 * defaults and the manual clock belong to the fixture, so they outlive the stores made in the test
 * bodies. Damaged data, sign-out and the wording of log lines are covered as well.
 */
#include "app/Services/VoiceLog/VoiceLogStore.h"

#include "core/Services/Config/Defaults.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ManualClock.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TempFixtures.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace quillstead;
using namespace quillstead::test;

namespace {

class VoiceLogStoreTest : public ::testing::Test
{
protected:
    // A further call acts like a restart of the program: the new store shares only the defaults
    // and the clock with the earlier one, so entries it shows must have been written out.
    std::unique_ptr<VoiceLogStore> makeStore() { return std::make_unique<VoiceLogStore>(defaults.store(), clock); }
    QJsonArray stored()
    {
        // A missing key, broken JSON or a value that is not an array all end as an empty array
        // here, so the size checks fail plainly on such data.
        return QJsonDocument::fromJson(defaults.store().data(VoiceLogStore::entriesKey).value_or(QByteArray())).array();
    }

    ScopedTempDefaults defaults;
    // The start has a quarter of a second in it, so a date cut to whole seconds would show up in
    // the stored number.
    ManualClock clock{QDateTime(QDate(2026, 3, 1), QTime(12, 0, 0, 250), Qt::UTC)};
};

TEST_F(VoiceLogStoreTest, RecordStoresNewestFirstWithThePayloadDateForm)
{
    auto store = makeStore();
    const QString first = store->record(QStringLiteral("call mum"), QStringLiteral("t1"), QStringLiteral("m1"));
    // Puts the second entry at 12:00:02.250, the time the stored number is checked against below.
    clock.advance(std::chrono::seconds(2));
    const QString second = store->record(QStringLiteral("call mum"), QStringLiteral("t2"), std::nullopt);

    EXPECT_NE(first, second) << "the same transcript twice makes two entries";
    ASSERT_EQ(store->entries().size(), 2);
    EXPECT_EQ(store->entries().at(0).id, second);
    EXPECT_EQ(store->entries().at(1).messageId, QStringLiteral("m1"));

    const QJsonArray array = stored();
    ASSERT_EQ(array.size(), 2);
    const QJsonObject newest = array.at(0).toObject();
    EXPECT_EQ(newest.value(u"threadId").toString(), QStringLiteral("t2"));
    // An optional without a value leaves its key out of the object; it is not written as null.
    EXPECT_FALSE(newest.contains(u"messageId"));
    EXPECT_FALSE(newest.contains(u"routeLabel"));
    // 2026-03-01T12:00:02.250Z as seconds since 2001-01-01T00:00:00Z.
    const double expected = QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC)
                                .msecsTo(QDateTime(QDate(2026, 3, 1), QTime(12, 0, 2, 250), Qt::UTC))
        / 1000.0;
    // The value is 794059202.25: 9190 days of 86400 s, then 12 hours and 2.25 s. Dividing by
    // 1000.0 rather than 1000 keeps the fraction.
    EXPECT_DOUBLE_EQ(newest.value(u"at").toDouble(), expected);

    const auto reloaded = makeStore();
    // Entries are compared whole, so what the first store holds in memory must survive the trip
    // through JSON.
    EXPECT_EQ(reloaded->entries(), store->entries());
    EXPECT_FALSE(reloaded->entries().at(0).messageId);
    EXPECT_FALSE(reloaded->entries().at(0).routeLabel);
}

TEST_F(VoiceLogStoreTest, TheFiftyFirstRecordDropsTheOldest)
{
    auto store = makeStore();
    QString oldest;
    // Records "turn 0" to "turn 50", one more than the limit, so only "turn 0" has to go.
    for (int i = 0; i < 51; ++i) {
        const QString id = store->record(QStringLiteral("turn %1").arg(i), QStringLiteral("t"), std::nullopt);
        if (i == 0)
            oldest = id;
    }
    ASSERT_EQ(store->entries().size(), VoiceLogStore::maxEntries);
    EXPECT_EQ(store->entries().front().transcript, QStringLiteral("turn 50"));
    EXPECT_EQ(store->entries().back().transcript, QStringLiteral("turn 1"));
    EXPECT_EQ(stored().size(), 50);

    // The entry that fell off is not found any more: nothing changes, nothing is written.
    const QByteArray before = defaults.store().data(VoiceLogStore::entriesKey).value_or(QByteArray());
    // The spy is attached after the filling, so it counts only signals from the late outcome.
    QSignalSpy changed(store.get(), &VoiceLogStore::entriesChanged);
    store->attachOutcome(oldest, QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("Calendar"));
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(defaults.store().data(VoiceLogStore::entriesKey), before);
}

TEST_F(VoiceLogStoreTest, AttachOutcomeReplacesThreadAndMessage)
{
    auto store = makeStore();
    // The outcome goes to the older entry, which the next record pushes to index 1. Finding it
    // there afterwards shows that the lookup is by id and that an update does not move an entry to
    // the front.
    const QString older = store->record(QStringLiteral("a"), QStringLiteral("t1"), QStringLiteral("m1"));
    store->record(QStringLiteral("b"), QStringLiteral("t2"), QStringLiteral("m2"));
    store->attachOutcome(older, QStringLiteral("t9"), QStringLiteral("m9"), QStringLiteral("Reminders"));

    const VoiceLogEntry &entry = store->entries().at(1);
    EXPECT_EQ(entry.threadId, QStringLiteral("t9"));
    EXPECT_EQ(entry.messageId, QStringLiteral("m9"));
    EXPECT_EQ(entry.routeLabel, QStringLiteral("Reminders"));
    // The update must reach the defaults too, not just the list in memory.
    EXPECT_EQ(makeStore()->entries(), store->entries());
}

TEST_F(VoiceLogStoreTest, UnreadableStoredDataLoadsEmptyUntilTheNextRecordReplacesIt)
{
    struct Case
    {
        const char *name;
        QByteArray bytes;
    };
    // Loading is all or nothing: in the last case the first element is good, but the second has no
    // transcript, so neither is loaded.
    const std::vector<Case> cases = {
        {"not JSON", "{nope"},
        {"an object, not an array", R"({"id":"a"})"},
        {"an element without at", R"([{"id":"a","transcript":"t","threadId":"x"}])"},
        {"at as text", R"([{"id":"a","transcript":"t","at":"yesterday","threadId":"x"}])"},
        {"a number for the transcript", R"([{"id":"a","transcript":5,"at":1,"threadId":"x"}])"},
        {"one good and one bad element",
         R"([{"id":"a","transcript":"t","at":1,"threadId":"x"},{"id":"b","at":1,"threadId":"x"}])"},
    };
    for (const Case &c : cases) {
        // Overwrites what the previous case recorded. The log capture is new for each case as
        // well, so the count of one line below covers this load alone.
        defaults.store().setData(VoiceLogStore::entriesKey, c.bytes);
        LogCapture log("com.quillstead.voice-log");
        auto store = makeStore();
        EXPECT_TRUE(store->entries().isEmpty()) << c.name;
        ASSERT_EQ(log.lines().size(), 1) << c.name;
        EXPECT_EQ(log.lines().at(0).type, QtCriticalMsg) << c.name;
        EXPECT_TRUE(log.lines().at(0).message.startsWith(QStringLiteral("load failed: "))) << c.name;
        EXPECT_EQ(defaults.store().data(VoiceLogStore::entriesKey), c.bytes) << c.name << ": kept until a write";

        store->record(QStringLiteral("fresh"), QStringLiteral("t"), std::nullopt);
        // One entry means the record started from the empty list; the good element of the last
        // case is not brought back.
        EXPECT_EQ(stored().size(), 1) << c.name;
    }
}

TEST_F(VoiceLogStoreTest, NullOptionalKeysReadAsAbsent)
{
    // A null message id must count as absent and the unknown key must be ignored. Treating either
    // as an error would empty the whole list, as in the damaged cases.
    defaults.store().setData(VoiceLogStore::entriesKey,
                             R"([{"id":"a","transcript":"t","at":0.5,"threadId":"x","messageId":null,"extra":1}])");
    auto store = makeStore();
    ASSERT_EQ(store->entries().size(), 1);
    EXPECT_FALSE(store->entries().at(0).messageId);
    // Half a second after the start of 2001 must read back as 500 ms, so fractions are kept on
    // loading too.
    EXPECT_EQ(store->entries().at(0).at, QDateTime(QDate(2001, 1, 1), QTime(0, 0, 0, 500), Qt::UTC));
}

TEST_F(VoiceLogStoreTest, SignOutClearsListAndStoredValue)
{
    auto store = makeStore();
    store->record(QStringLiteral("private words"), QStringLiteral("t"), std::nullopt);
    QSignalSpy changed(store.get(), &VoiceLogStore::entriesChanged);
    store->clearForSignOut();
    EXPECT_TRUE(store->entries().isEmpty());
    // The key itself is removed, rather than left behind with an empty array.
    EXPECT_FALSE(defaults.store().contains(VoiceLogStore::entriesKey));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(makeStore()->entries().isEmpty());
}

TEST_F(VoiceLogStoreTest, LogLinesNameIdsNeverTranscripts)
{
    LogCapture log("com.quillstead.voice-log");
    auto store = makeStore();
    const QString id = store->record(QStringLiteral("the secret plan"), QStringLiteral("thread-7"), std::nullopt);
    // The route label can name a person, so it is held to the same rule as the transcript.
    store->attachOutcome(id, QStringLiteral("thread-8"), QStringLiteral("m"), QStringLiteral("Sam · Slack"));
    store->clearForSignOut();
    // Debug lines never leave the process; the rest reach the log store and the client log.
    QStringList lines;
    for (const LogCapture::Line &line : log.lines())
        if (line.type != QtDebugMsg)
            lines.append(line.message);
    // Recording, attaching and clearing must leave at least three lines above debug level.
    // Stopping here also keeps the two index reads below in range.
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lines.at(0), QStringLiteral("record id=%1 thread=thread-7").arg(id));
    EXPECT_EQ(lines.at(1), QStringLiteral("attachOutcome id=%1").arg(id));
    for (const QString &line : lines) {
        EXPECT_FALSE(line.contains(QStringLiteral("secret"))) << line.toStdString();
        EXPECT_FALSE(line.contains(QStringLiteral("Sam"))) << line.toStdString();
    }
}

} // namespace
