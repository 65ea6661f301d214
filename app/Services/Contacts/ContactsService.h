#pragma once

// Copies the address book into the contact memory: one row per usable card, source "apple", with
// a category and role worked out from the card's relations, job title and organisation. The book is
// only read; a card removed from it keeps its row.

#include "core/Services/Contacts/ContactMemory.h"
#include "platform/Contacts/AddressBook.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <memory>
#include <optional>
#include <utility>

namespace quillstead {

class ContactsService
{
public:
    // Where the person looks after an address book file that could not be read whole.
    static inline const QString lookAfterText
        = QStringLiteral("your address book: Ondi reads the vCard files in that folder");

    ContactsService(ContactMemory &memory, std::shared_ptr<AddressBook> book);

    // Asks for access where the platform can, then imports when access is granted.
    QCoro::Task<void> requestAccessAndSync();
    // The import itself; callers check the authorisation first. Reads the book off the main thread
    // and returns once the memory stored the batch (tried again while another program holds the
    // database) or refused it.
    QCoro::Task<void> enumerateAndUpsert();
    // Authorised or limited: the import may run without asking.
    bool mayImport() const;

    // The row of one card at `now` (seconds since 1970); nothing for a card with no name,
    // organisation, e-mail address or phone number.
    static std::optional<ContactMemory::StoredContact> makeStored(const AddressBookCard &card, qint64 now);
    // The first mobile, else iPhone, else main number; else the first number.
    static std::optional<QString> preferredPhone(const AddressBookCard &card);
    // (category, role): the first partner or family relation decides, else the job.
    static std::pair<std::optional<QString>, std::optional<QString>> inferCategoryAndRole(const AddressBookCard &card);
    static std::optional<QString> friendlyRelationLabel(const QString &label);

private:
    ContactMemory &m_memory;
    std::shared_ptr<AddressBook> m_book;
};

} // namespace quillstead
