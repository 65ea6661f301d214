#pragma once

#include "app/Chat/ChatMessageAccess.h"
#include "app/Chat/IMessageCatchupStatus.h"
#include "core/Chat/Payloads/CatchupDraftPayload.h"
#include "core/Services/Async/Cancellation.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

class QThreadPool;

namespace quillstead {

class ChatProposals;
class ChatStore;
class ChatSyncService;
class Defaults;
class PluginDispatch;

// The chat's catch-up drafts: the list the screen reads, the one edit of a draft, the refresh from
// the server, sending, voice edits, dismissal and "less like this", and the local Messages scan
// with its status and transient drafts. The chat view model owns it (a child of it) and forwards
// its catch-up members here; it reads and writes the chat only through ChatMessageAccess. Main
// thread only.
//
// Nothing here sends or uploads by itself: the scan, its schedule, the refresh and the clearing
// only read and place or remove drafts; local drafts never reach the server. Every operation finds
// its draft again by id after each co_await and changes nothing once this object is gone.
class ChatCatchup final : public QObject
{
    Q_OBJECT

public:
    using Draft = std::pair<ChatMessage, CatchupDraftPayload>;

    struct Parts
    {
        ChatMessageAccess &chat;
        ChatStore &store;
        std::shared_ptr<ChatSyncService> sync;
        Defaults &defaults;
        // Mail and Slack go through its plugin steps, every send through its gate.
        ChatProposals &proposals;
        // None: PluginDispatch::shared().
        const PluginDispatch *dispatch = nullptr;
        // Empty: the configured Messages database.
        QString messagesDatabasePath;
        // None: the global pool. Database reads run there.
        QThreadPool *pool = nullptr;
    };

    // Defined in the source file: an inline QString is initialised at start by every file that includes this.
    static const QString consentKey;
    static const QString fingerprintKey;
    static const QString dismissedKey;
    static const QString regenerateInstruction;

    explicit ChatCatchup(Parts parts, QObject *parent = nullptr);
    ~ChatCatchup() override;

    // --- the list and the one edit
    // Every draft of the catch-up session in message order, rebuilt only when a payload changed and
    // not even hashed while the loaded messages stayed as they were.
    const QList<Draft> &catchupDrafts() const;
    // Decodes, mutates, encodes, saves; uploads unless local. Skipping a local draft records its
    // handle dismissed; setting one back to pending forgets that record.
    void updateCatchupDraft(const QString &messageId, const std::function<void(CatchupDraftPayload &)> &mutate);
    void recordIMessageDismissed(const QString &handle);
    void forgetIMessageDismissed(const QString &handle);
    QHash<QString, QDateTime> loadIMessageDismissed() const;

    // --- server side
    // Adds drafts new on the server, drops non-local drafts it no longer has, and takes the
    // server's "sent" and a higher sentParts for drafts present on both (never backwards).
    QCoro::Task<void> refreshCatchup();
    QCoro::Task<bool> sendCatchupDraft(QString messageId);
    QCoro::Task<bool> voiceEditCatchupDraft(QString messageId, QString instruction);
    QCoro::Task<bool> dismissCatchupDraft(QString messageId);
    QCoro::Task<std::optional<QString>> showLessCatchupDraft(QString messageId);
    qint64 catchupSendsInFlight() const { return m_catchupSendsInFlight; }
    // True while a send of that draft runs.
    bool isSending(const QString &messageId) const;

    // --- the Messages scan
    void startIMessageCatchupSchedule();
    QCoro::Task<void> runIMessageCatchup(bool force);
    void refreshIMessageCatchupStatus();
    void clearTransientIMessageDrafts(const QSet<QString> &keepingHandles);
    QHash<QString, double> pendingLocalIMessageLastAtByHandle() const;
    IMessageCatchupStatus imessageCatchupStatus() const { return m_status; }
    void setIMessageCatchupStatus(IMessageCatchupStatus status);
    bool scanInFlight() const { return m_imessageScanInFlight; }

Q_SIGNALS:
    void imessageCatchupStatusChanged();
    void catchupSendsInFlightChanged();

private:
    struct SendRun;
    std::optional<CatchupDraftPayload> draftPayload(const QString &messageId) const;
    void removeDraftLocally(const QString &messageId);
    void changeSendsInFlight(int by);
    // Whether the Messages database opens; sets "imessage.everConnected" when it does.
    bool probeDatabase();
    struct Checks
    {
        std::optional<IMessageCatchupStatus> failed;
        bool automationAndContacts = true;
    };
    Checks checkPreconditions();
    QString databasePath() const;

    static QCoro::Task<bool> sendRun(QPointer<ChatCatchup> self, QString messageId, CatchupDraftPayload payload);
    static QCoro::Task<bool> sendParts(QPointer<ChatCatchup> self, QString messageId, CatchupDraftPayload payload,
                                       QString handle);
    static QCoro::Task<void> scheduleLoop(QPointer<ChatCatchup> self, CancellationToken token);
    static QCoro::Task<void> scan(QPointer<ChatCatchup> self, bool force);
    bool finishSend(const QString &messageId, bool sent, const QString &failure);

    ChatMessageAccess &m_chat;
    ChatStore &m_store;
    std::shared_ptr<ChatSyncService> m_sync;
    Defaults &m_defaults;
    ChatProposals &m_proposals;
    const PluginDispatch *m_dispatch;
    QString m_databasePath;
    QThreadPool *m_pool;

    mutable std::optional<quint64> m_cachedCatchupDraftsRevision;
    mutable std::optional<size_t> m_cachedCatchupDraftsKey;
    mutable QList<Draft> m_cachedCatchupDrafts;
    IMessageCatchupStatus m_status = IMessageCatchupStatus::ran;
    qint64 m_catchupSendsInFlight = 0;
    std::optional<QDateTime> m_lastIMessageAutoScanAt;
    bool m_imessageScanInFlight = false;
    std::optional<CancellationSource> m_imessageScheduleTask;
    CancellationSource m_lifetime;
};

} // namespace quillstead
