#include "core/Services/Contacts/ToneSyncRules.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace quillstead;
using ToneSyncRules::OutboundRow;

TEST(ToneSyncRules, Masks)
{
    const struct
    {
        const char *name;
        QString text;
        QString expected;
    } rows[] = {
        {"link up to whitespace", "see https://x.example/a?b=1 now", "see [link] now"},
        {"http too", "http://x.example", "[link]"},
        {"other schemes stay", "ftp://x.example", "ftp://x.example"},
        {"e-mail address", "mail marlo.b+x@harbour.example.com!", "mail [email]!"},
        {"phone run (the word boundary leaves a leading plus)", "call +1 (555) 010-9999 please", "call +[phone] please"},
        {"ten characters starting and ending with a digit", "code 12345 67890", "code [phone]"},
        {"too short for a phone", "pin 1234-567", "pin 1234-567"},
        {"digits inside a link go with it", "https://x.example/5550109999 ok", "[link] ok"},
        {"unicode word characters in an address", QString::fromUtf16(u"\u00e9mile@caf\u00e9.fr"), "[email]"},
        {"nothing to mask", "see you soon", "see you soon"},
    };
    for (const auto &row : rows)
        EXPECT_EQ(ToneSyncRules::mask(row.text), row.expected) << row.name;
}

namespace {

QList<OutboundRow> rowsTo(const QStringList &addresses, qint64 firstRowid = 1)
{
    QList<OutboundRow> rows;
    for (const QString &address : addresses)
        rows.append({firstRowid++, address, QStringLiteral("2026-12-01T10:00:00Z"), QStringLiteral("hi")});
    return rows;
}

std::optional<QString> knownAsId(const QString &address)
{
    if (address.startsWith(QLatin1String("unknown")))
        return std::nullopt;
    return QStringLiteral("id-") + address;
}

} // namespace

TEST(ToneSyncRules, SelectsKnownRecipientsAndMovesTheMarkPastEveryRow)
{
    auto rows = rowsTo({"a", "unknown1", "b", "unknown2"}, 10);
    rows[2].text = QString(2001, QLatin1Char('x'));
    const auto selection = ToneSyncRules::select(rows, knownAsId, 5);
    ASSERT_EQ(selection.entries.size(), 1);
    EXPECT_EQ(selection.entries[0], (ToneSyncRules::Entry{"id-a", "2026-12-01T10:00:00Z", "hi", 10}));
    EXPECT_EQ(selection.highestRowid, 13);
    EXPECT_EQ(selection.recipients, 1);

    EXPECT_EQ(ToneSyncRules::select({}, knownAsId, 42).highestRowid, 42);
}

TEST(ToneSyncRules, TextLimitCountsCharactersNotUnits)
{
    const QString emoji = QString::fromUtf16(u"\U0001F600");
    const struct
    {
        const char *name;
        QString text;
        bool kept;
    } rows[] = {
        {"2,000 characters", QString(2000, QLatin1Char('x')), true},
        {"2,001 characters", QString(2001, QLatin1Char('x')), false},
        {"2,000 emoji (4,000 units)", emoji.repeated(2000), true},
        {"2,001 emoji", emoji.repeated(2001), false},
    };
    for (const auto &row : rows) {
        auto input = rowsTo({"a"});
        input[0].text = row.text;
        EXPECT_EQ(ToneSyncRules::select(input, knownAsId, 0).entries.size(), row.kept ? 1 : 0) << row.name;
    }
}

TEST(ToneSyncRules, CapsPerRecipientAndRecipients)
{
    // 201 messages to one contact: the 201st is dropped, and the mark still passes it.
    QStringList many(201, QStringLiteral("a"));
    auto selection = ToneSyncRules::select(rowsTo(many), knownAsId, 0);
    EXPECT_EQ(selection.entries.size(), 200);
    EXPECT_EQ(selection.highestRowid, 201);

    // 51 recipients: the one written to least loses its entries; the rest keep their order.
    QStringList addresses;
    for (int i = 0; i < 50; ++i)
        addresses << QStringLiteral("p%1").arg(i) << QStringLiteral("p%1").arg(i);
    addresses.insert(3, QStringLiteral("least"));
    selection = ToneSyncRules::select(rowsTo(addresses), knownAsId, 0);
    EXPECT_EQ(selection.recipients, 51);
    EXPECT_EQ(selection.entries.size(), 100);
    EXPECT_TRUE(std::none_of(selection.entries.begin(), selection.entries.end(),
                             [](const auto &e) { return e.contactId == QLatin1String("id-least"); }));
    EXPECT_TRUE(std::is_sorted(selection.entries.begin(), selection.entries.end(),
                               [](const auto &a, const auto &b) { return a.rowid < b.rowid; }));
}

TEST(ToneSyncRules, BatchBodies)
{
    QList<ToneSyncRules::Entry> entries;
    for (int i = 0; i < 120; ++i)
        entries.append({QStringLiteral("c%1").arg(i), QStringLiteral("t"), QStringLiteral("m%1").arg(i), i});
    const struct
    {
        qsizetype from;
        qsizetype size;
        QString first;
    } rows[] = {{0, 50, "c0"}, {50, 50, "c50"}, {100, 20, "c100"}};
    for (const auto &row : rows) {
        const auto body = QJsonDocument::fromJson(ToneSyncRules::batchBody(entries, row.from, 50)).object();
        const auto messages = body.value(QStringLiteral("messages")).toArray();
        ASSERT_EQ(messages.size(), row.size);
        const auto first = messages.first().toObject();
        EXPECT_EQ(first.value(QStringLiteral("contact_id")).toString(), row.first);
        EXPECT_EQ(first.keys(), (QStringList{"contact_id", "text", "ts"}));
    }
}
