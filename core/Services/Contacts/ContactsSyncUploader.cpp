/*
 * Uploads the local contact roster when it differs from what was remembered after an accepted
 * upload. A run reads the roster, turns each contact into an item with an id, a hash and a JSON
 * object, and lets the protocol object work out a plan from the items and the account scope. The
 * plan's body is posted, and the plan is remembered once the backend accepts it. Missing
 * configuration, an incomplete or empty roster and an unchanged plan each end the run before
 * anything is sent.
 */
#include "core/Services/Contacts/ContactsSyncUploader.h"

#include "core/Services/Account/AccountScope.h"
#include "core/Services/Config/AppConfig.h"
#include "core/Services/Config/SharedInstance.h"
#include "core/Services/Diagnostics/Logger.h"

#include <utility>

namespace quillstead {

// The memory is kept by reference, so it must outlive the uploader.
ContactsSyncUploader::ContactsSyncUploader(ContactMemory &memory)
    : m_memory(memory)
    , m_protocol(keyPrefix, path, Log::contactsSync)
{
}

ContactsSyncUploader &ContactsSyncUploader::shared()
{
    return SharedInstance<ContactsSyncUploader>::get();
}

ContactsSyncUploader *ContactsSyncUploader::makeDefault()
{
    return new ContactsSyncUploader(ContactMemory::shared());
}

QString ContactsSyncUploader::contentHash(const ContactMemory::StoredContact &contact)
{
    // The order of the fields is part of the hash: swapping two of them can change the hash of a
    // contact nobody edited, which then looks modified.
    return LocalDataSync::contentHash(
        {contact.displayName, contact.givenName.value_or(QString()), contact.familyName.value_or(QString()),
         contact.imessageAddress.value_or(QString()), contact.slackUserId.value_or(QString()),
         contact.gmailAddress.value_or(QString()), contact.role.value_or(QString()),
         contact.category.value_or(QString())});
}

QJsonObject ContactsSyncUploader::serialize(const ContactMemory::StoredContact &contact,
                                            const std::optional<QString> &contentHash)
{
    QJsonObject object{{QStringLiteral("contact_id"), contact.id},
                       {QStringLiteral("display_name"), contact.displayName}};
    // Absent and empty both leave the key out, so a contact without a role has no "role" entry
    // rather than an empty one.
    const auto put = [&object](const char *key, const std::optional<QString> &value) {
        if (value && !value->isEmpty())
            object.insert(QLatin1String(key), *value);
    };
    put("given_name", contact.givenName);
    put("family_name", contact.familyName);
    put("imessage_address", contact.imessageAddress);
    put("slack_user_id", contact.slackUserId);
    put("slack_team_id", contact.slackTeamId);
    put("gmail_address", contact.gmailAddress);
    put("role", contact.role);
    put("category", contact.category);
    put("source", contact.source);
    put("content_hash", contentHash);
    return object;
}

QCoro::Task<void> ContactsSyncUploader::sync()
{
    return m_runs.run([this] { return runOnce(); });
}

QCoro::Task<void> ContactsSyncUploader::runOnce()
{
    if (!AppConfig::shared().isConfigured(AppConfig::ContactsApiBaseUrl)) {
        qCWarning(Log::contactsSync, "sync: CONTACTS_API_BASE_URL not configured — skipping");
        co_return;
    }
    // Read once: the upload is remembered under the scope whose roster it compared against.
    const QString scope = AccountScope::pathSegment();
    const ContactMemory::Roster roster = co_await m_memory.loadRoster();
    if (!roster.complete) {
        // Rows the read missed would be reported removed.
        qCCritical(Log::contactsSync, "sync: roster read incomplete — skipping");
        co_return;
    }
    if (roster.contacts.isEmpty()) {
        qCWarning(Log::contactsSync, "sync: empty local roster — skipping");
        co_return;
    }
    // The hash travels beside the object: serialize gets none here, so "content_hash" is not in
    // the object itself.
    QList<LocalDataItem> items;
    items.reserve(roster.contacts.size());
    for (const ContactMemory::StoredContact &contact : roster.contacts)
        items.append(LocalDataItem{contact.id, contentHash(contact), serialize(contact, std::nullopt)});
    LocalDataSync::Plan plan = m_protocol.plan(items, scope);
    if (plan.unchanged) {
        qCWarning(Log::contactsSync, "sync: manifest unchanged — skipping");
        co_return;
    }
    const bool accepted = co_await m_protocol.post(plan.body);
    if (!accepted)
        co_return;
    // A refused post returned above, so its changes are not recorded as sent and the next run can
    // find them again.
    m_protocol.remember(plan);
    if (plan.full)
        qCWarning(Log::contactsSync, "sync done — full=%lld", qlonglong(items.size()));
    else
        qCWarning(Log::contactsSync, "sync done — added=%lld modified=%lld removed=%lld", qlonglong(plan.added),
                  qlonglong(plan.modified), qlonglong(plan.removed));
}

} // namespace quillstead
