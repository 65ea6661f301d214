/*
 * Exercises the store that keeps reminder snapshots as one JSON object under a single defaults
 * key, with the reminder id as the key of each entry. The tests write through the class and then
 * look at the raw JSON, or plant raw JSON and read it through the class. That way they cover the
 * stored format, whole-entry replacement, pruning, orphan lookup, and the survival of entries that
 * cannot be decoded.
 */
#include "core/Actions/Reminders/PersistedReminderState.h"

#include "core/Services/Config/Defaults.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TempFixtures.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>
#include <gtest/gtest.h>

using namespace quillstead;
using namespace quillstead::Reminders;

namespace {

class PersistedReminderStateTest : public ::testing::Test
{
protected:
    // Kind and recurrence are filled in although the stored key list in the first test contains
    // neither, so that test also shows they are left out of a snapshot.
    Reminder reminder(const char *id, Status status, const QString &channel = Channel::push)
    {
        Reminder r;
        r.id = QString::fromUtf8(id);
        r.title = QStringLiteral("Title ") + r.id;
        r.channel = channel;
        r.status = status;
        r.kind = Kind::recurring;
        r.recurrence = QStringLiteral("Daily");
        return r;
    }
    // Reads the raw JSON past the class under test. A missing key or invalid text yields an empty
    // object, not an error.
    QJsonObject stored()
    {
        return QJsonDocument::fromJson(defaults.store().data(PersistedReminderState::defaultsKey).value_or(""))
            .object();
    }

    // Declared before the state object because members are built in this order and destroyed in
    // reverse, so the temporary store exists for the whole life of the state.
    test::ScopedTempDefaults defaults;
    PersistedReminderState state;
};

} // namespace

TEST_F(PersistedReminderStateTest, SnapshotsRoundTripAndReplaceWhole)
{
    Reminder dated = reminder("a", Status::snoozed);
    dated.fireDate = QDateTime::fromMSecsSinceEpoch(1772442000250, QTimeZone::utc());
    dated.sources = {QStringLiteral("apple")};
    dated.fireCount = 4;
    state.set(dated);
    state.set(reminder("b", Status::active));

    const QJsonObject object = stored();
    EXPECT_FALSE(object.value("b").toObject().contains("fireDate"));
    // The date is stored as seconds with a fraction, less a fixed offset: 1772442000250 ms becomes
    // 1772442000.25 and then 794134800.25. The odd 250 ms would expose any rounding to whole
    // seconds.
    EXPECT_DOUBLE_EQ(object.value("a").toObject().value("fireDate").toDouble(), 1772442000.25 - 978307200);
    EXPECT_EQ(object.value("a").toObject().keys(),
              (QStringList{"channel", "fireCount", "fireDate", "id", "sources", "status", "title"}));

    // A second instance on the same store proves that the values come from the defaults and not
    // from memory held by the first.
    const PersistedReminderState::Map all = PersistedReminderState(&defaults.store()).all();
    EXPECT_EQ(all.value("a"), PersistedReminderState::snapshotOf(dated));
    EXPECT_EQ(all.value("b").fireDate, std::nullopt);

    // The new reminder carries no sources and no fire count, so the old values have to vanish; a
    // merge of fields would leave "apple" and 4 behind.
    state.set(reminder("a", Status::completed));
    EXPECT_EQ(state.all().value("a").sources, QStringList());
    EXPECT_EQ(state.all().value("a").fireCount, 0);
    EXPECT_EQ(state.all().value("a").status, Status::completed);
}

TEST_F(PersistedReminderStateTest, PruneTouchesOnlySnoozedEntriesOfTheListChannelThatAreGone)
{
    state.set(reminder("gone", Status::snoozed, Channel::appleReminders));
    state.set(reminder("here", Status::snoozed, Channel::appleReminders));
    state.set(reminder("done", Status::completed, Channel::appleReminders));
    state.set(reminder("push", Status::snoozed, Channel::push));
    // Only "gone" meets all three conditions: snoozed, in the given channel, and absent from the
    // ids passed in. Each of the other entries misses exactly one.
    state.pruneAppleSnoozed({QStringLiteral("here")}, Channel::appleReminders);
    EXPECT_EQ(state.all().keys(), (QStringList{"done", "here", "push"}));

    int writes = 0;
    QObject::connect(&defaults.store(), &Defaults::changed, [&](const QString &) { ++writes; });
    state.pruneAppleSnoozed({QStringLiteral("here")}, Channel::appleReminders);
    EXPECT_EQ(writes, 0) << "nothing to prune writes nothing";

    for (const Status status : {Status::active, Status::snoozed, Status::escalated})
        state.set(reminder(qPrintable(rawValue(status)), status));
    QStringList orphans;
    // Of the six entries now stored, none is in the known set, yet only the completed one is
    // returned: active, snoozed and escalated snapshots are not orphans.
    for (const auto &snapshot : state.allOrphans({QStringLiteral("x")}))
        orphans.append(snapshot.id);
    EXPECT_EQ(orphans, QStringList{"done"});
    EXPECT_TRUE(state.allOrphans({QStringLiteral("done")}).isEmpty());
}

TEST_F(PersistedReminderStateTest, AnUnreadableEntryIsSkippedAndKeptOnWrite)
{
    state.set(reminder("good", Status::active));
    QJsonObject object = stored();
    QJsonObject future = object.value("good").toObject();
    // Plants an entry whose status the class does not know, written straight to the defaults
    // because the class itself could not produce it.
    future["id"] = "future";
    future["status"] = "archived";
    object.insert("future", future);
    defaults.store().setData(PersistedReminderState::defaultsKey, QJsonDocument(object).toJson());

    EXPECT_EQ(state.all().keys(), QStringList{"good"}) << "one bad entry never erases the rest";
    state.set(reminder("new", Status::completed));
    // Writing has to start from the raw object. If it started from the decoded map, adding "new"
    // would silently delete the unreadable "future" entry.
    EXPECT_EQ(stored().value("future").toObject().value("status").toString(), QStringLiteral("archived"));
    EXPECT_EQ(state.all().keys(), (QStringList{"good", "new"}));

    // Removal goes by key, so it works even for an entry that cannot be decoded.
    state.remove(QStringLiteral("future"));
    EXPECT_FALSE(stored().contains("future"));

    // Text that is not JSON at all reads as an empty map, and the next write starts afresh instead
    // of failing.
    defaults.store().setData(PersistedReminderState::defaultsKey, "not json");
    EXPECT_TRUE(state.all().isEmpty());
    state.set(reminder("fresh", Status::active));
    EXPECT_EQ(state.all().keys(), QStringList{"fresh"});
}
