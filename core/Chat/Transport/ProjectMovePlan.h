#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace quillstead {

class ChatMessage;

// The messages that leave a thread when the user moves the conversation into a project.
namespace ProjectMovePlan {

// The trigger, then the reply still streaming for it (the placeholder) or, without one, the next
// message of the thread when it is the assistant's. Empty when the trigger is not in the thread.
QStringList doomedIds(const QList<ChatMessage> &messages, const QString &triggerId, const QString &threadId,
                      const std::optional<QString> &inFlightPlaceholderId);

} // namespace ProjectMovePlan

} // namespace quillstead
