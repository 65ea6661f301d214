// The user's choice on a reply-target picker: recorded only; nothing is sent.

#include "app/Chat/ChatProposals.h"

namespace quillstead {

void ChatProposals::pickReplyTarget(const QString &messageId, qsizetype index)
{
    std::optional<ReplyTargetPickerPayload> picker = loadedPayload<ReplyTargetPickerPayload>(messageId);
    if (!picker || index < 0 || index >= picker->candidates.size())
        return;
    // A later pick replaces an earlier one; a dismissed picker can still be picked.
    picker->status = ReplyTargetPickerPayload::PickerStatus::picked;
    picker->pickedIndex = index;
    persistPayload(messageId, *picker);
}

} // namespace quillstead
