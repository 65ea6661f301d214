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

namespace {

// Whether the messages `picked` are, in order, the ones recorded: the same ids with the very payloads
// they had. Checked in place, so a streamed delta copies nothing.
template <typename Pick>
bool sameAsRecorded(const QList<ChatMessage> &messages, const QList<std::pair<QString, const char *>> &recorded,
                    Pick picked)
{
    qsizetype seen = 0;
    for (const ChatMessage &message : messages) {
        if (!picked(message))
            continue;
        const char *payload = message.payload ? message.payload->constData() : nullptr;
        if (seen >= recorded.size() || recorded[seen].second != payload || recorded[seen].first != message.id)
            return false;
        ++seen;
    }
    return seen == recorded.size();
}

template <typename Pick>
QList<std::pair<QString, const char *>> record(const QList<ChatMessage> &messages, Pick picked)
{
    QList<std::pair<QString, const char *>> recorded;
    for (const ChatMessage &message : messages) {
        if (picked(message))
            recorded.append({message.id, message.payload ? message.payload->constData() : nullptr});
    }
    return recorded;
}

bool bearsPayload(const ChatMessage &message)
{
    return message.payload.has_value();
}

bool inCatchup(const ChatMessage &message)
{
    return message.sessionId == ChatSession::catchupId;
}

} // namespace

void ChatNavCounts::recountTasks()
{
    // Tasks live in payloads; a streamed reply changes a body only, so while every payload-bearing
    // message keeps its id and payload the counts stand.
    if (sameAsRecorded(m_chat.messages(), m_taskInputs, bearsPayload))
        return;
    m_taskInputs = record(m_chat.messages(), bearsPayload);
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
    if (sameAsRecorded(m_chat.messages(), m_counted, inCatchup))
        return;
    m_counted = record(m_chat.messages(), inCatchup);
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
