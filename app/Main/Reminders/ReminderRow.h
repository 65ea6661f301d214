#pragma once

// The card of one reminder on the reminders screen: title with its type and state badges, fire time
// and channel, and every change the user can make to it. It never calls the store: each intent goes to
// a callback its host turns into the store operation, and a change shows when the host hands it the
// updated reminder. A completion waits out a 3 s undo window first; a row that goes away, or a second
// click, drops it. When animated, the completed look (circle fill, title colour) changes over 0.25 s
// and the detail panel fades and unfolds over 0.18 s, both ease-in-out. Main thread.

#include "core/Actions/Reminders/Reminder.h"
#include "core/Services/Async/Cancellation.h"

#include <QDateTime>
#include <QFrame>
#include <QPointer>

#include <chrono>
#include <functional>

class QAbstractButton;
class QDateTimeEdit;
class QLabel;
class QMenu;
class QPushButton;

namespace quillstead {

class GlyphButton;
class MotionValue;

class ReminderRow final : public QFrame
{
    Q_OBJECT

public:
    using Reminder = Reminders::Reminder;
    struct Callbacks
    {
        std::function<void()> onComplete;
        std::function<void(qint64 seconds)> onSnooze;
        std::function<void(QDateTime newFireDate)> onEditTime;
        std::function<void(QString channel)> onEditChannel;
        std::function<void()> onDelete;
    };

    static constexpr std::chrono::milliseconds undoWindow{3000};
    static constexpr int completedMs = 250;
    static constexpr int detailMs = 180;

    // `animate`: changes move over time (the screen's motion setting); else they land at once.
    ReminderRow(Reminder reminder, Callbacks callbacks, QWidget *parent = nullptr, bool animate = false);
    ~ReminderRow() override;

    const Reminder &reminder() const { return m_reminder; }
    bool pendingComplete() const { return m_pendingComplete; }
    bool expanded() const { return m_expanded; }
    bool editingTime() const { return m_editor != nullptr; }
    bool showsCompleted() const;
    bool isOverdue() const;
    QColor fillColour() const;
    QColor borderColour() const;

    // The completion circle's action: a click starts the undo window, a second click inside it drops it.
    void toggleComplete();
    void toggleExpanded();
    // "Edit time…": opens the picker on the fire time (or now); Save reports it, Cancel drops it.
    void beginEditTime();
    QDateTimeEdit *timePicker() const;
    void saveEditTime();
    void cancelEditTime();

    GlyphButton *completeButton() const { return m_complete; }
    QPushButton *snoozeButton() const { return m_snooze; }
    GlyphButton *menuButton() const { return m_menuButton; }
    GlyphButton *chevronButton() const { return m_chevron; }
    QMenu *snoozeMenu() const { return m_snoozeMenu; }
    QMenu *rowMenu() const { return m_rowMenu; }
    QLabel *titleLabel() const { return m_title; }
    QLabel *typeBadge() const { return m_typeBadge; }
    QLabel *statusPill() const { return m_statusPill; }
    QLabel *sourcesPill() const { return m_sourcesPill; }
    QLabel *timeLabel() const { return m_time; }
    QLabel *channelLabel() const { return m_channel; }
    QWidget *detail() const { return m_detail; }
    // The completed look, 0 (open) to 1 (completed), and the detail panel's reveal, 0 to 1.
    MotionValue *completedLook() const { return m_completedLook; }
    MotionValue *detailReveal() const { return m_detailReveal; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void restyle();
    void showCompletedLook(qreal level);
    void buildDetail();
    QWidget *makeMainRow();

    Reminder m_reminder;
    Callbacks m_callbacks;
    bool m_pendingComplete = false;
    bool m_expanded = false;
    bool m_animate = false;
    // Cancelled by a second click and by the row's end.
    std::unique_ptr<CancellationSource> m_completeTask;

    GlyphButton *m_complete = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_typeBadge = nullptr;
    QLabel *m_statusPill = nullptr;
    QLabel *m_sourcesPill = nullptr;
    QLabel *m_time = nullptr;
    QLabel *m_clock = nullptr;
    QLabel *m_channel = nullptr;
    QPushButton *m_snooze = nullptr;
    QMenu *m_snoozeMenu = nullptr;
    GlyphButton *m_menuButton = nullptr;
    QMenu *m_rowMenu = nullptr;
    GlyphButton *m_chevron = nullptr;
    QWidget *m_detail = nullptr;
    QPointer<QFrame> m_editor;
    MotionValue *m_completedLook = nullptr; // parent: this
    MotionValue *m_detailReveal = nullptr;  // parent: this
};

} // namespace quillstead
