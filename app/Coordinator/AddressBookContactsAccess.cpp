#include "app/Coordinator/AddressBookContactsAccess.h"

#include "app/Services/Contacts/ContactsService.h"

namespace quillstead {

AddressBookContactsAccess::AddressBookContactsAccess(ContactMemory &memory, std::shared_ptr<AddressBook> book)
    : m_memory(memory)
    , m_book(std::move(book))
{
}

int AddressBookContactsAccess::authorizationStatus()
{
    return int(m_book->authorization());
}

QCoro::Task<void> AddressBookContactsAccess::requestAccessAndSync()
{
    ContactsService service(m_memory, m_book);
    co_await service.requestAccessAndSync();
}

} // namespace quillstead
