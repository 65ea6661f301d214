#pragma once

#include "core/Actions/Tasks/TaskItems.h"

#include <QList>
#include <QMetaObject>
#include <QString>

#include <QObject>
#include <utility>

namespace quillstead {

class ChatViewModel;
class RemindersStore;

// The numbers behind the sidebar's navigation badges, asked for on every render and never stored
// by the views. This base answers 0 for every count, so a store not built yet shows no badge; each
// store's owner answers its own.
class NavCounts : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    virtual int pendingDrafts() const { return 0; }
    // Open tasks overdue or due by the end of today; overdue; open; due later today.
    virtual int pressingTasks() const { return 0; }
    virtual int overdueTasks() const { return 0; }
    virtual int openTasks() const { return 0; }
    virtual int todayTasks() const { return 0; }
    // Active or escalated reminders due by the end of today; due today; past due.
    virtual int pressingReminders() const { return 0; }
    virtual int todayReminders() const { return 0; }
    virtual bool remindersNeedAttention() const { return false; }
    // The reminders row asks for one on every click; the store coalesces them.
    virtual void refreshReminders() { }
    // Scheduled jobs switched on.
    virtual int activeHelpers() const { return 0; }

Q_SIGNALS:
    // Some count may have moved.
    void changed();
};

// The counts of the chat (catch-up drafts, tasks with the registered external tasks) and of the
// registered reminders and scheduled-job stores.
class ChatNavCounts final : public NavCounts
{
    Q_OBJECT
public:
    // `reminders` may be null (no badge, no refresh).
    ChatNavCounts(ChatViewModel &chat, RemindersStore *reminders, QObject *parent = nullptr);

    int pendingDrafts() const override;
    int pressingReminders() const override;
    int todayReminders() const override;
    bool remindersNeedAttention() const override;
    void refreshReminders() override;
    int pressingTasks() const override { return m_tasks.pressing(); }
    int overdueTasks() const override { return m_tasks.overdue; }
    int openTasks() const override { return m_tasks.open; }
    int todayTasks() const override { return m_tasks.today; }
    int activeHelpers() const override;

private:
    void recount();
    void recountTasks();

    ChatViewModel &m_chat;
    RemindersStore *m_reminders;
    int m_pendingDrafts = 0;
    TaskRules::Counts m_tasks;
    // Every payload-bearing message's id and payload data as last counted for the tasks.
    QList<std::pair<QString, const char *>> m_taskInputs;
    // The catch-up messages' ids and payload data as last counted.
    QList<std::pair<QString, const char *>> m_counted;
};

} // namespace quillstead
