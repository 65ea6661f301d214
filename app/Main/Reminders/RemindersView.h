#pragma once

// The reminders pane: the store's reminders under four filters (Today, Upcoming, All, Done), the
// overdue ones lifted into a "Needs attention" strip, the counts in the head and the hero, and the
// inline composer. It changes no reminder itself: rows and the form report intents that become store
// calls, and the screen redraws from what the store publishes. Each showing asks for access to this
// computer's reminders list and refreshes the store. Main thread.

#include "core/Actions/Reminders/ReminderViewRules.h"
#include "core/Services/Async/Cancellation.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace quillstead {

class AccentPillButton;
class Announcer;
class NewReminderForm;
class ReminderRow;
class RemindersStore;
class ScreenSectionHead;

class RemindersView final : public QWidget
{
    Q_OBJECT

public:
    struct Environment
    {
        RemindersStore *store = nullptr; // not owned; outlives the screen
        // Asks for access to this computer's reminders list when never asked; the answer is ignored.
        std::function<void()> ensureAccess;
        // The head's trailing button (the invite button); taken by the screen. May be null.
        QWidget *headTrailing = nullptr;
    };

    explicit RemindersView(Environment environment, QWidget *parent = nullptr);
    ~RemindersView() override;

    RemindersFilter filter() const { return m_filter; }
    void setFilter(RemindersFilter filter);
    bool composing() const { return m_composing; }
    void setComposing(bool composing);
    // Redraws the lists and counts from the store.
    void render();

    ScreenSectionHead *head() const { return m_head; }
    AccentPillButton *heroAddButton() const { return m_heroAdd; }
    QLabel *heroEyebrow() const { return m_eyebrow; }
    QPushButton *chip(RemindersFilter filter) const;
    QWidget *needsAttentionStrip() const { return m_strip; }
    QLabel *stripCount() const { return m_stripCount; }
    QWidget *listArea() const { return m_content; }
    QPushButton *newReminderButton() const { return m_newReminder; }
    NewReminderForm *form() const;
    QLabel *errorLine() const { return m_error; }
    Announcer &announcer() const { return *m_announcer; }
    // The rows in the list area (not the strip), in order.
    QList<ReminderRow *> listRows() const;
    QList<ReminderRow *> stripRows() const;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    ReminderRow *rowFor(const Reminders::Reminder &reminder, QHash<QString, QPointer<ReminderRow>> &kept,
                        QHash<QString, QPointer<ReminderRow>> &next, QWidget *parent);
    void renderComposer();
    static QCoro::Task<bool> createReminder(QPointer<RemindersView> view, QPointer<RemindersStore> store, QString title,
                                            QDateTime fireDate, std::optional<QString> cron, QString channel);
    QWidget *makeHero();
    QWidget *makeChips();

    Environment m_environment;
    RemindersFilter m_filter = RemindersFilter::today;
    bool m_composing = false;
    // Read once per screen: the rows animate their changes.
    bool m_animate = false;
    std::unique_ptr<CancellationSource> m_appearance;

    ScreenSectionHead *m_head = nullptr;
    QLabel *m_eyebrow = nullptr;
    AccentPillButton *m_heroAdd = nullptr;
    QList<QPushButton *> m_chips;
    QWidget *m_strip = nullptr;
    QLabel *m_stripCount = nullptr;
    QVBoxLayout *m_stripRows = nullptr;
    QWidget *m_content = nullptr;
    QVBoxLayout *m_contentLayout = nullptr;
    QWidget *m_composer = nullptr;
    QVBoxLayout *m_composerLayout = nullptr;
    QPushButton *m_newReminder = nullptr;
    QPointer<NewReminderForm> m_form;
    Announcer *m_announcer = nullptr; // parent: this
    QLabel *m_error = nullptr;
    QHash<QString, QPointer<ReminderRow>> m_listRows;
    QHash<QString, QPointer<ReminderRow>> m_stripRowsById;
};

} // namespace quillstead
