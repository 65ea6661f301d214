/*
 * Forwards schedule and task card calls to the view model's proposals; without a view model no
 * card counts as superseded and a toggle does nothing.
 */
#include "app/Main/Thread/Cards/ChatCardActions.h"

#include "app/Chat/ChatProposals.h"
#include "app/Chat/ChatViewModel.h"

namespace quillstead {

bool ChatCardActions::isSupersededCronCard(const QString &messageId) const
{
    return m_vm && m_vm->proposals().isSupersededCronCard(messageId);
}

void ChatCardActions::togglePersonalTaskComplete(const QString &messageId)
{
    if (m_vm)
        m_vm->proposals().togglePersonalTaskComplete(messageId);
}

} // namespace quillstead
