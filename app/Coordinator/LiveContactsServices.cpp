/*
 * Builds the contact resolver and runs the address-book import with the uploads that follow it.
 * The resolver's callback, the sign-in task and a change of the book on disk all import through
 * importIfAllowed, over the same shared contact memory. Each run is started with detach, so the
 * public methods return before its work is done. syncContacts also starts the watch on the book,
 * so changes on disk trigger nothing until it has been called once.
 */
#include "app/Coordinator/LiveContactsServices.h"

#include "app/Actions/DirectorySyncLive.h"
#include "app/Services/Contacts/ContactsService.h"
#include "app/Services/Contacts/ToneSyncUploader.h"
#include "core/Services/Async/Async.h"
#include "core/Services/Async/Clock.h"
#include "core/Services/Coding/FolderWatch.h"
#include "core/Services/Contacts/ContactMemory.h"
#include "core/Services/Contacts/ContactResolverImpl.h"
#include "core/Services/Contacts/ContactsSyncUploader.h"
#include "core/Services/Contacts/DisambiguationCenter.h"
#include "core/Services/Contacts/IMessageRecency.h"
#include "core/Services/Diagnostics/Logger.h"
#include "platform/Contacts/AddressBook.h"

#include <utility>

namespace quillstead {

namespace {

// The service is held by the task, so it lives until the import ends.
QCoro::Task<void> importIfAllowed(std::shared_ptr<ContactsService> service)
{
    // Without permission the task just ends, with no error, so a caller's next step still runs.
    if (service->mayImport())
        co_await service->enumerateAndUpsert();
}

} // namespace

LiveContactsServices::LiveContactsServices(std::shared_ptr<AddressBook> book, std::function<void(const QString &)> kick)
    : m_kick(std::move(kick))
    , m_book(std::move(book))
{
}

LiveContactsServices::~LiveContactsServices() = default;

std::function<void(const QString &)> LiveContactsServices::defaultKick()
{
    return [](const QString &provider) { DirectorySyncLive::kickNamed(provider); };
}

void LiveContactsServices::installResolver()
{
    ContactMemory &memory = ContactMemory::shared();
    // The callback shares ownership of the book through this copy and does not capture this, so it
    // stays valid if it runs after this object is gone.
    const std::shared_ptr<AddressBook> book = m_book;
    auto resolver = std::make_shared<ContactResolverImpl>(
        memory, IMessageRecency::shared(), DisambiguationCenter::shared(), [&memory, book] {
            detach(importIfAllowed(std::make_shared<ContactsService>(memory, book)), "ContactResolver.prewarm.import");
        });
    // Installed before the prewarm, so the registry already holds this resolver while it warms up.
    ContactResolverRegistry::shared().install(resolver);
    resolver->prewarm();
    qCInfo(Log::contacts, "installResolver: contact resolver installed");
}

void LiveContactsServices::syncContacts()
{
    detach(contactsTask(std::make_shared<ContactsService>(ContactMemory::shared(), m_book),
                        ContactsSyncUploader::shared(), ToneSyncUploader::shared()),
           "Contacts.signInTask");
    watchBook();
}

void LiveContactsServices::watchBook()
{
    // A later sign-in keeps the first watch; a second one would import and upload the same change
    // twice.
    if (m_bookWatch)
        return;
    const std::shared_ptr<AddressBook> book = m_book;
    // With 3000 ms of quiet, writes at 0 s and 2 s lead to one import at about 5 s, not two.
    m_bookWatch = std::make_unique<FolderWatch>([book] { return book->watchedPaths(); }, Clock::shared(), bookQuiet);
    QObject::connect(m_bookWatch.get(), &FolderWatch::settled, m_bookWatch.get(), [book] {
        qCInfo(Log::contacts, "address book changed on disk — importing it again");
        detach(bookChangedTask(std::make_shared<ContactsService>(ContactMemory::shared(), book),
                               ContactsSyncUploader::shared()),
               "Contacts.bookChanged");
    });
    // Started after the connection is made, so no settled signal can come before its handler is
    // there.
    m_bookWatch->start();
}

void LiveContactsServices::kickDirectorySync(const QString &provider)
{
    m_kick(provider);
}

QCoro::Task<void> LiveContactsServices::contactsTask(std::shared_ptr<ContactsService> import,
                                                     ContactsSyncUploader &roster, ToneSyncUploader &tone)
{
    co_await importIfAllowed(import);
    // Waits for the import, so the upload can include contacts that were just added. The uploaders
    // are references and must outlive the task.
    co_await roster.sync();
    co_await tone.sync();
}

QCoro::Task<void> LiveContactsServices::bookChangedTask(std::shared_ptr<ContactsService> import,
                                                        ContactsSyncUploader &roster)
{
    co_await importIfAllowed(import);
    co_await roster.sync();
}

} // namespace quillstead
