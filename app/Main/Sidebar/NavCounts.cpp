#include "app/Main/Sidebar/NavCounts.h"

#include "app/Chat/ChatViewModel.h"
#include "app/Services/Reminders/RemindersStore.h"
#include "app/Services/Scheduled/ScheduledStore.h"
#include "app/Services/Tasks/ExternalTasksStore.h"
#include "app/Services/Tasks/TaskList.h"
#include "core/Chat/Model/ChatSession.h"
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
    if (ExternalTasksStore *external = ExternalTasksStore::registered())
        connect(external, &ExternalTasksStore::changed, this, [this] {
            m_taskInputs.clear();
            recountTasks();
        });
    if (ScheduledStore *scheduled = ScheduledStore::registered())
        connect(scheduled, &ScheduledStore::changed, this, &NavCounts::changed);
    recount();
}

void ChatNavCounts::recountTasks()
{
    // Tasks live in payloads; a streamed reply changes a body only, so while every payload-bearing
    // message keeps its id and payload the counts stand.
    QList<std::pair<QString, const char *>> inputs;
    for (const ChatMessage &message : m_chat.messages()) {
        if (message.payload)
            inputs.append({message.id, message.payload->constData()});
    }
    if (inputs == m_taskInputs)
        return;
    m_taskInputs = std::move(inputs);
    const TaskRules::Counts counts = TaskList::counts(m_chat.messages());
    if (counts.overdue == m_tasks.overdue && counts.today == m_tasks.today && counts.open == m_tasks.open)
        return;
    m_tasks = counts;
    Q_EMIT changed();
}

int ChatNavCounts::activeHelpers() const
{
    const ScheduledStore *scheduled = ScheduledStore::registered();
    return scheduled ? scheduled->activeCount() : 0;
}

void ChatNavCounts::recount()
{
    recountTasks();
    // A streamed reply changes a body, never a catch-up payload: while every catch-up message keeps
    // its id and the very payload it had, the drafts are the ones counted last time.
    qsizetype seen = 0;
    bool same = true;
    for (const ChatMessage &message : m_chat.messages()) {
        if (message.sessionId != ChatSession::catchupId)
            continue;
        const char *payload = message.payload ? message.payload->constData() : nullptr;
        if (same
            && (seen >= m_counted.size() || m_counted[seen].first != message.id || m_counted[seen].second != payload))
            same = false;
        if (!same)
            break;
        ++seen;
    }
    if (same && seen == m_counted.size())
        return;
    m_counted.clear();
    for (const ChatMessage &message : m_chat.messages()) {
        if (message.sessionId == ChatSession::catchupId)
            m_counted.append({message.id, message.payload ? message.payload->constData() : nullptr});
    }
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
