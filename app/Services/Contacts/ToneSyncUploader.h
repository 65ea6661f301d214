#pragma once

// Sends the user's own outgoing iMessage texts to known people to "/v1/tone/ingest", so drafts can
// learn how the user writes to each of them. Only with the user's consent, which is off until the
// user (or the server's copy of the settings) turns it on. A high-water mark on the Messages row id
// makes each run send only what is new; it moves only when every batch was accepted.

#include "core/Services/Contacts/ToneSyncRules.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <optional>

namespace quillstead {

class ContactMemory;
class Defaults;
class UserSettingsStore;

namespace ToneSyncKeys {
inline const QString consent = QStringLiteral("quillstead.tone.consent_enabled");
// Read by the catch-up scan of incoming iMessages; the uploader only holds the key.
inline const QString inboundConsent = QStringLiteral("quillstead.imessage.inbound_catchup_consent");
inline const QString lastRowid = QStringLiteral("quillstead.tone.last_rowid");
} // namespace ToneSyncKeys

class ToneSyncUploader
{
public:
    // The text of an attributed body; nothing when it holds none.
    using BodyDecoder = std::function<std::optional<QString>(const QByteArray &)>;

    // An empty database path takes MessagesDatabase::path() at each run. Until a decoder is given,
    // rows with only an attributed body are skipped.
    ToneSyncUploader(Defaults &defaults, ContactMemory &memory, QString databasePath = {}, BodyDecoder decoder = {});

    static ToneSyncUploader &shared();
    static ToneSyncUploader *makeDefault();

    bool consentGranted() const;
    // Stores the consent and sends it to the user settings (when a store is given); starts no run.
    void setConsentGranted(bool granted, UserSettingsStore *settings);
    bool inboundConsentGranted() const;
    void setInboundConsentGranted(bool granted);

    // One run; outcomes are only logged. A call while a run is under way returns at once.
    QCoro::Task<void> sync();

    // Outgoing texts after `afterRowid` and newer than `cutoffSeconds` (since 1970), ascending, at
    // most 5,000; nothing when the database cannot be opened or the query prepared.
    static std::optional<QList<ToneSyncRules::OutboundRow>> readOutboundMessages(const QString &path, qint64 afterRowid,
                                                                                 qint64 cutoffSeconds,
                                                                                 const BodyDecoder &decoder);

private:
    QCoro::Task<void> run();
    QString databasePath() const;

    Defaults &m_defaults;
    ContactMemory &m_memory;
    QString m_databasePath;
    BodyDecoder m_decoder;
    bool m_inflight = false;
};

} // namespace quillstead
