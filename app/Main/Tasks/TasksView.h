#pragma once

// The tasks pane: the chat's tasks and those connected tools assigned to the user, with a summary in
// the head, the hero's counts, the lane switch and status chips, a banner when some tool failed to
// load, and one lane section per lane in view with its bucket groups of task cards. It changes no task
// itself: cards call the chat view model or the external tasks store. Shown afresh each time, it
// refreshes the external tasks once per showing. Main thread.

#include "core/Actions/Tasks/TasksScreenRules.h"

#include <QAbstractButton>
#include <QHash>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;
class QScrollArea;
class QTimer;
class QVBoxLayout;

namespace quillstead {

class Announcer;
class ChatViewModel;
class ExternalTasksStore;
class HoverMotion;
class IntegrationsCatalogStore;
class ScreenSectionHead;
class TaskCard;

// The lane header's refresh control: a six-dash spinner while a refresh runs, disabled then.
// A button: the pointer, Space, Return and a screen reader's press all refresh; while spinning it
// says so and does nothing.
class TasksRefreshButton final : public QAbstractButton
{
    Q_OBJECT
public:
    // The hover's fade, when animated.
    static constexpr int hoverMs = 120;

    explicit TasksRefreshButton(QWidget *parent = nullptr);
    void setSpinning(bool spinning);
    bool spinning() const { return m_spinning; }
    bool hovering() const;
    // Whether the hovered look fades in and out (off: it changes at once).
    void setAnimated(bool animated);
    HoverMotion *hover() const { return m_hover; }
    // Dash opacity by its distance behind the head (0 to 5): 1, 0.85 ... 0.25.
    static qreal dashOpacity(int head, int dash);
    // The dash at the head for a moment: one step every 2/15 s since 2001.
    static int headAt(const QDateTime &moment);
    QSize sizeHint() const override { return {24, 24}; }

Q_SIGNALS:
    void pressed();

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool m_spinning = false;
    HoverMotion *m_hover; // parent: this
    QTimer *m_tick = nullptr;
};

class TasksView final : public QWidget
{
    Q_OBJECT

public:
    struct Environment
    {
        ChatViewModel *vm = nullptr;                 // not owned
        ExternalTasksStore *store = nullptr;         // not owned; may be null
        IntegrationsCatalogStore *catalog = nullptr; // not owned; null: the shared catalogue
        QWidget *headTrailing = nullptr;             // taken by the screen; may be null
        // Opens where connections are managed, on a provider; empty: a refused connection offers no way there.
        std::function<void(const QString &provider)> openIntegrations;
    };

    // The cards a first frame builds; long lists build more as the end comes near.
    static constexpr int initialCards = 24;
    // A task whose completion failed comes back fading in over this, when animated.
    static constexpr int returnMs = 320;
    // A task that leaves after its done beat fades out over this (ease-in) before the list closes up.
    static constexpr int leaveMs = 260;

    explicit TasksView(Environment environment, QWidget *parent = nullptr);
    // Whether cards were left unbuilt below the last one shown.
    bool truncated() const { return m_truncated; }

    TasksFilter filter() const { return m_filter; }
    void setFilter(TasksFilter filter);
    TasksLaneFilter lane() const { return m_lane; }
    // Records "tasks_lane_selected" when the lane changes.
    void selectLane(TasksLaneFilter lane);
    bool unfolded(TaskLane lane) const { return m_expandedUndated.contains(lane); }
    void toggleUndated(TaskLane lane);
    void render();

    ScreenSectionHead *head() const { return m_head; }
    QLabel *heroFigure() const { return m_heroFigure; }
    QLabel *heroWords() const { return m_heroWords; }
    QWidget *statistic(const QString &label) const;
    QPushButton *chip(TasksFilter filter) const;
    QPushButton *laneSegment(TasksLaneFilter lane) const;
    QWidget *banner() const { return m_banner; }
    QLabel *bannerText() const { return m_bannerText; }
    Announcer &announcer() const { return *m_announcer; }
    QWidget *lanes() const { return m_lanes; }
    // Cards in display order across all lanes.
    QList<TaskCard *> cards() const;
    TaskCard *card(const QString &taskId) const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    // A refresh asked from the keyboard ended: what it found, or why it could not.
    void sayRefreshed();
    QWidget *laneSection(TaskLane lane, const QList<TaskItem> &all, const TaskTimeContext &time,
                         QHash<QString, QPointer<TaskCard>> &next);
    QWidget *laneEmpty(TaskLane lane, QWidget *parent);
    TaskCard *taskCard(const TaskItem &item, const TaskTimeContext &time, QHash<QString, QPointer<TaskCard>> &next,
                       QWidget *parent);
    IntegrationsCatalogStore &catalog() const;
    // Fades out the cards of tasks that left after their done beat, then renders; whether any did.
    bool fadeOutLeaving(const QList<TaskItem> &all);

    Environment m_environment;
    // Read once per screen: the cards animate their changes.
    bool m_animate;
    TasksFilter m_filter = TasksFilter::open;
    TasksLaneFilter m_lane = TasksLaneFilter::all;
    QSet<TaskLane> m_expandedUndated;

    ScreenSectionHead *m_head = nullptr;
    QLabel *m_heroFigure = nullptr;
    QLabel *m_heroWords = nullptr;
    QHash<QString, QLabel *> m_statValues;
    QHash<QString, QWidget *> m_stats;
    QList<QPushButton *> m_laneSegments;
    QList<QPushButton *> m_chips;
    QWidget *m_banner = nullptr;
    QLabel *m_bannerText = nullptr;
    QWidget *m_lanes = nullptr;
    QVBoxLayout *m_lanesLayout = nullptr;
    QHash<QString, QPointer<TaskCard>> m_cards;
    // The store's completions under way at the last render.
    QSet<QString> m_completingBefore;
    QList<QPointer<TaskCard>> m_order;
    // Cards fading out; the list renders again once they are gone.
    int m_leavingFades = 0;
    // Kept across renders, so its hover lasts while the pointer stays.
    QPointer<TasksRefreshButton> m_refresh;
    Announcer *m_announcer = nullptr; // parent: this
    // Cards are built from the top down to this many; scrolling near the end raises it.
    int m_cardBudget = initialCards;
    bool m_truncated = false;
    QScrollArea *m_scroll = nullptr;
};

} // namespace quillstead
