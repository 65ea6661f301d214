#pragma once

#include "app/Services/LocalSources/IMessagePermissions.h"
#include "core/Services/Contacts/ContactMemory.h"
#include "platform/Contacts/AddressBook.h"

#include <memory>

namespace quillstead {

// The address book's standing and its import as the Messages permissions see them; registered at
// start (SharedInstance<ContactsAccess>) so the permissions screen reads the real status.
class AddressBookContactsAccess final : public ContactsAccess
{
public:
    AddressBookContactsAccess(ContactMemory &memory, std::shared_ptr<AddressBook> book);

    // The standing's raw value: 0 not determined, 1 restricted, 2 denied, 3 authorised, 4 limited.
    int authorizationStatus() override;
    QCoro::Task<void> requestAccessAndSync() override;

private:
    ContactMemory &m_memory;
    std::shared_ptr<AddressBook> m_book;
};

} // namespace quillstead
