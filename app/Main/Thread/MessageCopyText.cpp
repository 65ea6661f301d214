/*
 * Reduces a message body in two stages, first to the markdown the reader sees and then to plain
 * text, with an empty string wherever a message has nothing to copy.
 */
#include "app/Main/Thread/MessageCopyText.h"

#include "core/Actions/ActionTags/MessageSanitizer.h"
#include "core/Actions/ActionTags/StreamingTags.h"
#include "core/Chat/Model/RichComponents.h"
#include "core/Chat/Presentation/MarkdownFlattening.h"
#include "core/Chat/Transport/SteeringMessage.h"

namespace quillstead::MessageCopyText {

QString shownMarkdown(MessageKind kind, MessageRole role, MessageStatus status, const QString &body)
{
    if (kind != MessageKind::text && kind != MessageKind::delegationLink && kind != MessageKind::catchupDraft)
        return {};
    if (role == MessageRole::assistant && status == MessageStatus::sending)
        return {};
    if (role == MessageRole::user && SteeringMessage::isResume(body))
        return {};
    if (body.trimmed().isEmpty())
        return {};
    // Only the assistant's text goes through the sanitizer; what anyone else wrote is scanned as
    // it stands.
    const QString source = role == MessageRole::assistant ? MessageSanitizer::finalize(body) : body;
    // The tags are taken out first, so the component parser sees only the visible body.
    const QString visible = StreamingTags::scan(source, status).visibleBody;
    return RichComponentsParser::parse(visible).text;
}

QString plainText(MessageKind kind, MessageRole role, MessageStatus status, const QString &body)
{
    return MarkdownFlattening::flatten(shownMarkdown(kind, role, status, body));
}

} // namespace quillstead::MessageCopyText
