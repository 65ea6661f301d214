// The chat's side of action interception: what the interceptor reads; its cards go through the
// proposal inserts (ChatViewModelProposals.cpp).

#include "app/Chat/ChatViewModel.h"

namespace quillstead {

QString ChatViewModel::assistantThreadId() const
{
    return ChatSession::assistantId;
}

QString ChatViewModel::createOrFindThreadId(const QString &recipient, const std::optional<QString> &handle,
                                            ThreadChannel channel)
{
    return createOrFindThread(recipient, handle, channel).id;
}

void ChatViewModel::touchSkill(const QString &)
{
    // No skills store is kept on this computer yet; the reply still shows the skill's name.
}

} // namespace quillstead
