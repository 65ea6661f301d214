#pragma once

// The decisions of a message row that need no widget: copy, sender, schedule chip, which row of a
// cancelled turn carries its note, and which links get previews.

#include "core/Chat/Model/ChatMessage.h"
#include "core/Chat/Model/ChatSession.h"

#include <QList>
#include <QString>
#include <QUrl>

namespace quillstead::MessageRowRules {

bool canCopy(const ChatMessage &message);
// "You", "Ondi", or the thread's recipient ("Reply" without one).
QString senderName(const ChatMessage &message, const ChatSession &thread);
// Only for messages a scheduled job posted.
std::optional<QString> cronChipLabel(const ChatMessage &message);
// `threadMessages`: the messages of the thread on screen.
bool showsCancelledNote(const ChatMessage &message, const QList<ChatMessage> &threadMessages);
// http and https links not behind a Google sign-in, the first three.
QList<QUrl> previewUrls(const QList<QUrl> &links);

// The user's last question before the failed reply `replyId`, what "Ask again" sends; none when the
// reply is not there or nothing written comes before it.
std::optional<QString> questionBefore(const QList<ChatMessage> &threadMessages, const QString &replyId);

// A failed reply that carries no text of its own.
inline const QString failedReplyFallback
    = QStringLiteral("Ondi couldn't finish this reply. Ask again, and it starts over.");
inline const QString queuedText = QStringLiteral("Queued — sends when Ondi finishes replying");
inline const QString cancelledText = QStringLiteral("You cancelled this — Ondi may have already acted on it");

} // namespace quillstead::MessageRowRules
