#pragma once

#include "core/Services/Async/CoalescingRun.h"
#include "core/Services/Contacts/ContactMemory.h"
#include "core/Services/Contacts/LocalDataSync.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>

#include <optional>

namespace quillstead {

// Uploads the whole contact memory (the roster) to "/v1/contacts/sync" with the local-data
// protocol, under "quillstead.contacts." keys of the account scope the run started in. Started
// after the address-book import at sign-in and after each directory kick that stored rows; never
// periodic. Main thread.
class ContactsSyncUploader
{
public:
    explicit ContactsSyncUploader(ContactMemory &memory);

    static ContactsSyncUploader &shared();
    static ContactsSyncUploader *makeDefault();

    // One run. A call during a run makes exactly one more run follow it (a late directory kick's
    // rows go up now, not at the next sign-in), however many calls came. Never throws.
    QCoro::Task<void> sync();
    bool isRunning() const { return m_runs.isRunning(); }

    // SHA-256 of display, given and family name, iMessage address, Slack id, mail address, role and
    // category joined by U+001F; an absent value hashes as empty text.
    static QString contentHash(const ContactMemory::StoredContact &contact);
    // The item object: "contact_id" and "display_name" always, the other texts when non-empty.
    static QJsonObject serialize(const ContactMemory::StoredContact &contact,
                                 const std::optional<QString> &contentHash);

    static inline const QString keyPrefix = QStringLiteral("quillstead.contacts.");
    static inline const QString path = QStringLiteral("/v1/contacts/sync");

private:
    QCoro::Task<void> runOnce();

    ContactMemory &m_memory;
    LocalDataSync m_protocol;
    CoalescingRun m_runs;
};

} // namespace quillstead
