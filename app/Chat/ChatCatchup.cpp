#include "app/Chat/ChatCatchup.h"

#include "app/Chat/ChatProposals.h"
#include "app/Chat/ChatStore.h"
#include "app/Chat/ChatSyncService.h"
#include "app/Chat/RewrittenPayload.h"
#include "core/Chat/Model/CatchupDismissOutcome.h"
#include "core/Chat/Presentation/PayloadFingerprint.h"
#include "core/Services/Async/Async.h"
#include "core/Services/Async/Clock.h"
#include "core/Services/Config/Defaults.h"
#include "core/Services/Diagnostics/Logger.h"

#include <QVariantMap>

namespace quillstead {

const QString ChatCatchup::regenerateInstruction
    = QStringLiteral("Rewrite this reply with a fresh tone and wording, same meaning.");

const QString ChatCatchup::consentKey = QStringLiteral("quillstead.imessage.inbound_catchup_consent");
const QString ChatCatchup::fingerprintKey = QStringLiteral("quillstead.imessage.catchup_fingerprint");
const QString ChatCatchup::dismissedKey = QStringLiteral("quillstead.imessage.catchup_dismissed");

namespace {

// A map whose every value is text; none for any other shape.
std::optional<QVariantMap> stringDictionary(const QVariant &value)
{
    if (value.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    QVariantMap map = value.toMap();
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        if (it.value().typeId() != QMetaType::QString)
            return std::nullopt;
    }
    return map;
}

std::optional<CatchupDraftPayload> decodeDraft(const ChatMessage &message)
{
    if (!message.payload)
        return std::nullopt;
    return ProposalPayloadKinds::decodeAs<CatchupDraftPayload>(*message.payload);
}

bool isCatchupDraft(const ChatMessage &message)
{
    return message.sessionId == ChatSession::catchupId && message.kind == MessageKind::catchupDraft;
}

} // namespace

ChatCatchup::ChatCatchup(Parts parts, QObject *parent)
    : QObject(parent)
    , m_chat(parts.chat)
    , m_store(parts.store)
    , m_sync(std::move(parts.sync))
    , m_defaults(parts.defaults)
    , m_proposals(parts.proposals)
    , m_dispatch(parts.dispatch)
    , m_databasePath(std::move(parts.messagesDatabasePath))
    , m_pool(parts.pool)
{
}

ChatCatchup::~ChatCatchup()
{
    m_lifetime.cancel();
    if (m_imessageScheduleTask)
        m_imessageScheduleTask->cancel();
}

// MARK: - the list and the one edit

const QList<ChatCatchup::Draft> &ChatCatchup::catchupDrafts() const
{
    // Every redraw asks: an untouched list answers without looking at a message.
    const quint64 revision = m_chat.messagesRevision();
    if (m_cachedCatchupDraftsRevision == revision)
        return m_cachedCatchupDrafts;
    m_cachedCatchupDraftsRevision = revision;

    // Hashed in place: a change elsewhere (another thread's turn) costs one pass and no copy.
    PayloadFingerprintHasher hasher;
    const QList<ChatMessage> &all = m_chat.loadedMessages();
    for (const ChatMessage &message : all) {
        if (message.sessionId == ChatSession::catchupId)
            hasher.add(message.id, message.payload);
    }
    if (m_cachedCatchupDraftsKey == hasher.value())
        return m_cachedCatchupDrafts;

    QHash<QString, std::pair<QByteArray, CatchupDraftPayload>> decoded;
    for (const Draft &d : m_cachedCatchupDrafts)
        decoded.insert(d.first.id, {*d.first.payload, d.second});
    QList<Draft> drafts;
    qsizetype total = 0;
    qsizetype nonDraft = 0;
    qsizetype decodeFail = 0;
    for (const ChatMessage &message : all) {
        if (message.sessionId != ChatSession::catchupId)
            continue;
        ++total;
        if (message.kind != MessageKind::catchupDraft) {
            ++nonDraft;
            continue;
        }
        if (!message.payload) {
            qCCritical(Log::catchup, "catchupDrafts: message id=%s is catchupDraft kind but has nil payload",
                       qPrintable(message.id));
            ++decodeFail;
            continue;
        }
        // A payload whose bytes did not change keeps its decoded value: one edit decodes one draft.
        if (const auto known = decoded.constFind(message.id);
            known != decoded.cend() && known->first == *message.payload) {
            drafts.append({message, known->second});
            continue;
        }
        try {
            drafts.append({message, JsonDecoder::plain().decode<CatchupDraftPayload>(*message.payload)});
        } catch (const DecodingError &error) {
            qCCritical(Log::catchup, "catchupDrafts: decode failed id=%s err=%s", qPrintable(message.id),
                       qPrintable(error.description()));
            ++decodeFail;
        }
    }
    qCInfo(Log::catchup, "catchupDrafts: session=%s total_messages=%lld drafts=%lld non_draft=%lld decode_fail=%lld",
           qPrintable(ChatSession::catchupId), qlonglong(total), qlonglong(drafts.size()), qlonglong(nonDraft),
           qlonglong(decodeFail));
    m_cachedCatchupDraftsKey = hasher.value();
    m_cachedCatchupDrafts = std::move(drafts);
    return m_cachedCatchupDrafts;
}

void ChatCatchup::updateCatchupDraft(const QString &messageId, const std::function<void(CatchupDraftPayload &)> &mutate)
{
    const ChatMessage *found = m_chat.findMessage(messageId);
    if (!found)
        return;
    const std::optional<CatchupDraftPayload> before = decodeDraft(*found);
    const auto rewritten = rewrittenPayload<CatchupDraftPayload>(*found, mutate);
    if (!before || !rewritten)
        return;
    const auto &[payload, bytes] = *rewritten;

    ChatMessage message = *found;
    message.payload = bytes;
    // An emptied draft keeps the last words the list showed.
    if (!payload.draft().isEmpty())
        message.body = payload.draft();
    m_chat.writeBackMessage(message);
    m_chat.saveMessageLocally(message);

    if (payload.local) {
        if (payload.userState == QLatin1String("skipped"))
            recordIMessageDismissed(payload.handle);
        else if (payload.userState == QLatin1String("pending") && before->userState == QLatin1String("skipped"))
            // Undoing a skip: the next scan must not filter the thread and clear the restored draft.
            forgetIMessageDismissed(payload.handle);
        return;
    }
    m_chat.uploadMessageDetached(message);
}

void ChatCatchup::recordIMessageDismissed(const QString &handle)
{
    if (handle.isEmpty())
        return;
    QVariantMap dismissed = stringDictionary(m_defaults.value(dismissedKey)).value_or(QVariantMap());
    dismissed.insert(handle, ChatDateCoding::wholeSecond().string(Clock::shared().now()));
    m_defaults.set(dismissedKey, dismissed);
}

void ChatCatchup::forgetIMessageDismissed(const QString &handle)
{
    std::optional<QVariantMap> dismissed = stringDictionary(m_defaults.value(dismissedKey));
    if (!dismissed || !dismissed->contains(handle))
        return;
    dismissed->remove(handle);
    m_defaults.set(dismissedKey, *dismissed);
}

QHash<QString, QDateTime> ChatCatchup::loadIMessageDismissed() const
{
    QHash<QString, QDateTime> out;
    const std::optional<QVariantMap> dismissed = stringDictionary(m_defaults.value(dismissedKey));
    if (!dismissed)
        return out;
    for (auto it = dismissed->cbegin(); it != dismissed->cend(); ++it) {
        if (const std::optional<QDateTime> at = ChatDateCoding::wholeSecond().date(it.value().toString()))
            out.insert(it.key(), *at);
    }
    return out;
}

std::optional<CatchupDraftPayload> ChatCatchup::draftPayload(const QString &messageId) const
{
    const ChatMessage *message = m_chat.findMessage(messageId);
    return message ? decodeDraft(*message) : std::nullopt;
}

void ChatCatchup::removeDraftLocally(const QString &messageId)
{
    m_store.deleteMessage(ChatSession::catchupId, messageId);
    m_chat.removeMessages([&](const ChatMessage &m) { return m.id == messageId; });
}

// MARK: - refresh from the server

QCoro::Task<void> ChatCatchup::refreshCatchup()
{
    if (!m_sync->isConfigured())
        co_return;
    const QPointer<ChatCatchup> self(this);
    const std::shared_ptr<ChatSyncService> sync = m_sync;
    ChatSyncService::MessagesDelta pulled;
    try {
        pulled = co_await sync->pullMessagesDelta(ChatSession::catchupId, std::nullopt);
    } catch (const std::exception &) {
        co_return;
    }
    if (!self)
        co_return;

    QHash<QString, const ChatMessage *> serverById;
    for (const ChatMessage &m : pulled.messages)
        serverById.insert(m.id, &m);

    QSet<QString> localIds;
    QList<QString> stale;
    QList<ChatMessage> advanced;
    for (const ChatMessage &m : m_chat.loadedMessages()) {
        if (m.sessionId != ChatSession::catchupId)
            continue;
        localIds.insert(m.id);
        const ChatMessage *server = serverById.value(m.id);
        if (!isCatchupDraft(m))
            continue;
        const std::optional<CatchupDraftPayload> mine = decodeDraft(m);
        if (!server) {
            if (!(mine && mine->local))
                stale.append(m.id);
            continue;
        }
        // A reply sent from another device: take its "sent" and a higher count of sent parts,
        // never anything else and never backwards.
        const std::optional<CatchupDraftPayload> theirs = decodeDraft(*server);
        if (!mine || !theirs)
            continue;
        const bool takeSent = theirs->userState == QLatin1String("sent") && mine->userState != QLatin1String("sent");
        const bool takeParts = theirs->sentParts.value_or(0) > mine->sentParts.value_or(0);
        if (!takeSent && !takeParts)
            continue;
        CatchupDraftPayload merged = *mine;
        if (takeSent)
            merged.userState = QStringLiteral("sent");
        if (takeParts)
            merged.sentParts = theirs->sentParts;
        try {
            ChatMessage updated = m;
            updated.payload = JsonEncoder::plain().encode(merged);
            advanced.append(updated);
        } catch (const EncodingError &) {
        }
    }

    QList<ChatMessage> added;
    for (const ChatMessage &m : pulled.messages) {
        if (!localIds.contains(m.id))
            added.append(m);
    }
    for (const ChatMessage &m : added)
        m_chat.saveMessageLocally(m);
    // The server's own state: saved here, never uploaded back.
    for (const ChatMessage &m : advanced) {
        m_chat.writeBackMessage(m);
        m_chat.saveMessageLocally(m);
    }
    if (!added.isEmpty())
        m_chat.appendMessages(added);
    if (!stale.isEmpty()) {
        for (const QString &id : stale)
            m_store.deleteMessage(ChatSession::catchupId, id);
        const QSet<QString> gone(stale.cbegin(), stale.cend());
        m_chat.removeMessages([&](const ChatMessage &m) { return gone.contains(m.id); });
    }
    if (!added.isEmpty() || !stale.isEmpty() || !advanced.isEmpty())
        qCInfo(Log::catchup,
               "refreshCatchup: merged %lld new, reconciled away %lld deleted draft msg(s), %lld advanced",
               qlonglong(added.size()), qlonglong(stale.size()), qlonglong(advanced.size()));
}

// MARK: - dismiss and show less

QCoro::Task<bool> ChatCatchup::dismissCatchupDraft(QString messageId)
{
    if (const std::optional<CatchupDraftPayload> payload = draftPayload(messageId); payload && payload->local) {
        recordIMessageDismissed(payload->handle);
        removeDraftLocally(messageId);
        qCInfo(Log::catchup, "dismissCatchupDraft: removed transient local draft id=%s", qPrintable(messageId));
        co_return true;
    }
    const QPointer<ChatCatchup> self(this);
    const std::shared_ptr<ChatSyncService> sync = m_sync;
    std::optional<int> status;
    bool answered = true;
    try {
        co_await sync->deleteMessage(ChatSession::catchupId, messageId);
    } catch (const ChatSyncService::SyncError &error) {
        if (error.kind() == ChatSyncService::SyncError::Kind::badResponse)
            status = error.status();
        else
            answered = false;
    } catch (const std::exception &) {
        answered = false;
    }
    const CatchupDismissOutcome outcome = answered ? CatchupDismissOutcome::from(status.value_or(200))
                                                   : CatchupDismissOutcome(CatchupDismissOutcome::failed);
    if (!outcome.removesCard()) {
        qCCritical(Log::catchup, "dismissCatchupDraft: server delete failed id=%s", qPrintable(messageId));
        co_return false;
    }
    if (!self)
        co_return true;
    self->removeDraftLocally(messageId);
    qCInfo(Log::catchup, "dismissCatchupDraft: removed id=%s already_gone=%s", qPrintable(messageId),
           outcome == CatchupDismissOutcome::alreadyGone ? "true" : "false");
    co_return true;
}

bool ChatCatchup::isSending(const QString &messageId) const
{
    return m_proposals.sendGate().isSending(messageId);
}

void ChatCatchup::changeSendsInFlight(int by)
{
    m_catchupSendsInFlight += by;
    Q_EMIT catchupSendsInFlightChanged();
}

void ChatCatchup::setIMessageCatchupStatus(IMessageCatchupStatus status)
{
    m_status = status;
    Q_EMIT imessageCatchupStatusChanged();
}

} // namespace quillstead
