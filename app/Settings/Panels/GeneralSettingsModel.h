#pragma once

#include "app/Services/Account/UserSettingsStore.h"

#include <QObject>
#include <QString>

#include <optional>

namespace quillstead {

class Defaults;
class ToneSyncUploader;

// What the general panel reads and changes: the message-history and iMessage catch-up consents, the
// mail footer and the reminder recipient, and how their writes to the account ended.
class GeneralSettingsModel : public QObject
{
    Q_OBJECT
public:
    struct Seed
    {
        bool toneConsent = false;
        bool inboundCatchupConsent = false;
        QString selfRecipient;
        bool emailFooterOn = true;
        bool operator==(const Seed &) const = default;
    };

    using QObject::QObject;

    virtual Seed seed() const = 0;
    // Stores the consent, reports it to the account and, when on, starts one upload of outbound texts.
    virtual void setToneConsent(bool on) = 0;
    // This computer only.
    virtual void setInboundCatchupConsent(bool on) = 0;
    virtual void setEmailFooter(bool on) = 0;
    // The local copy, at each edit; none removes it.
    virtual void storeSelfRecipient(const std::optional<QString> &recipient) = 0;
    // Stores it again and sends it to the account.
    virtual void sendSelfRecipient(const std::optional<QString> &recipient) = 0;
    // The last published outcome of a setting (a UserSettingsFields name).
    virtual std::optional<SettingsWriteOutcome> outcome(const QString &field) const = 0;

Q_SIGNALS:
    void outcomeChanged(const QString &field, const quillstead::SettingsWriteOutcome &outcome);
};

// The model over the application's stores.
class LiveGeneralSettingsModel final : public GeneralSettingsModel
{
    Q_OBJECT
public:
    LiveGeneralSettingsModel(Defaults &defaults, UserSettingsStore &settings, ToneSyncUploader &tone,
                             QObject *parent = nullptr);

    Seed seed() const override;
    void setToneConsent(bool on) override;
    void setInboundCatchupConsent(bool on) override;
    void setEmailFooter(bool on) override;
    void storeSelfRecipient(const std::optional<QString> &recipient) override;
    void sendSelfRecipient(const std::optional<QString> &recipient) override;
    std::optional<SettingsWriteOutcome> outcome(const QString &field) const override;

private:
    Defaults &m_defaults;
    UserSettingsStore &m_settings;
    ToneSyncUploader &m_tone;
};

} // namespace quillstead
