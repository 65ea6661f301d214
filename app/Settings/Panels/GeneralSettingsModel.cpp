/*
 * Connects the general panel to the stores behind it. Reads are gathered into one seed, and
 * changes go to the tone uploader, the local defaults or the account settings. Account writes are
 * started detached, so a setter returns without their result, which arrives later through
 * outcomeChanged.
 */
#include "app/Settings/Panels/GeneralSettingsModel.h"

#include "app/Services/Contacts/ToneSyncUploader.h"
#include "core/Services/Async/Async.h"
#include "core/Services/Config/Defaults.h"

namespace quillstead {

LiveGeneralSettingsModel::LiveGeneralSettingsModel(Defaults &defaults, UserSettingsStore &settings,
                                                   ToneSyncUploader &tone, QObject *parent)
    : GeneralSettingsModel(parent)
    , m_defaults(defaults)
    , m_settings(settings)
    , m_tone(tone)
{
    // Passes on the outcome of every field, so receivers must check the name.
    connect(&m_settings, &UserSettingsStore::fieldOutcome, this, &GeneralSettingsModel::outcomeChanged);
}

// A recipient that was never stored, or was removed, is given as an empty string.
GeneralSettingsModel::Seed LiveGeneralSettingsModel::seed() const
{
    return {m_tone.consentGranted(), m_tone.inboundConsentGranted(),
            m_defaults.string(UserSettingsKeys::reminderSelfRecipient).value_or(QString()),
            m_settings.emailFooterEnabled()};
}

void LiveGeneralSettingsModel::setToneConsent(bool on)
{
    // The consent is set before the upload is started, so the sync begins with it in place.
    m_tone.setConsentGranted(on, &m_settings);
    if (on)
        detach(m_tone.sync(), "GeneralSettings.toneSync");
}

void LiveGeneralSettingsModel::setInboundCatchupConsent(bool on)
{
    m_tone.setInboundConsentGranted(on);
}

void LiveGeneralSettingsModel::setEmailFooter(bool on)
{
    detach(m_settings.setEmailFooterEnabled(on), "GeneralSettings.emailFooter");
}

void LiveGeneralSettingsModel::storeSelfRecipient(const std::optional<QString> &recipient)
{
    // None removes the key instead of storing an empty text.
    if (recipient)
        m_defaults.set(UserSettingsKeys::reminderSelfRecipient, *recipient);
    else
        m_defaults.remove(UserSettingsKeys::reminderSelfRecipient);
}

void LiveGeneralSettingsModel::sendSelfRecipient(const std::optional<QString> &recipient)
{
    detach(m_settings.setReminderSelfRecipient(recipient), "GeneralSettings.selfRecipient");
}

std::optional<SettingsWriteOutcome> LiveGeneralSettingsModel::outcome(const QString &field) const
{
    return m_settings.lastOutcome(field);
}

} // namespace quillstead
