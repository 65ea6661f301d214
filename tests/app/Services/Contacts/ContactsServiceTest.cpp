#include "app/Services/Contacts/ContactsService.h"
#include "core/Services/Coding/StorageHealth.h"
#include "core/Services/Config/SharedInstance.h"
#include "platform/Contacts/AddressBook.h"
#include "platform/Contacts/VCardReader.h"

#include "tests/support/LogCapture.h"
#include "tests/support/ManualClock.h"
#include "tests/support/TempFixtures.h"
#include "tests/support/WaitForTask.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace quillstead;
using namespace quillstead::test;
using Labelled = AddressBookCard::Labelled;

namespace {

AddressBookCard card(const QString &id)
{
    AddressBookCard c;
    c.identifier = id;
    return c;
}

template <typename Change>
AddressBookCard card(const QString &id, Change change)
{
    AddressBookCard c = card(id);
    change(c);
    return c;
}

} // namespace

// A company or team card names no person (an empty N): it is known by its FN, else by its ORG, in
// each vCard version's form.
TEST(ContactsService, ACardWithoutAPersonsNameIsKnownByItsOwnName)
{
    const struct
    {
        const char *name;
        QByteArray vcard;
        QString display;
    } rows[] = {
        {"2.1", "BEGIN:VCARD\r\nVERSION:2.1\r\nN:;;;;\r\nFN:Acme Support\r\nORG:Acme GmbH\r\nEND:VCARD\r\n",
         "Acme Support"},
        {"2.1 quoted-printable",
         "BEGIN:VCARD\r\nVERSION:2.1\r\nN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:;;;;\r\n"
         "FN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:Acme=20Support\r\nORG:Acme GmbH\r\nEND:VCARD\r\n",
         "Acme Support"},
        {"3.0 as a company",
         "BEGIN:VCARD\r\nVERSION:3.0\r\nN:;;;;\r\nFN:Acme Support\r\nORG:Acme GmbH;\r\nX-ABShowAs:COMPANY\r\n"
         "END:VCARD\r\n",
         "Acme Support"},
        {"4.0 of kind org",
         "BEGIN:VCARD\r\nVERSION:4.0\r\nKIND:org\r\nFN:Acme Support\r\nORG:Acme GmbH\r\nEND:VCARD\r\n", "Acme Support"},
        {"neither N nor FN: its ORG",
         "BEGIN:VCARD\r\nVERSION:3.0\r\nN:;;;;\r\nFN: \r\nORG:Acme GmbH;Support\r\nEND:VCARD\r\n", "Acme GmbH"},
    };
    for (const auto &row : rows) {
        const QList<AddressBookCard> cards = VCardReader::parse(row.vcard, QStringLiteral("team.vcf")).items;
        ASSERT_EQ(cards.size(), 1) << row.name;
        const auto stored = ContactsService::makeStored(cards.front(), 0);
        ASSERT_TRUE(stored) << row.name;
        EXPECT_EQ(stored->displayName.toStdString(), row.display.toStdString()) << row.name;
        EXPECT_EQ(stored->familyName, std::nullopt) << row.name;
    }
}

TEST(ContactsService, MakesOneRowPerUsableCard)
{
    using Opt = std::optional<QString>;
    const struct
    {
        const char *name;
        AddressBookCard card;
        Opt display;
        Opt given, family, imessage, email, category, role;
    } rows[] = {
        {"given name only", card("1", [](auto &c) { c.givenName = "Marlo"; }), "Marlo", "Marlo", {}, {}, {}, {}, {}},
        // The card's own formatted name is how the person is known, in the order its culture writes it.
        {"formatted name first",
         card("1f",
              [](auto &c) {
                  c.givenName = "太郎";
                  c.familyName = "山田";
                  c.formattedName = "山田 太郎";
              }),
         "山田 太郎",
         "太郎",
         "山田",
         {},
         {},
         {},
         {}},
        {"organisation only",
         card("2", [](auto &c) { c.organizationName = "Harbour Works"; }),
         "Harbour Works",
         {},
         {},
         {},
         {},
         "work",
         "Harbour Works"},
        {"e-mail and phone",
         card("3",
              [](auto &c) {
                  c.emailAddresses = {{"", "m@x.com"}};
                  c.phoneNumbers = {{"", "+1 555"}};
              }),
         "m@x.com",
         {},
         {},
         "+1 555",
         "m@x.com",
         {},
         {}},
        {"phone only",
         card("4",
              [](auto &c) {
                  c.phoneNumbers = {{"home", "(555) 010"}};
              }),
         "(555) 010",
         {},
         {},
         "(555) 010",
         {},
         {},
         {}},
        {"nothing usable", card("5", [](auto &c) { c.jobTitle = "Lead"; }), {}, {}, {}, {}, {}, {}, {}},
        {"mobile beats an earlier main",
         card("6",
              [](auto &c) {
                  c.givenName = "A";
                  c.phoneNumbers = {{"main", "1"}, {"mobile", "2"}};
              }),
         "A",
         "A",
         {},
         "2",
         {},
         {},
         {}},
        {"custom labels: the first",
         card("7",
              [](auto &c) {
                  c.givenName = "A";
                  c.phoneNumbers = {{"boat", "1"}, {"car", "2"}};
              }),
         "A",
         "A",
         {},
         "1",
         {},
         {},
         {}},
        {"title at organisation",
         card("8",
              [](auto &c) {
                  c.givenName = "A";
                  c.familyName = "B";
                  c.jobTitle = "Designer";
                  c.organizationName = "Harbour Works";
              }),
         "A B",
         "A",
         "B",
         {},
         {},
         "work",
         "Designer at Harbour Works"},
        {"title alone",
         card("9",
              [](auto &c) {
                  c.givenName = "A";
                  c.jobTitle = "Designer";
              }),
         "A",
         "A",
         {},
         {},
         {},
         "work",
         "Designer"},
        {"a spouse beats the job",
         card("10",
              [](auto &c) {
                  c.givenName = "A";
                  c.jobTitle = "Designer";
                  c.relations = {{"spouse", "B"}};
              }),
         "A",
         "A",
         {},
         {},
         {},
         "personal",
         "spouse"},
        {"custom relation only",
         card("11",
              [](auto &c) {
                  c.givenName = "A";
                  c.relations = {{"Coach", "B"}};
              }),
         "A",
         "A",
         {},
         {},
         {},
         {},
         {}},
        {"first matching relation decides",
         card("12",
              [](auto &c) {
                  c.givenName = "A";
                  c.relations = {{"friend", "X"}, {"cousin", "B"}, {"partner", "C"}};
              }),
         "A",
         "A",
         {},
         {},
         {},
         "family",
         "cousin"},
    };
    for (const auto &row : rows) {
        const auto stored = ContactsService::makeStored(row.card, 1000);
        if (!row.display) {
            EXPECT_FALSE(stored) << row.name;
            continue;
        }
        ASSERT_TRUE(stored) << row.name;
        EXPECT_EQ(stored->id, row.card.identifier) << row.name;
        EXPECT_EQ(stored->appleContactId, row.card.identifier) << row.name;
        EXPECT_EQ(stored->displayName, *row.display) << row.name;
        EXPECT_EQ(stored->givenName, row.given) << row.name;
        EXPECT_EQ(stored->familyName, row.family) << row.name;
        EXPECT_EQ(stored->imessageAddress, row.imessage ? row.imessage : row.email) << row.name;
        EXPECT_EQ(stored->gmailAddress, row.email) << row.name;
        EXPECT_EQ(stored->category, row.category) << row.name;
        EXPECT_EQ(stored->role, row.role) << row.name;
        EXPECT_EQ(stored->source, QStringLiteral("apple")) << row.name;
        EXPECT_EQ(stored->accountKey, std::nullopt) << row.name;
        EXPECT_EQ(stored->createdAt, 1000) << row.name;
    }
}

TEST(ContactsService, ImportsTheBookAndKeepsRowsOfDeletedCards)
{
    TempDir dir;
    ContactMemory memory(dir.filePath(QStringLiteral("contacts.sqlite")));
    auto book = std::make_shared<InMemoryAddressBook>(
        QList<AddressBookCard>{card("a", [](auto &c) { c.givenName = "Marlo"; }),
                               card("b", [](auto &c) { c.givenName = "Tamsin"; }), card("empty")});
    ContactsService service(memory, book);
    ASSERT_TRUE(service.mayImport());
    waitForTask(service.enumerateAndUpsert());
    EXPECT_EQ(memory.allStoredContacts().size(), 2);

    *book = InMemoryAddressBook({card("a", [](auto &c) {
        c.givenName = "Marlo";
        c.familyName = "Brandt";
    })});
    waitForTask(service.enumerateAndUpsert());
    EXPECT_EQ(memory.allStoredContacts().size(), 2);
    EXPECT_EQ(memory.contactById(QStringLiteral("a"))->displayName, QStringLiteral("Marlo Brandt"));

    // A failed read still stores what was read before it.
    book->failAfter(0);
    waitForTask(service.enumerateAndUpsert());
    EXPECT_EQ(memory.allStoredContacts().size(), 2);
}

TEST(ContactsService, ImportsOnlyWithAccess)
{
    TempDir dir;
    ContactMemory memory(dir.filePath(QStringLiteral("contacts.sqlite")));
    for (const auto status : {AddressBookAuthorization::denied, AddressBookAuthorization::restricted,
                              AddressBookAuthorization::notDetermined}) {
        auto book = std::make_shared<InMemoryAddressBook>(
            QList<AddressBookCard>{card("a", [](auto &c) { c.givenName = "Marlo"; })}, status);
        ContactsService service(memory, book);
        EXPECT_FALSE(service.mayImport());
        waitForTask(service.requestAccessAndSync());
        EXPECT_TRUE(memory.allStoredContacts().isEmpty());
    }
    auto book = std::make_shared<InMemoryAddressBook>(
        QList<AddressBookCard>{card("a", [](auto &c) { c.givenName = "Marlo"; })}, AddressBookAuthorization::limited);
    ContactsService service(memory, book);
    waitForTask(service.requestAccessAndSync());
    EXPECT_EQ(memory.allStoredContacts().size(), 1);
}

// A damaged address book file is told to the person once, by its path and what is wrong with it, while
// the good files' contacts are imported; a later import of the same book says nothing new.
TEST(ContactsService, ADamagedBookFileIsToldOnceAndTheGoodOnesAreImported)
{
    StorageHealth health;
    SharedInstance<StorageHealth>::ScopedOverride installed(&health);
    TempDir dir;
    const QString folder = dir.filePath(QStringLiteral("Contacts"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const auto write = [&](const QString &name, const QByteArray &bytes) {
        QFile file(QDir(folder).filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    write(QStringLiteral("friends.vcf"),
          "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Brandt;Marlo;;;\r\nFN:Marlo Brandt\r\nEND:VCARD\r\n");
    write(QStringLiteral("zeroed.vcf"), QByteArray(512, '\0'));
    ContactMemory memory(dir.filePath(QStringLiteral("contacts.sqlite")));
    ContactsService service(memory, std::make_shared<VCardAddressBook>(folder));
    waitForTask(service.enumerateAndUpsert());
    waitForTask(service.enumerateAndUpsert());

    EXPECT_EQ(memory.allStoredContacts().size(), 1);
    const QList<DamagedFile> told = health.damagedFiles();
    ASSERT_EQ(told.size(), 1);
    EXPECT_EQ(told.first().path, QDir(folder).filePath(QStringLiteral("zeroed.vcf")));
    EXPECT_TRUE(told.first().movedTo.isEmpty()) << "the person's own file stays where it is";
    EXPECT_EQ(told.first().reason, UnreadableFile::Reason::notText);
    EXPECT_EQ(told.first().lookAfter, ContactsService::lookAfterText);
}

namespace {

// Another process's hold on the contact memory: an exclusive transaction until commit().
class HeldDatabase
{
public:
    explicit HeldDatabase(const QString &path)
    {
        sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr);
        held = sqlite3_exec(m_db, "BEGIN EXCLUSIVE;", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    ~HeldDatabase() { sqlite3_close_v2(m_db); }
    void commit() { sqlite3_exec(m_db, "COMMIT;", nullptr, nullptr, nullptr); }

    bool held = false;

private:
    sqlite3 *m_db = nullptr;
};

} // namespace

// Another process holds the contact memory while the address book is imported: the import waits for
// it without holding the thread that started it, says it was not stored and why, tries again on the
// clock, and stores the cards once the database is free; only then does it say it is done.
TEST(ContactsService, AnImportIntoALockedMemoryIsStoredOnceTheMemoryIsFree)
{
    ScopedManualClock clock;
    LogCapture log("com.quillstead.contacts");
    TempDir dir;
    const QString path = dir.filePath(QStringLiteral("contacts.sqlite"));
    ContactMemory memory(path, {std::chrono::milliseconds(20), &clock.clock});
    memory.prepare();
    HeldDatabase other(path);
    ASSERT_TRUE(other.held);
    auto book = std::make_shared<InMemoryAddressBook>(QList<AddressBookCard>{card("lena", [](auto &c) {
        c.givenName = "Lena";
        c.familyName = "Locked";
    })});
    ContactsService service(memory, book);

    bool done = false;
    QCoro::Task<void> import = markDone(service.enumerateAndUpsert(), done);
    // The first try failed and the next one waits on the clock.
    ASSERT_TRUE(processEventsUntil([&] { return clock.clock.pendingSleeps() == 1; }));
    EXPECT_FALSE(done);
    EXPECT_EQ(log.messages().filter(QStringLiteral("not stored (try 1)")).size(), 1);
    clock.clock.advance(std::chrono::seconds(1));
    ASSERT_TRUE(processEventsUntil([&] {
        return clock.clock.pendingSleeps() == 1
            && log.messages().filter(QStringLiteral("not stored (try 2)")).size() == 1;
    }));
    EXPECT_FALSE(done);
    EXPECT_EQ(log.messages().filter(QStringLiteral("sync done")).size(), 0);

    other.commit();
    clock.clock.advance(std::chrono::seconds(2));
    ASSERT_TRUE(processEventsUntil([&] { return done; }));
    EXPECT_EQ(memory.contactById(QStringLiteral("lena"))->displayName, QStringLiteral("Lena Locked"));
    EXPECT_EQ(log.messages().filter(QStringLiteral("sync done")).size(), 1);
    EXPECT_EQ(clock.clock.requestedSleeps(),
              (std::vector<std::chrono::milliseconds>{std::chrono::seconds(1), std::chrono::seconds(2)}));
}

// A memory of another program's schema takes no cards: the import says so and is not called done.
TEST(ContactsService, AnImportTheMemoryRefusesIsNotCalledDone)
{
    LogCapture log("com.quillstead.contacts");
    TempDir dir;
    const QString path = dir.filePath(QStringLiteral("contacts.sqlite"));
    {
        sqlite3 *db = nullptr;
        sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        sqlite3_exec(db, "CREATE TABLE contacts (id TEXT PRIMARY KEY, name TEXT);", nullptr, nullptr, nullptr);
        sqlite3_close_v2(db);
    }
    ContactMemory memory(path);
    ContactsService service(memory, std::make_shared<InMemoryAddressBook>(QList<AddressBookCard>{card("a", [](auto &c) {
                                c.givenName = "Marlo";
                            })}));
    waitForTask(service.enumerateAndUpsert());
    EXPECT_EQ(log.messages().filter(QStringLiteral("sync done")).size(), 0);
    EXPECT_EQ(log.messages().filter(QStringLiteral("import not stored")).size(), 1);
}
