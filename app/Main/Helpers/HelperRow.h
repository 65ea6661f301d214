#pragma once

// The card of one scheduled job in the running list: its switch, tile, name (with "Feeds Catchup"
// when featured), the first line of its prompt, its schedule in words, its last and next run, a
// run-now button that follows the run until the job's last run changes (at most 180 s), a menu
// (view in catch-up, edit, delete) and a chevron that opens its details. Switching, running,
// deleting and editing go out through the host's actions; the row itself only refreshes the store
// while it follows a run. Main thread.

#include "core/Actions/Appliers/CronJobsClient.h"

#include <QAbstractButton>
#include <QPointer>
#include <QTimeZone>
#include <QWidget>

#include <chrono>
#include <functional>

class QLabel;
class QToolButton;
class QVBoxLayout;

namespace quillstead {

class ActivitySpinner;
class DisclosureChevron;
class GlyphButton;
class HelperDetailPanel;
class MotionValue;
class OutlinePill;
class ScheduledStore;

// A small on/off switch that never moves by itself: pressing it asks for the other position
// (toggleRequested); the owner sets the position. When animated, the knob slides and the fill fades
// over 0.15 s ease-in-out.
class HelperSwitch : public QAbstractButton
{
    Q_OBJECT
public:
    static constexpr int slideMs = 150;

    explicit HelperSwitch(QWidget *parent = nullptr);
    bool isOn() const { return m_on; }
    void setOn(bool on);
    void setAnimated(bool animated) { m_animated = animated; }
    QSize sizeHint() const override { return {34, 20}; }
    // The knob's rectangle where it is now (at the end of a slide: the position's).
    QRectF knobRect() const;
    // 0 off to 1 on, where the knob is.
    MotionValue *slide() const { return m_slide; }

Q_SIGNALS:
    void toggleRequested(bool on);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_on = false;
    bool m_animated = false;
    MotionValue *m_slide; // parent: this
};

class HelperRow : public QWidget
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds followInterval{4000};
    static constexpr std::chrono::milliseconds followLimit{180000};
    static constexpr std::chrono::milliseconds finishedFor{2000};
    static constexpr qreal disabledOpacity = 0.62;
    static constexpr int detailMs = 180;

    struct Actions
    {
        std::function<void(bool)> onToggle;
        std::function<void()> onRunNow;
        std::function<void()> onDelete;
        std::function<void()> onOpenCatchup;
        // No "Edit" entry and no edit in the details without it.
        std::function<void()> onEdit;
    };

    // `store` is refreshed while a run started here is followed (not owned). `animate`: the switch
    // slides and the details fade and unfold over 0.18 s ease-in-out (the screen's motion setting).
    HelperRow(CronJob job, Actions actions, ScheduledStore *store, QWidget *parent = nullptr, bool animate = false);

    const CronJob &job() const { return m_job; }
    // Shows new values of the same job; the run and detail states stay.
    void setJob(const CronJob &job);

    bool isRunning() const { return m_running; }
    bool justFinished() const { return m_justFinished; }
    bool isExpanded() const { return m_expanded; }
    void setExpanded(bool expanded);
    // Starts following a run unless one is followed already.
    void runNowTapped();

    // The first non-empty line of the prompt, else "Runs on its own schedule.".
    static QString description(const QString &prompt);

    HelperSwitch *toggle() const { return m_toggle; }
    GlyphButton *runButton() const { return m_run; }
    QToolButton *menuButton() const { return m_menu; }
    DisclosureChevron *chevron() const { return m_chevron; }
    QWidget *content() const { return m_content; }

private:
    friend struct HelperRowFollow;
    void render();
    void rebuildMenu();
    void setExpanded(bool expanded, bool animate);

    CronJob m_job;
    Actions m_actions;
    QPointer<ScheduledStore> m_store;
    bool m_running = false;
    bool m_justFinished = false;
    bool m_expanded = false;
    bool m_animate = false;
    quint64 m_follows = 0;

    QWidget *m_content;
    QVBoxLayout *m_column;
    HelperSwitch *m_toggle;
    QWidget *m_tileHolder;
    QLabel *m_name;
    OutlinePill *m_featuredBadge;
    QLabel *m_desc;
    QLabel *m_schedule;
    QLabel *m_last;
    QLabel *m_next;
    GlyphButton *m_run;
    ActivitySpinner *m_spinner;
    QToolButton *m_menu = nullptr;
    DisclosureChevron *m_chevron;
    HelperDetailPanel *m_panel = nullptr;
};

} // namespace quillstead
