/*
 * Runs the contacts services against an in-process backend and compares the request paths it saw
 * with what the contact memory holds. Address books feed the memory through ContactsService, and
 * the roster and tone uploaders are built over that same memory, so an import has to finish before
 * its uploads can carry it. The tests cover the sign-in task, the resolver, access that is denied
 * and then granted, and a vCard folder that changes while it is watched. Background work has to be
 * settled before the memory or the requests are read.
 */
#include "app/Coordinator/LiveContactsServices.h"
#include "app/Coordinator/AddressBookContactsAccess.h"

#include "app/Services/Contacts/ContactsService.h"
#include "app/Services/Contacts/ToneSyncUploader.h"
#include "core/Services/Contacts/ContactMemory.h"
#include "core/Services/Contacts/ContactResolving.h"
#include "core/Services/Contacts/ContactsSyncUploader.h"
#include "tests/support/ManualClock.h"
#include "tests/support/MessagesDatabaseFixture.h"
#include "tests/support/ScopedContactsBackend.h"
#include "tests/support/ScriptedTokenProvider.h"
#include "tests/support/TempFixtures.h"
#include "tests/support/WaitForTask.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace quillstead;
using namespace quillstead::test;

namespace {

// A card with one number and no family name, enough for the import and for finding the contact by
// name.
AddressBookCard card(const QString &id, const QString &given, const QString &phone)
{
    AddressBookCard c;
    c.identifier = id;
    c.givenName = given;
    c.phoneNumbers = {{QStringLiteral("mobile"), phone}};
    return c;
}

} // namespace

// The task runs twice over the same memory and uploaders, first with the address book open, then
// with it denied.
TEST(LiveContactsServices, SignInTaskImportsThenUploadsTheRosterThenTheTone)
{
    ManualClock clock{QDateTime(QDate(2026, 12, 17), QTime(12, 0), Qt::UTC)};
    SharedInstance<Clock>::ScopedOverride clockScope{&clock};
    ScopedTempDefaults defaults;
    ScopedContactsBackend contacts;
    ScopedTokenProvider tokens;
    TempDir dir;
    ASSERT_TRUE(contacts.started);
    {
        // The inner scope destroys the fixture before the tone uploader is given the same database
        // path.
        MessagesDatabaseFixture fixture(dir.filePath(QStringLiteral("chat.db")));
        const qint64 chat = fixture.addConversation(QStringLiteral("+1 555 010 9999"));
        // One message sent by the user, a day before the fixed clock, in a conversation whose
        // number is Marlo's with the country code in front.
        fixture.addMessage(
            {.chat = chat, .at = clock.now().addDays(-1), .text = QStringLiteral("on my way"), .fromMe = true});
    }
    ContactMemory memory(dir.filePath(QStringLiteral("contacts.sqlite")));
    auto book = std::make_shared<InMemoryAddressBook>(
        QList<AddressBookCard>{card("a", "Marlo", "555-010-9999"), card("b", "Tamsin", "555-010-1111")});
    ContactsSyncUploader roster(memory);
    ToneSyncUploader tone(defaults.store(), memory, dir.filePath(QStringLiteral("chat.db")));
    // Given before the task runs: the first run is expected to send the tone as well as the
    // roster.
    tone.setConsentGranted(true, nullptr);

    waitForTask(LiveContactsServices::contactsTask(std::make_shared<ContactsService>(memory, book), roster, tone));
    QStringList paths;
    for (const auto &request : contacts.backend.requests())
        paths.append(QString::fromStdString(request.path));
    // The whole list is compared, so the order counts: the roster goes up before the tone, and
    // nothing else is requested.
    EXPECT_EQ(paths, QStringList({"/v1/contacts/sync", "/v1/tone/ingest"}));
    EXPECT_EQ(memory.allStoredContacts().size(), 2);

    // Without address-book access the import is skipped and the uploads still run.
    contacts.backend.clearRequests();
    book->setAuthorization(AddressBookAuthorization::denied);
    // Put straight into the memory, because a denied book cannot bring it in; the roster then
    // differs from the one sent in the first run.
    memory.bulkUpsertContacts({*ContactsService::makeStored(card("c", "Oskar", "1"), 5)});
    waitForTask(LiveContactsServices::contactsTask(std::make_shared<ContactsService>(memory, book), roster, tone));
    paths.clear();
    for (const auto &request : contacts.backend.requests())
        paths.append(QString::fromStdString(request.path));
    // Only the roster goes up this time; the second run sends no tone request.
    EXPECT_EQ(paths, QStringList({"/v1/contacts/sync"}));
}

TEST(LiveContactsServices, InstallsAResolverAndPassesKicksOn)
{
    TempDir dir;
    ContactMemory memory(dir.filePath(QStringLiteral("contacts.sqlite")));
    SharedInstance<ContactMemory>::ScopedOverride memoryScope(&memory);
    QStringList kicked;
    LiveContactsServices services(
        std::make_shared<InMemoryAddressBook>(QList<AddressBookCard>{card("a", "Marlo", "555-010-9999")}),
        [&kicked](const QString &provider) { kicked.append(provider); });
    // The registry is shared by the whole process, so it is emptied first: a resolver found
    // afterwards can only come from installResolver.
    ContactResolverRegistry::shared().install(nullptr);
    services.installResolver();
    EXPECT_TRUE(ContactResolverRegistry::shared().hasResolver());
    // The prewarm's import fills the memory.
    ASSERT_TRUE(settleDetachedTasks());
    const auto found = waitForTask(
        ContactResolverRegistry::shared().resolve(QStringLiteral("Marlo"), QStringLiteral("imessage"), {}, {}));
    // The book holds a single Marlo, so the name leads to one contact with no choice left open.
    EXPECT_EQ(found.kind(), ContactResolution::Kind::resolved);
    services.kickDirectorySync(QStringLiteral("slack"));
    // Exactly one entry: the provider name arrives unchanged, and neither installing the resolver
    // nor the import kicked a sync.
    EXPECT_EQ(kicked, QStringList{"slack"});
    // The registry outlives this test while the memory and services do not, so the resolver is
    // taken out before they are destroyed.
    ContactResolverRegistry::shared().install(nullptr);
}

TEST(AddressBookContactsAccess, ReportsTheBookStandingAndImportsOnRequest)
{
    TempDir dir;
    ContactMemory memory(dir.filePath(QStringLiteral("contacts.sqlite")));
    auto book = std::make_shared<InMemoryAddressBook>(QList<AddressBookCard>{card("a", "Marlo", "555-010-9999")},
                                                      AddressBookAuthorization::denied);
    // Shares the book with the test, so a later setAuthorization shows in the next status call
    // without building the access object again.
    AddressBookContactsAccess access(memory, book);
    // The standing is reported as a number: 2 for denied here, 3 once the book is authorized.
    EXPECT_EQ(access.authorizationStatus(), 2);
    waitForTask(access.requestAccessAndSync());
    // A denied request still completes, so waiting on it returns, but it stores nothing.
    EXPECT_TRUE(memory.allStoredContacts().isEmpty());

    book->setAuthorization(AddressBookAuthorization::authorized);
    EXPECT_EQ(access.authorizationStatus(), 3);
    waitForTask(access.requestAccessAndSync());
    EXPECT_EQ(memory.allStoredContacts().size(), 1);
}

namespace {

// Builds one complete card. N puts the family name first and FN the given name: "Greta" and
// "Golden" become "FN:Greta Golden" and "N:Golden;Greta;;;". The closing line break lets two
// results be joined into one file that holds both cards.
QByteArray vCard(const char *uid, const char *given, const char *family)
{
    return QByteArray("BEGIN:VCARD\r\nVERSION:3.0\r\nUID:") + uid + "\r\nFN:" + given + ' ' + family + "\r\nN:" + family
        + ';' + given + ";;;\r\nEMAIL:" + uid + "@example.com\r\nEND:VCARD\r\n";
}

// In place, as an editor or a sync client writes a card into its file: what the watch must see too.
void writeFile(const QString &path, const QByteArray &bytes)
{
    // Truncating means each call must pass the file's whole content, including cards that are to
    // stay. The file is closed when the function returns, so the bytes are written out by then.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// Sorted, so the comparisons do not depend on the order in which the memory returns its contacts.
QStringList storedNames(ContactMemory &memory)
{
    QStringList names;
    for (const ContactMemory::StoredContact &contact : memory.allStoredContacts())
        names.append(contact.displayName);
    names.sort();
    return names;
}

} // namespace

// Another program changes the vCard folder while the program runs: a card written into a file in
// place, a new file, a folder made only after the sign-in. Each is in the contact memory, and the
// roster goes up again, once the folder has been quiet for a while; no restart is needed.
TEST(LiveContactsServices, TheAddressBookIsImportedAgainWhenItsFilesChange)
{
    ScopedManualClock clock;
    ScopedTempDefaults defaults;
    ScopedContactsBackend contacts;
    ScopedTokenProvider tokens;
    ASSERT_TRUE(contacts.started);
    TempDir dir;
    // Beside the memory's files, which change as it writes.
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("data"))));
    // Only the parent exists at this point; the folder itself is made after the first sync, to
    // show that the watch copes with its absence.
    const QString folder = dir.filePath(QStringLiteral("data/Contacts"));
    ContactMemory memory(dir.filePath(QStringLiteral("contacts.sqlite")));
    SharedInstance<ContactMemory>::ScopedOverride memoryScope(&memory);
    ContactsSyncUploader roster(memory);
    SharedInstance<ContactsSyncUploader>::ScopedOverride rosterScope(&roster);
    ToneSyncUploader tone(defaults.store(), memory, dir.filePath(QStringLiteral("chat.db")));
    SharedInstance<ToneSyncUploader>::ScopedOverride toneScope(&tone);
    // Counts since the start of the test, as the requests are never cleared here; callers compare
    // a count before with one after.
    const auto rosterUploads = [&] {
        int count = 0;
        for (const auto &request : contacts.backend.requests())
            count += request.path == "/v1/contacts/sync" ? 1 : 0;
        return count;
    };
    // A change is seen within milliseconds; the quiet wait then runs on the manual clock.
    const auto settleChange = [&] {
        // The quiet wait must already be sleeping when the clock moves. Advancing earlier would
        // pass the time with nobody waiting, and the sleep would then begin at the new time and
        // not end.
        if (!processEventsUntil([&] { return clock.clock.pendingSleeps() > 0; }))
            return false;
        // Ends the quiet wait; the import and uploads it releases run as detached tasks, which are
        // settled before anything is checked.
        clock.clock.advance(LiveContactsServices::bookQuiet);
        return settleDetachedTasks();
    };

    // No folder at the sign-in: nothing to import yet.
    LiveContactsServices services(std::make_shared<VCardAddressBook>(folder), [](const QString &) {});
    // Also starts the watch: syncContacts is not called again, so everything imported below comes
    // from noticed changes.
    services.syncContacts();
    ASSERT_TRUE(settleDetachedTasks());
    EXPECT_EQ(storedNames(memory), QStringList());

    ASSERT_TRUE(QDir().mkpath(folder));
    writeFile(QDir(folder).filePath(QStringLiteral("friends.vcf")), vCard("greta", "Greta", "Golden"));
    ASSERT_TRUE(settleChange());
    EXPECT_EQ(storedNames(memory), QStringList({"Greta Golden"}));

    // The cases build on each other and must keep their order: the second expects Ivo, whom only
    // the first one adds.
    const struct
    {
        const char *name;
        const char *file;
        QByteArray bytes;
        QStringList names;
    } changes[] = {
        {"a card added to a file in place",
         "friends.vcf",
         vCard("greta", "Greta", "Golden") + vCard("ivo", "Ivo", "Outside"),
         {"Greta Golden", "Ivo Outside"}},
        {"a new file",
         "other-device.vcf",
         vCard("jana", "Jana", "Newfile"),
         {"Greta Golden", "Ivo Outside", "Jana Newfile"}},
    };
    for (const auto &change : changes) {
        SCOPED_TRACE(change.name);
        const int uploadsBefore = rosterUploads();
        writeFile(QDir(folder).filePath(QString::fromLatin1(change.file)), change.bytes);
        ASSERT_TRUE(settleChange());
        EXPECT_EQ(storedNames(memory), change.names);
        // One quiet period gives exactly one more roster upload, neither none nor one for every
        // file event.
        EXPECT_EQ(rosterUploads(), uploadsBefore + 1);
    }
}
