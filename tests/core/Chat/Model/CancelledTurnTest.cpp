/*
 * Checks the record of cancelled turns, a capped and ordered list of ids with dates kept in a
 * defaults store, and the helpers that choose which ids a cancellation covers and which row gets
 * its note. Cases either build a record through insert or write raw JSON under defaultsKey() and
 * load it, then compare ids and dates. The storage key follows the account bound through
 * AccountScope, so the account test has to clear that binding before it can read its first record
 * again.
 */
#include "core/Chat/Model/CancelledTurn.h"
#include "core/Services/Account/AccountScope.h"
#include "core/Services/Config/Defaults.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TempFixtures.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

using namespace quillstead;

namespace {

// Counts seconds from a fixed noon in UTC, so expected dates depend neither on the real clock nor
// on the local time zone.
QDateTime at(int second)
{
    return QDateTime(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC).addSecs(second);
}

QStringList idsOf(const CancelledTurnIds &record)
{
    QStringList out;
    for (const auto &r : record.records())
        out.append(r.id);
    return out;
}

// Writes the stored shape by hand, an object with a "records" array, so that loading can be tried
// on content insert would not produce, such as repeated or empty ids.
QByteArray storedRecords(int count, const std::function<QJsonObject(int)> &recordAt)
{
    QJsonArray records;
    for (int i = 0; i < count; ++i)
        records.append(recordAt(i));
    return QJsonDocument(QJsonObject{{"records", records}}).toJson();
}

TEST(CancelledTurnIds, InsertKeepsTheFirstDateAndSkipsEmptyIds)
{
    CancelledTurnIds record;
    record.insert(QString(), at(0));
    EXPECT_TRUE(record.records().isEmpty());
    record.insert(QStringLiteral("m1"), at(1));
    // The second insert neither adds a record nor moves the date: m1 keeps at(1), not at(2).
    record.insert(QStringLiteral("m1"), at(2));
    EXPECT_EQ(record.records().size(), 1);
    EXPECT_EQ(record.cancelledAt(QStringLiteral("m1")), at(1));

    CancelledTurnIds batch;
    // The list form applies the same two rules to its entries and gives the whole batch one date.
    batch.insert(QStringList{"a", "a", "", "b"}, at(5));
    EXPECT_EQ(idsOf(batch), (QStringList{"a", "b"}));
    EXPECT_EQ(batch.cancelledAt(QStringLiteral("b")), at(5));
    EXPECT_FALSE(batch.cancelledAt(QStringLiteral("c")));
}

TEST(CancelledTurnIds, TheOldestLeaveBeyondTwoHundred)
{
    CancelledTurnIds record;
    for (int i = 0; i < 200; ++i)
        record.insert(QStringLiteral("id%1").arg(i), at(i));
    // The 201st id pushes out id0, which was both the first inserted and the earliest dated; id1
    // to id199 keep their dates.
    record.insert(QStringLiteral("new"), at(999));
    EXPECT_EQ(record.records().size(), 200);
    EXPECT_EQ(record.records().last().id, QStringLiteral("new"));
    EXPECT_FALSE(record.cancelledAt(QStringLiteral("id0")));
    for (int i = 1; i < 200; ++i)
        ASSERT_EQ(record.cancelledAt(QStringLiteral("id%1").arg(i)), at(i)) << i;
    EXPECT_EQ(record.cancelledAt(QStringLiteral("new")), at(999));
}

TEST(CancelledTurnIds, LoadingAStoredValue)
{
    const auto plain = [](const QString &id, double seconds) { return QJsonObject{{"id", id}, {"at", seconds}}; };
    // Stored dates are plain numbers on the scale of ChatDateCoding::referenceSeconds, so
    // hand-written records must start from that value.
    const double t0 = ChatDateCoding::referenceSeconds(at(0));
    struct Row
    {
        const char *name;
        QByteArray stored;
        QStringList ids;
    };
    // Unreadable content loads as an empty record and raises no error: bytes that are not JSON, a
    // missing key, or records with a missing or wrongly typed field. Readable content still goes
    // through the insert rules, so the ids a, b, a load as a, b.
    const std::vector<Row> rows = {
        {"250 distinct keep the last 200", storedRecords(250, [&](int i) { return plain(QString::number(i), t0 + i); }),
         [] {
             // Ids 0 to 249 are stored, and the cap of 200 drops the first 50, leaving 50 to 249
             // in their stored order.
             QStringList ids;
             for (int i = 50; i < 250; ++i)
                 ids.append(QString::number(i));
             return ids;
         }()},
        {"repeated id keeps the first", storedRecords(3, [&](int i) { return plain(i == 1 ? "b" : "a", t0 + i); }),
         QStringList{"a", "b"}},
        {"empty id dropped", storedRecords(2, [&](int i) { return plain(i ? "x" : "", t0); }), QStringList{"x"}},
        {"not JSON", "{records", {}},
        {"record without at",
         storedRecords(2,
                       [&](int i) {
                           return QJsonObject{{"id", QString::number(i)}};
                       }),
         {}},
        {"id of the wrong type",
         storedRecords(1,
                       [&](int) {
                           return QJsonObject{{"id", 4}, {"at", t0}};
                       }),
         {}},
        {"no records key", "{}", {}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Created anew for each row, so that a value stored by one row is not what the next one
        // loads.
        test::ScopedTempDefaults defaults;
        defaults.store().setData(CancelledTurnIds::defaultsKey(), row.stored);
        const CancelledTurnIds loaded = CancelledTurnIds::loadFromDefaults(defaults.store());
        EXPECT_EQ(idsOf(loaded), row.ids);
        for (const auto &r : loaded.records())
            EXPECT_EQ(loaded.cancelledAt(r.id), r.at);
    }
    test::ScopedTempDefaults defaults;
    // Both records carry the id a, dated t0 and t0 + 10 seconds. The first one stands, so the
    // lookup gives at(0).
    defaults.store().setData(CancelledTurnIds::defaultsKey(),
                             storedRecords(2, [&](int i) { return plain("a", t0 + 10 * i); }));
    EXPECT_EQ(CancelledTurnIds::loadFromDefaults(defaults.store()).cancelledAt(QStringLiteral("a")), at(0));
}

TEST(CancelledTurnIds, EachAccountKeepsItsOwnRecord)
{
    test::ScopedTempDefaults defaults;
    CancelledTurnIds unscoped;
    // The 250 milliseconds would be lost if dates were saved as whole seconds, and the last
    // comparison in this test would then fail.
    unscoped.insert(QStringLiteral("u"), QDateTime(QDate(2026, 3, 1), QTime(12, 0, 0, 250), Qt::UTC));
    unscoped.saveToDefaults(defaults.store());
    EXPECT_TRUE(defaults.store().contains(QStringLiteral("chat.cancelledTurns.v1._unscoped")));

    // Binding an account changes the storage key. The unscoped record must not show up for the
    // account, and saving the account's record must not overwrite it.
    AccountScope::bind(QStringLiteral("acct"));
    EXPECT_TRUE(CancelledTurnIds::loadFromDefaults(defaults.store()).records().isEmpty());
    CancelledTurnIds mine;
    mine.insert(QStringLiteral("m"), at(3));
    mine.saveToDefaults(defaults.store());
    EXPECT_EQ(CancelledTurnIds::loadFromDefaults(defaults.store()), mine);

    // Returns to the unscoped key for the final load, and keeps the binding from reaching tests
    // that run later in the same process.
    AccountScope::clear();
    EXPECT_EQ(CancelledTurnIds::loadFromDefaults(defaults.store()), unscoped) << "milliseconds survive";
}

TEST(CancelledTurn, IdsOfACancellation)
{
    struct Row
    {
        const char *name;
        std::optional<QString> user, placeholder;
        QStringList expected;
    };
    // The user id comes before the placeholder id. Absent and empty ids drop out, and two equal
    // ids collapse into one.
    const std::vector<Row> rows = {
        {"both absent", std::nullopt, std::nullopt, {}},
        {"same id twice", "u1", "u1", {"u1"}},
        {"empty user id", "", "p1", {"p1"}},
        {"both", "u1", "p1", {"u1", "p1"}},
        {"placeholder only", std::nullopt, "p1", {"p1"}},
    };
    for (const Row &row : rows)
        EXPECT_EQ(CancelledTurn::ids(row.user, row.placeholder), row.expected) << row.name;
}

TEST(CancelledTurn, NoteRow)
{
    using Row = CancelledTurn::Row;
    struct Case
    {
        const char *name;
        QList<Row> rows;
        std::optional<QString> expected;
    };
    // The latest date wins, and the greater id decides only between equal dates: z at 0 loses to a
    // at 1, but b beats a when both are at 0. The winner must not depend on where it stands in the
    // list, hence c in the middle of the third case.
    const std::vector<Case> cases = {
        {"empty", {}, std::nullopt},
        {"same time: greatest id", {{"b", at(0)}, {"a", at(0)}}, "b"},
        {"same time, greatest id last", {{"a", at(0)}, {"c", at(0)}, {"b", at(0)}}, "c"},
        {"later wins over a greater id", {{"z", at(0)}, {"a", at(1)}}, "a"},
        {"identical rows: the first stands", {{"a", at(0)}, {"a", at(0)}}, "a"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CancelledTurn::noteRowId(c.rows), c.expected) << c.name;
}

} // namespace
