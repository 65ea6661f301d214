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

#include <gtest/gtest.h>

using namespace quillstead;
using namespace quillstead::test;

namespace {

AddressBookCard card(const QString &id, const QString &given, const QString &phone)
{
    AddressBookCard c;
    c.identifier = id;
    c.givenName = given;
    c.phoneNumbers = {{QStringLiteral("mobile"), phone}};
    return c;
}

} // namespace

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
        MessagesDatabaseFixture fixture(dir.filePath(QStringLiteral("chat.db")));
        const qint64 chat = fixture.addConversation(QStringLiteral("+1 555 010 9999"));
        fixture.addMessage(
            {.chat = chat, .at = clock.now().addDays(-1), .text = QStringLiteral("on my way"), .fromMe = true});
    }
    ContactMemory memory(dir.filePath(QStringLiteral("contacts.sqlite")));
    auto book = std::make_shared<InMemoryAddressBook>(
        QList<AddressBookCard>{card("a", "Marlo", "555-010-9999"), card("b", "Tamsin", "555-010-1111")});
    ContactsSyncUploader roster(memory);
    ToneSyncUploader tone(defaults.store(), memory, dir.filePath(QStringLiteral("chat.db")));
    tone.setConsentGranted(true, nullptr);

    waitForTask(LiveContactsServices::contactsTask(std::make_shared<ContactsService>(memory, book), roster, tone));
    QStringList paths;
    for (const auto &request : contacts.backend.requests())
        paths.append(QString::fromStdString(request.path));
    EXPECT_EQ(paths, QStringList({"/v1/contacts/sync", "/v1/tone/ingest"}));
    EXPECT_EQ(memory.allStoredContacts().size(), 2);

    // Without address-book access the import is skipped and the uploads still run.
    contacts.backend.clearRequests();
    book->setAuthorization(AddressBookAuthorization::denied);
    memory.bulkUpsertContacts({*ContactsService::makeStored(card("c", "Oskar", "1"), 5)});
    waitForTask(LiveContactsServices::contactsTask(std::make_shared<ContactsService>(memory, book), roster, tone));
    paths.clear();
    for (const auto &request : contacts.backend.requests())
        paths.append(QString::fromStdString(request.path));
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
    ContactResolverRegistry::shared().install(nullptr);
    services.installResolver();
    EXPECT_TRUE(ContactResolverRegistry::shared().hasResolver());
    // The prewarm's import fills the memory.
    ASSERT_TRUE(settleDetachedTasks());
    const auto found = waitForTask(
        ContactResolverRegistry::shared().resolve(QStringLiteral("Marlo"), QStringLiteral("imessage"), {}, {}));
    EXPECT_EQ(found.kind(), ContactResolution::Kind::resolved);
    services.kickDirectorySync(QStringLiteral("slack"));
    EXPECT_EQ(kicked, QStringList{"slack"});
    ContactResolverRegistry::shared().install(nullptr);
}

TEST(AddressBookContactsAccess, ReportsTheBookStandingAndImportsOnRequest)
{
    TempDir dir;
    ContactMemory memory(dir.filePath(QStringLiteral("contacts.sqlite")));
    auto book = std::make_shared<InMemoryAddressBook>(QList<AddressBookCard>{card("a", "Marlo", "555-010-9999")},
                                                      AddressBookAuthorization::denied);
    AddressBookContactsAccess access(memory, book);
    EXPECT_EQ(access.authorizationStatus(), 2);
    waitForTask(access.requestAccessAndSync());
    EXPECT_TRUE(memory.allStoredContacts().isEmpty());

    book->setAuthorization(AddressBookAuthorization::authorized);
    EXPECT_EQ(access.authorizationStatus(), 3);
    waitForTask(access.requestAccessAndSync());
    EXPECT_EQ(memory.allStoredContacts().size(), 1);
}
