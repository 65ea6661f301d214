#include "app/Chat/ChatViewModel.h"

#include "app/Chat/RewrittenPayload.h"
#include "core/Actions/Send/SendClient.h"
#include "core/Services/Async/Clock.h"
#include "core/Services/Config/Defaults.h"

#include <QVariantMap>

namespace quillstead {

namespace {

const QString dismissedHandlesKey = QStringLiteral("quillstead.imessage.catchup_dismissed");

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

} // namespace quillstead
