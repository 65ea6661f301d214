#include "core/Services/Contacts/IMessageRecency.h"

#include "core/Services/Contacts/ContactMemory.h"
#include "tests/support/ManualClock.h"
#include "tests/support/MessagesDatabaseFixture.h"
#include "tests/support/TempFixtures.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace quillstead;
using namespace quillstead::test;
using namespace std::chrono_literals;

namespace {

ContactMemory::StoredContact reachableAt(const QString &id, const QString &address)
{
    ContactMemory::StoredContact row;
    row.id = id;
    row.displayName = id;
    row.imessageAddress = address;
    row.source = QStringLiteral("apple");
    return row;
}

class IMessageRecencyTest : public ::testing::Test
{
protected:
    IMessageRecencyTest() { memory.bulkUpsertContacts(contacts); }

    // One conversation per handle, its last message `daysAgo` old.
    void writeDatabase(const QList<std::pair<QString, int>> &handles)
    {
        MessagesDatabaseFixture fixture(path);
        for (const auto &[handle, daysAgo] : handles) {
            const qint64 chat = fixture.addConversation(handle);
            fixture.addMessage({.chat = chat, .at = clock.now().addDays(-daysAgo), .text = QStringLiteral("hi")});
        }
    }

    ManualClock clock{QDateTime(QDate(2026, 12, 17), QTime(12, 0), Qt::UTC)};
    SharedInstance<Clock>::ScopedOverride clockScope{&clock};
    TempDir dir;
    QString path = dir.filePath(QStringLiteral("chat.db"));
    QList<ContactMemory::StoredContact> contacts{reachableAt("phone", "555.010.9999"), reachableAt("mail", "a@x.com"),
                                                 reachableAt("old", "old@x.com"), reachableAt("short", "12345")};
    ContactMemory memory{dir.filePath(QStringLiteral("contacts.sqlite"))};
    IMessageRecency recency{path};
};

} // namespace

TEST_F(IMessageRecencyTest, MapsRecentHandlesToContacts)
{
    writeDatabase({{"+1 (555) 010-9999", 1}, {"A@x.com", 2}, {"old@x.com", 31}, {"nobody@x.com", 1}, {"12345", 3}});
    EXPECT_EQ(recency.recentAddresses(),
              (QSet<QString>{"+1 (555) 010-9999", "15550109999", "a@x.com", "nobody@x.com", "12345"}));
    EXPECT_EQ(recency.recentContactIds(memory), (QSet<QString>{"phone", "mail", "short"}));
}

TEST_F(IMessageRecencyTest, KeepsHandlesAndIdsForAMinute)
{
    writeDatabase({{"+1 (555) 010-9999", 1}});
    EXPECT_EQ(recency.recentContactIds(memory), QSet<QString>{"phone"});

    // Within the minute neither the database nor the memory is read again.
    QFile::remove(path);
    memory.bulkUpsertContacts({reachableAt("second", "+15550109999")});
    clock.advance(10s);
    EXPECT_EQ(recency.recentContactIds(memory), QSet<QString>{"phone"});

    clock.advance(51s);
    EXPECT_TRUE(recency.recentContactIds(memory).isEmpty());
}

TEST_F(IMessageRecencyTest, AnEmptyReadIsNeverServedFromTheCache)
{
    writeDatabase({{"someone@x.com", 40}});
    EXPECT_TRUE(recency.recentContactIds(memory).isEmpty());
    writeDatabase({{"a@x.com", 1}});
    EXPECT_EQ(recency.recentContactIds(memory), QSet<QString>{"mail"});
}

TEST_F(IMessageRecencyTest, WithoutADatabaseNothingIsRecent)
{
    EXPECT_TRUE(recency.recentAddresses().isEmpty());
    EXPECT_TRUE(recency.recentContactIds(memory).isEmpty());
}

TEST_F(IMessageRecencyTest, ReadsAtMost500Handles)
{
    QList<std::pair<QString, int>> handles;
    for (int i = 0; i < 600; ++i)
        handles.append({QStringLiteral("p%1@x.com").arg(QChar('a' + i % 26)) + QString(i / 26, QLatin1Char('z')), 1});
    writeDatabase(handles);
    EXPECT_EQ(recency.recentAddresses().size(), 500);
}

TEST_F(IMessageRecencyTest, MapsByTheMemorysAddressRule)
{
    const struct
    {
        const char *name;
        QString address;
        QSet<QString> expected;
    } rows[] = {
        {"formatted phone", "+1 (555) 010-9999", {"phone"}},
        {"digits only", "15550109999", {"phone"}},
        {"last ten digits", "5550109999", {"phone"}},
        {"seven digits match the ending", "0109999", {"phone"}},
        {"six digits are exact", "109999", {}},
        {"short code exactly", "12345", {"short"}},
        {"e-mail exactly", "a@x.com", {"mail"}},
        {"e-mail with digits stays exact", "555010999999@x.com", {}},
        {"unknown", "+44 20 7946 0000", {}},
    };
    for (const auto &row : rows)
        EXPECT_EQ(IMessageRecency::mapToContactIds({row.address}, memory), row.expected) << row.name;
}
