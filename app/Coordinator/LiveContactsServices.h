#pragma once

#include "app/Coordinator/CoordinatorServices.h"

#include <functional>
#include <memory>

namespace quillstead {

class AddressBook;
class ContactsService;
class ContactsSyncUploader;
class ToneSyncUploader;

// The contacts services with the resolver and the sign-in contacts task live: a new resolver over
// the shared contact memory at start and after onboarding; at sign-in the address-book import (only
// when access is already granted), then the roster upload, then the writing-tone upload. The
// directory kicks go to the live directory syncs.
class LiveContactsServices final : public ContactsServices
{
public:
    // `kick` starts one provider's directory sync by name ("slack", "google", "microsoft").
    explicit LiveContactsServices(std::shared_ptr<AddressBook> book,
                                  std::function<void(const QString &)> kick = defaultKick());

    void installResolver() override;
    void syncContacts() override;
    void kickDirectorySync(const QString &provider) override;

    // The sign-in task, in order; each step runs whether or not the one before did anything.
    static QCoro::Task<void> contactsTask(std::shared_ptr<ContactsService> import, ContactsSyncUploader &roster,
                                          ToneSyncUploader &tone);

    static std::function<void(const QString &)> defaultKick();

private:
    std::function<void(const QString &)> m_kick;
    std::shared_ptr<AddressBook> m_book;
};

} // namespace quillstead
