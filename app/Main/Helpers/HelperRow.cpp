/*
 * Shows one scheduled job as a card and follows a run that was started from it. The job and the
 * two run flags are the state, and render() writes them to the child widgets, so a change is made
 * by setting fields and then calling render(). User actions leave through the Actions callbacks;
 * the switch takes its position from the job, so a press shows nothing until setJob() brings a new
 * value. Run-now starts a detached coroutine that polls the store and then updates the flags,
 * provided the row still exists and has not started a newer run.
 */
#include "app/Main/Helpers/HelperRow.h"

#include "app/Main/Design/GlyphButton.h"
#include "app/Main/Design/ScreenMotion.h"
#include "app/Main/Design/ToggleSwitch.h"
#include "app/Main/Helpers/HelperDetailPanel.h"
#include "app/Main/Helpers/HelperPills.h"
#include "app/Main/Helpers/OnCallRow.h"
#include "app/Services/Scheduled/ScheduledStore.h"
#include "core/Actions/Reminders/CronFormat.h"
#include "core/Services/Async/Async.h"
#include "core/Services/Async/Clock.h"
#include "ui/ActivitySpinner.h"
#include "ui/AgentTileBadge.h"
#include "ui/AgentVisual.h"
#include "ui/ChromeFade.h"
#include "ui/DesignTokens.h"
#include "ui/OpacityFade.h"
#include "ui/TextLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace quillstead {

// Follows one run: refreshes every few seconds until the job's last run changes or the time is up.
// It keeps going when the row goes (the list's other readers see the refreshes too).
struct HelperRowFollow
{
    // The parameters are taken by value because the coroutine is detached and outlives the call.
    // The row and the store are guarded pointers that must be checked again after a co_await,
    // since either may be deleted during the wait.
    static QCoro::Task<void> run(QPointer<HelperRow> row, QPointer<ScheduledStore> store, QString jobId,
                                 std::optional<QString> before, quint64 serial)
    {
        Clock &clock = Clock::shared();
        const qint64 deadline = clock.monotonicMs() + HelperRow::followLimit.count();
        // The time is checked only before a wait: 4 s steps and a 180 s limit allow at most 45
        // rounds, fewer when refreshes take long, and a round begun just before the deadline is
        // still carried out.
        while (clock.monotonicMs() < deadline) {
            co_await clock.sleep(HelperRow::followInterval);
            if (!store)
                break;
            co_await store->refresh();
            if (!store)
                break;
            const QList<CronJob> jobs = store->jobs();
            const auto job = std::find_if(jobs.cbegin(), jobs.cend(), [&](const CronJob &j) { return j.id == jobId; });
            // A finished run shows as a last-run value that differs from the one held at the
            // start. For a job that had never run, `before` is empty and the first value ends the
            // wait. A job that is missing from the list, or has no last run, is polled on until
            // the deadline.
            if (job != jobs.cend() && job->lastRunAt && job->lastRunAt != before)
                break;
        }
        // The serial tells whether this is still the row's latest run; an older coroutine must not
        // touch the flags of a newer one.
        if (!row || row->m_follows != serial)
            co_return;
        row->m_running = false;
        row->m_justFinished = true;
        row->render();
        // The checkmark stays for 2 s, with the button already enabled again. If run 2 starts
        // while run 1 shows its checkmark, m_follows becomes 2 and this coroutine, holding 1,
        // leaves without touching the row.
        co_await clock.sleep(HelperRow::finishedFor);
        if (!row || row->m_follows != serial)
            co_return;
        row->m_justFinished = false;
        row->render();
    }
};

namespace {

QLabel *statusLine(const QString &name, QWidget *parent)
{
    QLabel *label = textLabel(QString(), AppFont::geistMono(10), AppColor::fgSoft(), name, parent);
    // Needed for the coloured spans that statusText() builds, so a value has to be escaped before
    // it goes into this label.
    label->setTextFormat(Qt::RichText);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

QString statusText(const char *caption, const QString &value)
{
    // The value is escaped because it ends up in rich text; the caption is a literal and goes in
    // as it is. The four-argument arg() fills the places in one pass, so a percent sign and digit
    // inside the value are not taken for a placeholder.
    return QStringLiteral("<span style=\"color:%1\">%2</span>&nbsp;&nbsp;<span style=\"color:%3\">%4</span>")
        .arg(AppColor::muted2().name(), QString::fromLatin1(caption), AppColor::fgSoft().name(), value.toHtmlEscaped());
}

} // namespace

HelperSwitch::HelperSwitch(QWidget *parent)
    : QAbstractButton(parent)
    , m_slide(new MotionValue(
          0, slideMs, Transitions::easeInOut(), [this](qreal) { update(); }, this))
{
    setObjectName(QStringLiteral("helperToggle"));
    setAccessibleName(QStringLiteral("Switch on"));
    setFixedSize(34, 20);
    // The button is not checkable, so a click changes no state here: it asks for the opposite of
    // m_on, which only setOn() writes.
    connect(this, &QAbstractButton::clicked, this, [this] { Q_EMIT toggleRequested(!m_on); });
}

void HelperSwitch::setOn(bool on)
{
    m_on = on;
    // The name says what a press would do, so it is the opposite of the state.
    setAccessibleName(on ? QStringLiteral("Switch off") : QStringLiteral("Switch on"));
    // While hidden the knob jumps, so a row that is rendered before it is shown does not slide
    // into its first position.
    m_slide->moveTo(on ? 1 : 0, m_animated && isVisible());
    update();
}

QRectF HelperSwitch::knobRect() const
{
    return ToggleSwitch::knobRect(QRectF(rect()), m_slide->value());
}

void HelperSwitch::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    ToggleSwitch::paint(painter, QRectF(rect()), m_slide->value(), isEnabled());
}

QString HelperRow::description(const QString &prompt)
{
    // A prompt of two empty lines, "Check the inbox" and "Then reply" gives "Check the inbox". A
    // line of blanks is not empty and would be returned as it is.
    for (const QString &line : prompt.split(QLatin1Char('\n'))) {
        if (!line.isEmpty())
            return line;
    }
    return QStringLiteral("Runs on its own schedule.");
}

HelperRow::HelperRow(CronJob job, Actions actions, ScheduledStore *store, QWidget *parent, bool animate)
    : QWidget(parent)
    , m_job(std::move(job))
    , m_actions(std::move(actions))
    , m_store(store)
    , m_animate(animate)
{
    setObjectName(QStringLiteral("helperRow"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // The row's widgets sit in m_content because render() dims that one for a disabled job; the
    // card is painted on the row itself.
    m_content = new QWidget(this);
    m_content->setObjectName(QStringLiteral("helperRowContent"));
    outer->addWidget(m_content);
    m_column = new QVBoxLayout(m_content);
    m_column->setContentsMargins(20, 18, 20, 18);
    m_column->setSpacing(0);
    auto *line = new QHBoxLayout;
    line->setSpacing(15);

    m_toggle = new HelperSwitch(m_content);
    m_toggle->setAnimated(animate);
    connect(m_toggle, &HelperSwitch::toggleRequested, this, [this](bool on) {
        if (m_actions.onToggle)
            m_actions.onToggle(on);
    });
    line->addWidget(m_toggle);
    m_tileHolder = new QWidget(m_content);
    m_tileHolder->setFixedSize(40, 40);
    line->addWidget(m_tileHolder);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(0);
    auto *nameLine = new QHBoxLayout;
    nameLine->setSpacing(8);
    m_name = textLabel(QString(), AppFont::geist(14.5, QFont::DemiBold), AppColor::fg(), QStringLiteral("helperName"),
                       m_content);
    nameLine->addWidget(m_name);
    QFont badgeFont = AppFont::geistMono(9);
    badgeFont.setLetterSpacing(QFont::AbsoluteSpacing, 0.4);
    QColor badgeFill = AppColor::accent();
    badgeFill.setAlphaF(0.15);
    m_featuredBadge = new OutlinePill(QStringLiteral("Feeds Catchup"), badgeFont, AppColor::accentInk(),
                                      QMargins(7, 2, 7, 2), m_content, {badgeFill, std::nullopt, -1});
    m_featuredBadge->setObjectName(QStringLiteral("feedsCatchupBadge"));
    nameLine->addWidget(m_featuredBadge);
    nameLine->addStretch(1);
    texts->addLayout(nameLine);
    texts->addSpacing(3);
    m_desc = textLabel(QString(), AppFont::geist(12.5), AppColor::muted(), QStringLiteral("helperDesc"), m_content);
    texts->addWidget(m_desc);
    texts->addSpacing(8);
    QColor pillFill = AppColor::accent();
    pillFill.setAlphaF(0.12);
    m_schedule = new OutlinePill(QString(), AppFont::geist(11.5, QFont::Medium), AppColor::accentInk(),
                                 QMargins(9, 3, 9, 3), m_content, {pillFill, std::nullopt, -1});
    m_schedule->setObjectName(QStringLiteral("helperSchedule"));
    texts->addWidget(m_schedule, 0, Qt::AlignLeft);
    line->addLayout(texts, 1);
    line->addSpacing(8);

    auto *status = new QVBoxLayout;
    status->setSpacing(2);
    m_last = statusLine(QStringLiteral("helperLastRun"), m_content);
    m_next = statusLine(QStringLiteral("helperNextRun"), m_content);
    m_last->setMinimumWidth(88);
    m_next->setMinimumWidth(88);
    status->addWidget(m_last);
    status->addWidget(m_next);
    line->addLayout(status);

    m_run
        = new GlyphButton({QStringLiteral("play.fill"), 12, AppColor::fgSoft(), AppColor::softer(), 15}, 30, m_content);
    m_run->setObjectName(QStringLiteral("helperRunNow"));
    connect(m_run, &QAbstractButton::clicked, this, &HelperRow::runNowTapped);
    m_spinner = new ActivitySpinner(12, m_run);
    // Centres the 12 px spinner in the 30 px button: (30 - 12) / 2 = 9.
    m_spinner->move(9, 9);
    m_spinner->hide();
    line->addWidget(m_run);

    m_menu = helperMenuButton({}, 30, AppColor::muted(), Qt::transparent, m_content);
    line->addWidget(m_menu);
    m_chevron = new DisclosureChevron(m_content);
    connect(m_chevron, &QAbstractButton::clicked, this, [this] { setExpanded(!m_expanded); });
    line->addWidget(m_chevron);
    m_column->addLayout(line);

    paintHelperCard(this, m_job.featured ? AppColor::accent() : AppColor::hairline());
    // render() uses the widgets made above without null checks, so it has to come after them.
    render();
}

void HelperRow::setJob(const CronJob &job)
{
    const bool outlineChanged = job.featured != m_job.featured;
    m_job = job;
    if (outlineChanged) {
        paintHelperCard(this, m_job.featured ? AppColor::accent() : AppColor::hairline());
    }
    render();
    if (m_panel) {
        // An open panel was filled from the old job, so it is rebuilt: closing clears m_panel, and
        // opening then makes a new one from the new values. Both go without motion, so an update
        // does not play as a close and an open.
        setExpanded(false, false);
        setExpanded(true, false);
    }
}

void HelperRow::rebuildMenu()
{
    QMenu *menu = m_menu->menu();
    // clear() deletes the actions the menu owns and their connections with them, so repeated
    // renders do not pile up entries or handlers.
    menu->clear();
    const auto add = [&](const QString &text, const std::function<void()> &action) {
        QAction *item = menu->addAction(text);
        item->setObjectName(text == QLatin1String("Delete") ? QStringLiteral("deleteAction") : QString());
        // The callback is copied into the handler, which runs long after add() has returned.
        connect(item, &QAction::triggered, this, [action] {
            if (action)
                action();
        });
    };
    if (m_job.featured)
        add(QStringLiteral("View in Catchup"), m_actions.onOpenCatchup);
    if (m_actions.onEdit)
        add(QStringLiteral("Edit"), m_actions.onEdit);
    add(QStringLiteral("Delete"), m_actions.onDelete);
}

void HelperRow::render()
{
    setAccessibleName(m_job.name);
    m_toggle->setOn(m_job.enabled);
    const QString kind = m_job.runKind.value_or(QString());
    const auto tiles = m_tileHolder->findChildren<AgentTileBadge *>();
    const AgentTile tile = AgentVisual::tile(kind, m_job.name);
    const QString symbol = AgentVisual::icon(kind, m_job.name);
    // render() runs on each change of job or run state, so the badge is replaced only when its
    // tile or symbol differs. The new one needs show() because a child added to a visible parent
    // starts hidden.
    if (tiles.isEmpty() || tiles.first()->tile() != tile || tiles.first()->systemImage() != symbol) {
        qDeleteAll(tiles);
        (new AgentTileBadge(tile, symbol, 40, 19, m_tileHolder))->show();
    }
    m_name->setText(m_job.name);
    m_featuredBadge->setVisible(m_job.featured);
    m_desc->setText(description(m_job.prompt));
    // One moment, locale and zone serve both status lines, so the last and the next run are
    // reckoned from the same point in time.
    const QDateTime now = Clock::shared().now();
    const QLocale locale;
    const QTimeZone zone = QTimeZone::systemTimeZone();
    m_schedule->setText(CronFormat::humanize(m_job.cronExpr, m_job.timezone, locale, zone));
    if (m_running) {
        m_last->setText(
            QStringLiteral("<span style=\"color:%1\">running\u2026</span>").arg(AppColor::accentInk().name()));
    } else {
        m_last->setText(statusText("last",
                                   m_job.lastRunAt ? CronFormat::relative(*m_job.lastRunAt, now, locale, zone)
                                                   : QStringLiteral("\u2014")));
    }
    m_next->setText(statusText("next",
                               m_job.nextFireAt ? CronFormat::nextFire(*m_job.nextFireAt, now, locale, zone)
                                                : QStringLiteral("\u2014")));

    GlyphButton::Look look = m_run->look();
    // While running the spinner stands where the symbol was.
    look.symbol = m_justFinished && !m_running ? QStringLiteral("checkmark") : QStringLiteral("play.fill");
    // Running is tested first, so it wins over just finished.
    look.symbolColour = m_running ? QColor(Qt::transparent) : m_justFinished ? AppColor::accent() : AppColor::fgSoft();
    m_run->setLook(look);
    m_spinner->setVisible(m_running);
    m_run->setEnabled(!m_running);
    const QString runTip = m_running ? QStringLiteral("Running\u2026") : QStringLiteral("Run now");
    m_run->setToolTip(runTip);
    m_run->setAccessibleName(runTip);
    rebuildMenu();
    fadeChrome(*m_content, m_job.enabled ? 1.0 : disabledOpacity);
}

void HelperRow::setExpanded(bool expanded)
{
    setExpanded(expanded, m_animate);
}

void HelperRow::setExpanded(bool expanded, bool animate)
{
    m_expanded = expanded;
    m_chevron->setExpanded(expanded);
    // m_panel decides whether there is anything to build or remove, so a second call with the same
    // value leaves the panel alone.
    if (expanded && !m_panel) {
        HelperDetail detail;
        if (!m_job.prompt.isEmpty())
            detail.instructions = m_job.prompt;
        detail.schedule = CronFormat::humanize(m_job.cronExpr, m_job.timezone, QLocale(), QTimeZone::systemTimeZone());
        detail.onEdit = m_actions.onEdit;
        m_panel = new HelperDetailPanel(std::move(detail), m_content);
        m_column->addWidget(m_panel);
        revealPanel(m_panel, true, animate, detailMs);
    } else if (!expanded && m_panel) {
        // The row is closed at once; the panel leaves once it has faded.
        QWidget *leaving = std::exchange(m_panel, nullptr);
        // m_panel is already null here, so opening the row during the fade builds a new panel, and
        // the callback retires only the old one it has captured.
        revealPanel(leaving, false, animate, detailMs, [leaving] {
            leaving->hide();
            leaving->deleteLater();
        });
    }
}

void HelperRow::runNowTapped()
{
    // The button is disabled while running, but this method is public and can also be called
    // directly.
    if (m_running)
        return;
    m_running = true;
    m_justFinished = false;
    // A coroutine that is still showing the previous checkmark sees the new serial and gives up.
    const quint64 serial = ++m_follows;
    render();
    if (m_actions.onRunNow)
        m_actions.onRunNow();
    // The last run the row holds at this point is the baseline: the follower waits for a value
    // that differs from it.
    detach(HelperRowFollow::run(QPointer<HelperRow>(this), m_store, m_job.id, m_job.lastRunAt, serial),
           "HelperRow.followRun");
}

} // namespace quillstead
