#pragma once

// The plain text "Copy message" puts on the clipboard: what a reader sees of the message, without
// markdown markup; code spans and fenced blocks stay as written.

#include "core/Chat/Model/ChatWireEnums.h"

#include <QString>

namespace quillstead::MessageCopyText {

// "" when the message has nothing to copy (a card, a reply still streaming, a resume line, blanks).
QString plainText(MessageKind kind, MessageRole role, MessageStatus status, const QString &body);

// The markdown the message's text bubble draws, before it is flattened: its action tags and components
// gone. "" where plainText is.
QString shownMarkdown(MessageKind kind, MessageRole role, MessageStatus status, const QString &body);

} // namespace quillstead::MessageCopyText
