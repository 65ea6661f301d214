#include "app/Main/Sidebar/NavCounts.h"

#include "app/Chat/ChatViewModel.h"
#include "app/Services/Reminders/RemindersStore.h"
#include "core/Chat/Presentation/SidebarTexts.h"
#include "core/Services/Async/Async.h"

namespace quillstead {

ChatNavCounts::ChatNavCounts(ChatViewModel &chat, RemindersStore *reminders, QObject *parent)
    : NavCounts(parent)
    , m_chat(chat)
    , m_reminders(reminders)
{
    // The drafts are cached by a fingerprint of the catch-up messages in the view model; a change
    // is announced only when the pending number moved, so a streamed reply elsewhere redraws nothing.
    connect(&chat, &ChatViewModel::messagesChanged, this, &ChatNavCounts::recount);
    if (reminders)
        connect(reminders, &RemindersStore::changed, this, &NavCounts::changed);
    m_pendingDrafts = SidebarTexts::pendingDrafts(chat.catchupDrafts());
}

void ChatNavCounts::recount()
{
    const int pending = SidebarTexts::pendingDrafts(m_chat.catchupDrafts());
    if (pending == m_pendingDrafts)
        return;
    m_pendingDrafts = pending;
    Q_EMIT changed();
}

int ChatNavCounts::pendingDrafts() const
{
    return m_pendingDrafts;
}

int ChatNavCounts::pressingReminders() const
{
    return m_reminders ? m_reminders->pressingCount() : 0;
}

int ChatNavCounts::todayReminders() const
{
    return m_reminders ? m_reminders->todayCount() : 0;
}

bool ChatNavCounts::remindersNeedAttention() const
{
    return m_reminders && !m_reminders->needsAttention().isEmpty();
}

void ChatNavCounts::refreshReminders()
{
    if (m_reminders)
        detach(m_reminders->refresh(), "RemindersStore.refresh");
}

} // namespace quillstead
