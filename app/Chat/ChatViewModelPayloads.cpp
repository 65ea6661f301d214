#include "app/Chat/ChatViewModel.h"

#include "core/Actions/Send/SendClient.h"
#include "core/Services/Async/Clock.h"
#include "core/Services/Coding/Graphemes.h"
#include "core/Services/Config/Defaults.h"

#include <QVariantMap>

namespace quillstead {

namespace {

const QString dismissedHandlesKey = QStringLiteral("quillstead.imessage.catchup_dismissed");

// The payload of `message` as a `Payload`, changed by `change` and encoded again with the payload
// coders; none when there is no payload, it does not decode or the result does not encode.
template <typename Payload, typename Change>
std::optional<std::pair<Payload, QByteArray>> rewrittenPayload(const ChatMessage &message, Change &&change)
{
    if (!message.payload)
        return std::nullopt;
    std::optional<Payload> payload = ProposalPayloadKinds::decodeAs<Payload>(*message.payload);
    if (!payload)
        return std::nullopt;
    change(*payload);
    try {
        QByteArray bytes = JsonEncoder::plain().encode(*payload);
        return std::pair{std::move(*payload), std::move(bytes)};
    } catch (const EncodingError &) {
        return std::nullopt;
    }
}

template <typename Payload>
std::optional<QByteArray> taskMetaRewrite(const ChatMessage &message,
                                          const std::function<void(std::optional<TaskMeta> &)> &mutate)
{
    const auto rewritten = rewrittenPayload<Payload>(message, [&](Payload &payload) { mutate(payload.taskMeta); });
    if (!rewritten)
        return std::nullopt;
    return rewritten->second;
}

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

} // namespace

// MARK: - task metadata

void ChatViewModel::markTaskComplete(const QString &messageId)
{
    const QDateTime now = Clock::shared().now();
    mutateTaskMeta(messageId, [&](std::optional<TaskMeta> &meta) {
        if (meta)
            meta->completedAt = now;
    });
}

void ChatViewModel::reopenTask(const QString &messageId)
{
    mutateTaskMeta(messageId, [](std::optional<TaskMeta> &meta) {
        if (meta)
            meta->completedAt.reset();
    });
}

void ChatViewModel::mutateTaskMeta(const QString &messageId,
                                   const std::function<void(std::optional<TaskMeta> &)> &mutate)
{
    const ChatMessage *found = findMessage(messageId);
    if (!found || !found->payload || !found->kind)
        return;
    std::optional<QByteArray> bytes;
    switch (*found->kind) {
    case MessageKind::slackProposal:
        bytes = taskMetaRewrite<SlackProposalPayload>(*found, mutate);
        break;
    case MessageKind::emailProposal:
        bytes = taskMetaRewrite<EmailProposalPayload>(*found, mutate);
        break;
    case MessageKind::draft:
        bytes = taskMetaRewrite<DraftPayload>(*found, mutate);
        break;
    default:
        return;
    }
    if (!bytes)
        return;
    ChatMessage message = *found;
    message.payload = std::move(*bytes);
    persistMessage(message);
}

// MARK: - catch-up drafts

void ChatViewModel::updateCatchupDraft(const QString &messageId,
                                       const std::function<void(CatchupDraftPayload &)> &mutate)
{
    const ChatMessage *found = findMessage(messageId);
    if (!found)
        return;
    const auto rewritten = rewrittenPayload<CatchupDraftPayload>(*found, mutate);
    if (!rewritten)
        return;
    const auto &[payload, bytes] = *rewritten;

    ChatMessage message = *found;
    message.payload = bytes;
    // An emptied draft keeps the last words the list showed.
    if (!payload.draft().isEmpty())
        message.body = payload.draft();
    writeBackMessage(message);
    saveMessageLocally(message);

    if (payload.local) {
        if (payload.userState == QLatin1String("skipped"))
            recordIMessageDismissed(payload.handle);
        return;
    }
    uploadMessageDetached(message);
}

void ChatViewModel::setCatchupDraftParts(CatchupDraftPayload &payload, const QStringList &parts)
{
    payload.draftParts = parts.size() >= 2 ? std::optional<QStringList>(parts) : std::nullopt;
    payload.setDraft(parts.join(QLatin1Char('\n')));
}

void ChatViewModel::recordIMessageDismissed(const QString &handle)
{
    if (handle.isEmpty())
        return;
    QVariantMap dismissed = stringDictionary(m_defaults->value(dismissedHandlesKey)).value_or(QVariantMap());
    dismissed.insert(handle, ChatDateCoding::wholeSecond().string(Clock::shared().now()));
    m_defaults->set(dismissedHandlesKey, dismissed);
}

QHash<QString, QDateTime> ChatViewModel::loadIMessageDismissed() const
{
    QHash<QString, QDateTime> out;
    const std::optional<QVariantMap> dismissed = stringDictionary(m_defaults->value(dismissedHandlesKey));
    if (!dismissed)
        return out;
    for (auto it = dismissed->cbegin(); it != dismissed->cend(); ++it) {
        if (const std::optional<QDateTime> at = ChatDateCoding::wholeSecond().date(it.value().toString()))
            out.insert(it.key(), *at);
    }
    return out;
}

QString ChatViewModel::linearSendFailureCopy(const std::exception_ptr &error)
{
    using Kind = SendClient::SendError::Kind;
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const SendClient::SendError &sendError) {
        switch (sendError.kind()) {
        case Kind::notSignedIn:
            return QStringLiteral("You're signed out — sign in again to send.");
        case Kind::recipientNotAllowed:
            return QStringLiteral("Linear refused this reply target.");
        case Kind::draftTooLarge:
            return QStringLiteral("That reply is too long for Linear.");
        case Kind::http:
            if (sendError.status() == 404)
                return QStringLiteral("Linear isn't connected — reconnect it on the Integrations page.");
            break;
        default:
            break;
        }
    } catch (...) {
    }
    return QStringLiteral("Couldn't post to Linear — try again.");
}

std::optional<QStringList> ChatViewModel::mirrorList(const std::optional<QString> &originatingThreadId,
                                                     const QString &canonicalThreadId)
{
    if (!originatingThreadId || originatingThreadId->isEmpty() || *originatingThreadId == canonicalThreadId)
        return std::nullopt;
    return QStringList{*originatingThreadId};
}

QString ChatViewModel::calendarEventsBody(const CalendarEventsViewPayload &payload)
{
    switch (payload.events.size()) {
    case 0:
        return QStringLiteral("No events");
    case 1:
        return payload.events.first().summary;
    default:
        return QString::number(payload.events.size()) + QStringLiteral(" events");
    }
}

// MARK: - approval items

void ChatViewModel::setApprovalDecision(const QString &messageId, const QString &itemId,
                                        ApprovalRequestPayload::Decision decision,
                                        const std::optional<QHash<QString, QString>> &edits)
{
    mutateApproval(messageId, [&](ApprovalRequestPayload &payload) {
        if (edits && !edits->isEmpty())
            payload = merging(std::move(payload), ApprovalEdits{{itemId, *edits}});
        for (ApprovalRequestPayload::Item &item : payload.items) {
            if (item.id != itemId)
                continue;
            // A second press of the same button undoes the first.
            item.decision = item.decision == decision ? ApprovalRequestPayload::Decision::pending : decision;
            break;
        }
    });
}

void ChatViewModel::approveAllApprovalItems(const QString &messageId, const ApprovalEdits &edits)
{
    mutateApproval(messageId, [&](ApprovalRequestPayload &payload) {
        payload = merging(std::move(payload), edits);
        for (ApprovalRequestPayload::Item &item : payload.items) {
            if (item.decision == ApprovalRequestPayload::Decision::pending)
                item.decision = ApprovalRequestPayload::Decision::approved;
        }
    });
}

void ChatViewModel::mutateApproval(const QString &messageId,
                                   const std::function<void(ApprovalRequestPayload &)> &change)
{
    const ChatMessage *found = findMessage(messageId);
    if (!found)
        return;
    const auto rewritten = rewrittenPayload<ApprovalRequestPayload>(*found, change);
    if (!rewritten)
        return;
    ChatMessage message = *found;
    message.payload = rewritten->second;
    persistMessage(message);
}

ApprovalRequestPayload ChatViewModel::merging(ApprovalRequestPayload payload, const ApprovalEdits &edits)
{
    if (edits.isEmpty())
        return payload;
    for (ApprovalRequestPayload::Item &item : payload.items) {
        const auto entry = edits.constFind(item.id);
        if (entry == edits.cend() || entry->isEmpty())
            continue;
        // Editability is the card's concern; a value sent for a label replaces it.
        for (ApprovalRequestPayload::Field &field : item.fields) {
            if (const auto value = entry->constFind(field.label); value != entry->cend())
                field.value = *value;
        }
    }
    return payload;
}

QString ChatViewModel::compactResponseBody(const QString &text)
{
    constexpr qsizetype limit = 2000;
    constexpr qsizetype head = 1500;
    constexpr qsizetype tail = 500;
    const Graphemes characters(text);
    const qsizetype count = characters.count();
    if (count <= limit)
        return text;
    return characters.left(head) + QStringLiteral("\n… [") + QString::number(count - limit)
        + QStringLiteral(" chars omitted] …\n") + characters.mid(count - tail, tail);
}

} // namespace quillstead
