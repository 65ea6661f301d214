#include "app/Main/Thread/MessageRowRules.h"

#include "core/Chat/Model/CancelledTurn.h"
#include "core/Chat/Transport/SteeringMessage.h"

#include <QSet>

namespace quillstead::MessageRowRules {

bool canCopy(const ChatMessage &message)
{
    const MessageKind kind = message.resolvedKind();
    if (kind != MessageKind::text && kind != MessageKind::delegationLink && kind != MessageKind::catchupDraft)
        return false;
    if (message.role == MessageRole::user && SteeringMessage::isResume(message.body))
        return false;
    if (message.role == MessageRole::assistant && message.status == MessageStatus::sending)
        return false;
    return !message.body.trimmed().isEmpty();
}

QString senderName(const ChatMessage &message, const ChatSession &thread)
{
    switch (message.role) {
    case MessageRole::user:
        return QStringLiteral("You");
    case MessageRole::assistant:
        return QStringLiteral("Ondi");
    case MessageRole::external:
        break;
    }
    return thread.recipientName.value_or(QStringLiteral("Reply"));
}

std::optional<QString> cronChipLabel(const ChatMessage &message)
{
    if (message.source != QStringLiteral("cron"))
        return std::nullopt;
    if (message.cronJobName && !message.cronJobName->isEmpty())
        return *message.cronJobName + QStringLiteral(" · scheduled");
    return QStringLiteral("scheduled");
}

bool showsCancelledNote(const ChatMessage &message, const QList<ChatMessage> &threadMessages)
{
    if (!message.cancelledAt)
        return false;
    QList<CancelledTurn::Row> turn;
    for (const ChatMessage &other : threadMessages) {
        if (other.sessionId == message.sessionId && other.cancelledAt == message.cancelledAt)
            turn.append({other.id, other.createdAt});
    }
    return CancelledTurn::noteRowId(turn) == message.id;
}

QList<QUrl> previewUrls(const QList<QUrl> &links)
{
    static const QSet<QString> authWalled{
        QStringLiteral("drive.google.com"),  QStringLiteral("docs.google.com"), QStringLiteral("sheets.google.com"),
        QStringLiteral("slides.google.com"), QStringLiteral("mail.google.com"), QStringLiteral("calendar.google.com"),
    };
    QList<QUrl> kept;
    for (const QUrl &url : links) {
        const QString scheme = url.scheme().toLower();
        if (scheme != QStringLiteral("http") && scheme != QStringLiteral("https"))
            continue;
        if (authWalled.contains(url.host().toLower()))
            continue;
        kept.append(url);
        if (kept.size() == 3)
            break;
    }
    return kept;
}

std::optional<QString> questionBefore(const QList<ChatMessage> &threadMessages, const QString &replyId)
{
    qsizetype at = -1;
    for (qsizetype i = 0; i < threadMessages.size(); ++i) {
        if (threadMessages[i].id == replyId)
            at = i;
    }
    for (qsizetype i = at - 1; i >= 0; --i) {
        const ChatMessage &earlier = threadMessages[i];
        if (earlier.role == MessageRole::user && !earlier.body.trimmed().isEmpty())
            return earlier.body;
    }
    return std::nullopt;
}

} // namespace quillstead::MessageRowRules
