#pragma once

// The read-only list of reminders waiting as notifications on this computer, soonest first, for the
// settings sheet's reminders tab. It reads the notification centre directly, so reminders the chat's
// reminder cards scheduled show too; jobs on the backend and items of this computer's reminders list
// do not. Reads when shown and on its refresh button. Main thread.

#include "core/Actions/Reminders/ReminderViewRules.h"

#include <QWidget>

class QLabel;
class QVBoxLayout;

namespace quillstead {

class GlyphButton;
class LocalNotificationCenter;

class ScheduledRemindersView final : public QWidget
{
    Q_OBJECT

public:
    // `center` not owned; null: the registered centre.
    explicit ScheduledRemindersView(LocalNotificationCenter *center = nullptr, QWidget *parent = nullptr);

    const QList<ReminderViewRules::ScheduledItem> &items() const { return m_items; }
    bool loaded() const { return m_loaded; }
    // Reads the pending requests; the read that finishes last decides the list.
    void refresh();

    GlyphButton *refreshButton() const { return m_refresh; }
    QWidget *progress() const { return m_progress; }
    QLabel *emptyText() const { return m_empty; }
    QWidget *list() const { return m_list; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void publish(QList<ReminderViewRules::ScheduledItem> items);

    LocalNotificationCenter *m_center;
    QList<ReminderViewRules::ScheduledItem> m_items;
    bool m_loaded = false;
    GlyphButton *m_refresh = nullptr;
    QWidget *m_progress = nullptr;
    QLabel *m_empty = nullptr;
    QWidget *m_list = nullptr;
    QVBoxLayout *m_rows = nullptr;
};

} // namespace quillstead
