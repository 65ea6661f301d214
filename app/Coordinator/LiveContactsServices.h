#pragma once

#include "app/Coordinator/CoordinatorServices.h"

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <memory>

namespace quillstead {

class AddressBook;
class ContactsService;
class ContactsSyncUploader;
class FolderWatch;
class ToneSyncUploader;

// The contacts services with the resolver and the sign-in contacts task live: a new resolver over
// the shared contact memory at start and after onboarding; at sign-in the address-book import (only
// when access is already granted), then the roster upload, then the writing-tone upload. From the
// first sign-in on, the book is watched: once its files have been quiet for a while after a change
// (another program, a sync client), it is imported again and the roster uploaded. The directory
// kicks go to the live directory syncs.
class LiveContactsServices final : public ContactsServices
{
public:
    static constexpr std::chrono::milliseconds bookQuiet{3000};

    // `kick` starts one provider's directory sync by name ("slack", "google", "microsoft").
    explicit LiveContactsServices(std::shared_ptr<AddressBook> book,
                                  std::function<void(const QString &)> kick = defaultKick());
    ~LiveContactsServices() override;

    void installResolver() override;
    void syncContacts() override;
    void kickDirectorySync(const QString &provider) override;

    // The sign-in task, in order; each step runs whether or not the one before did anything.
    static QCoro::Task<void> contactsTask(std::shared_ptr<ContactsService> import, ContactsSyncUploader &roster,
                                          ToneSyncUploader &tone);
    // What a change of the book on disk runs: the import again, then the roster upload.
    static QCoro::Task<void> bookChangedTask(std::shared_ptr<ContactsService> import, ContactsSyncUploader &roster);

    static std::function<void(const QString &)> defaultKick();

private:
    void watchBook();

    std::function<void(const QString &)> m_kick;
    std::shared_ptr<AddressBook> m_book;
    std::unique_ptr<FolderWatch> m_bookWatch;
};

} // namespace quillstead
