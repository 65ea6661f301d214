/*
 * Builds the tasks screen and keeps it in step with three sources: chat messages, the external
 * tasks store and the integrations catalogue. A change signal from any of them, or a click on a
 * lane, filter or fold, ends in render(), which merges the tasks into one list, refreshes the
 * figures and rebuilds the lane sections. Cards outlive those rebuilds: they are looked up by task
 * id in m_cards, moved into the new section and given new inputs. When a just completed task drops
 * out of the list, its card fades first and render() holds back until the last fade ends. User
 * actions leave through callbacks on each card, which start store coroutines or call the chat view
 * model.
 */
#include "app/Main/Tasks/TasksView.h"

#include "app/Chat/ChatProposals.h"
#include "app/Chat/ChatViewModel.h"
#include "app/Main/Design/PlainTextButton.h"
#include "app/Main/Design/RowPlacement.h"
#include "app/Main/Design/ScreenMotion.h"
#include "app/Main/Design/ScreenSectionHead.h"
#include "app/Main/Design/TintedPill.h"
#include "app/Main/Tasks/TaskCard.h"
#include "app/Services/Tasks/ExternalTasksStore.h"
#include "app/Services/Tasks/TaskList.h"
#include "core/Actions/Integrations/IntegrationsCatalog.h"
#include "core/Chat/Payloads/TaskPayloads.h"
#include "core/Services/Async/Async.h"
#include "core/Services/Async/Clock.h"
#include "core/Services/Diagnostics/Analytics.h"
#include "core/Services/Diagnostics/Logger.h"
#include "core/Services/Tasks/ExternalTasksCopy.h"
#include "ui/Announcer.h"
#include "ui/DesignTokens.h"
#include "ui/FocusIndicator.h"
#include "ui/OpacityFade.h"
#include "ui/RoundedPanel.h"
#include "ui/SymbolGlyphs.h"
#include "ui/TabAccessible.h"
#include "ui/TextLabel.h"

#include <QEnterEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace quillstead {

namespace {

namespace Rules = TasksScreenRules;
using TintedPill::css;

// Wording for the banner only; the empty "For you" lane passes its own phrase to connectHint, so a
// renamed menu has to be changed in both places.
const QString integrationsHint = QStringLiteral("use Integrations in the sidebar's \u22EF menu");

// The coroutines here are free functions taking their arguments by value, because the arguments
// then live in the coroutine frame until it finishes. A capturing lambda as a coroutine would lose
// its captures once the lambda object is gone. The QPointer turns null if the store is destroyed
// before the check.
QCoro::Task<void> refreshStore(QPointer<ExternalTasksStore> store)
{
    if (store)
        co_await store->refresh();
}

QCoro::Task<void> refreshStoreNow(QPointer<ExternalTasksStore> store, std::function<void()> then)
{
    if (store)
        co_await store->refreshNow();
    // Runs after the refresh has finished, and also when there was no store to refresh, so the
    // callback must not assume that anything was loaded.
    then();
}

// The task is copied into the frame and then moved on to the store, so a card that is rebuilt or
// removed during the completion doesn't affect it.
QCoro::Task<void> completeExternal(QPointer<ExternalTasksStore> store, ExternalTask task)
{
    if (store)
        co_await store->complete(std::move(task));
}

// Adds one badge-and-text row to the given column. The labels belong to the parent widget while
// the row layout is handed to the column, and the label with the example text is returned.
QLabel *bulletRow(const QString &label, const QString &example, bool positive, QWidget *parent, QVBoxLayout *into)
{
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    QLabel *badge = textLabel(SymbolGlyphs::text(positive ? u"checkmark" : u"xmark"), SymbolGlyphs::font(9),
                              positive ? AppColor::badgeSentFg() : AppColor::muted(), {}, parent);
    // The fixed 18 by 18 size and the 9 px radius in the style sheet belong together: half the
    // side makes the square a circle.
    badge->setFixedSize(18, 18);
    badge->setAlignment(Qt::AlignCenter);
    badge->setStyleSheet(QStringLiteral("QLabel { background: %1; border-radius: 9px; }")
                             .arg(css(positive ? AppColor::badgeSentBg() : AppColor::softer())));
    row->addWidget(badge, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(textLabel(label, AppFont::geistMono(10), AppColor::muted2(), {}, parent));
    QLabel *exampleLabel
        = textLabel(example, AppFont::geist(12), AppColor::fgSoft(), QStringLiteral("tasksEmptyExample"), parent);
    texts->addWidget(exampleLabel);
    row->addLayout(texts, 1);
    into->addLayout(row);
    return exampleLabel;
}

// Looks the message up afresh by a linear scan, so it answers for the messages as they are when
// the user clicks. An id that is no longer in the list gives false, which sends the caller down
// the path for ordinary tasks.
bool isPersonalTask(const ChatViewModel &vm, const QString &messageId)
{
    for (const ChatMessage &message : vm.messages())
        if (message.id == messageId)
            return message.kind == MessageKind::personalTask;
    return false;
}

} // namespace

// MARK: - refresh control

TasksRefreshButton::TasksRefreshButton(QWidget *parent)
    : QAbstractButton(parent)
    , m_hover(new HoverMotion(this, hoverMs, [this](qreal) { update(); }))
    , m_tick(new QTimer(this))
{
    setObjectName(QStringLiteral("tasksRefresh"));
    setFixedSize(24, 24);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(QStringLiteral("Refresh"));
    setToolTip(QStringLiteral("Refresh"));
    setFocusPolicy(Qt::TabFocus);
    FocusIndicator::setRadius(*this, FocusIndicator::pill);
    // About one step of the spinner: headAt() moves on every 2/15 s, or 133.3 ms. The timer only
    // asks for a repaint and counts nothing.
    m_tick->setInterval(133);
    connect(m_tick, &QTimer::timeout, this, qOverload<>(&QWidget::update));
    // Clicks during a refresh are swallowed here, so the button can stay enabled and keep the
    // keyboard focus while a second refresh can't be started from it.
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (!m_spinning)
            Q_EMIT pressed();
    });
}

// Called on every render that shows the button, often with an unchanged value. Starting a running
// timer again only restarts its interval, and the spinner doesn't jump because its position comes
// from the clock.
void TasksRefreshButton::setSpinning(bool spinning)
{
    m_spinning = spinning;
    setToolTip(spinning ? QStringLiteral("Refreshing\u2026") : QStringLiteral("Refresh"));
    // The busy state is read out, not only shown as a tooltip.
    setAccessibleDescription(spinning ? QStringLiteral("Refreshing\u2026") : QString());
    if (spinning)
        m_tick->start();
    else
        m_tick->stop();
    update();
}

bool TasksRefreshButton::hovering() const
{
    return m_hover->hovering();
}

void TasksRefreshButton::setAnimated(bool animated)
{
    m_hover->setAnimated(animated);
}

// Opacity falls by 0.15 for each step a dash lies behind the head. With head 2, dash 2 gets 1.0,
// dash 1 gets 0.85 and dash 3, five steps behind, gets 0.25. Adding 6 before the modulo keeps the
// distance from going negative.
qreal TasksRefreshButton::dashOpacity(int head, int dash)
{
    return 1.0 - 0.15 * ((head - dash + 6) % 6);
}

// Derives the leading dash from the time alone, so there is no frame counter to keep or reset. One
// second after the reference is 7.5 steps, cut to 7, which gives dash 1; a full turn of six steps
// takes 0.8 s.
int TasksRefreshButton::headAt(const QDateTime &moment)
{
    static const QDateTime reference(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
    const double seconds = reference.msecsTo(moment) / 1000.0;
    const qint64 step = qint64(seconds / (2.0 / 15.0));
    // In C++ the remainder of a negative number is negative, so a moment before the reference
    // needs the second step: -7 % 6 is -1, and adding 6 gives dash 5.
    return int(((step % 6) + 6) % 6);
}

void TasksRefreshButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Only the hover fades: a spinner that stops under the pointer is lit at once.
    const qreal lit = m_spinning ? 0 : m_hover->level();
    if (lit > 0) {
        // The colour's own alpha is scaled, not replaced, so a translucent colour keeps its
        // strength at full hover and fades in proportion below it.
        QColor circle = AppColor::softer();
        circle.setAlphaF(circle.alphaF() * float(lit));
        painter.setPen(Qt::NoPen);
        painter.setBrush(circle);
        painter.drawEllipse(rect());
    }
    const QColor colour = blendColour(AppColor::muted(), AppColor::fg(), lit);
    if (!m_spinning) {
        SymbolGlyphs::draw(painter, rect(), u"arrow.clockwise", 11.5, colour);
        return;
    }
    const int head = headAt(Clock::shared().now());
    // With the origin in the centre, each dash is the same upright bar, 2.1 to 5.9 px above it,
    // turned by 60 degrees more than the one before. save() and restore() keep the rotations from
    // adding up.
    painter.translate(width() / 2.0, height() / 2.0);
    for (int dash = 0; dash < 6; ++dash) {
        painter.save();
        painter.rotate(dash * 60.0);
        QColor dashColour = colour;
        dashColour.setAlphaF(dashOpacity(head, dash));
        painter.setPen(Qt::NoPen);
        painter.setBrush(dashColour);
        painter.drawRoundedRect(QRectF(-0.9, -4 - 1.9, 1.8, 3.8), 0.9, 0.9);
        painter.restore();
    }
}

void TasksRefreshButton::keyPressEvent(QKeyEvent *event)
{
    // Space is the button's own; Return and Enter press it as they do the other icon buttons.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Goes through click() so that the clicked handler, with its test for a running refresh,
        // also applies to the keyboard.
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

// MARK: - screen

TasksView::TasksView(Environment environment, QWidget *parent)
    : QWidget(parent)
    , m_environment(std::move(environment))
    , m_animate(ScreenMotion::plays())
{
    setObjectName(QStringLiteral("tasksView"));
    m_announcer = new Announcer(this); // parent: this
    // The shared frame supplies the head, the scroll area and the column. What is added to the
    // stack below appears in that order: hero, controls, banner, lanes, then a stretch that keeps
    // them at the top when they are short.
    const ListScreenFrame frame = makeListScreenFrame(this, QStringLiteral("checklist"), 16, QStringLiteral("Tasks"),
                                                      m_environment.headTrailing, 32, 22, 14);
    m_head = frame.head;
    m_scroll = frame.scroll;
    QWidget *inner = frame.column;
    QVBoxLayout *stack = frame.stack;

    // Hero.
    auto *hero = new RoundedPanel(Qt::white, 14, AppColor::hairline(), inner);
    hero->setObjectName(QStringLiteral("tasksHero"));
    auto *heroRow = new QHBoxLayout(hero);
    heroRow->setContentsMargins(16, 16, 16, 16);
    heroRow->setSpacing(14);
    auto *left = new QVBoxLayout;
    left->setSpacing(4);
    auto *titleLine = new QHBoxLayout;
    titleLine->setSpacing(8);
    auto *dot = new RoundedPanel(AppColor::accent(), 3, std::nullopt, hero);
    dot->setFixedSize(6, 6);
    titleLine->addWidget(dot);
    titleLine->addWidget(textLabel(QStringLiteral("Tasks"), AppFont::geistMono(11), AppColor::muted(), {}, hero));
    titleLine->addStretch(1);
    left->addLayout(titleLine);
    auto *attention = new QHBoxLayout;
    attention->setSpacing(6);
    m_heroFigure
        = textLabel({}, AppFont::geist(28, QFont::DemiBold), AppColor::fg(), QStringLiteral("tasksHeroFigure"), hero);
    QFont serif = AppFont::serif(22);
    serif.setItalic(true);
    m_heroWords = textLabel({}, serif, AppColor::accentInk(), QStringLiteral("tasksHeroWords"), hero);
    attention->addWidget(m_heroFigure, 0, Qt::AlignBaseline);
    attention->addWidget(m_heroWords, 0, Qt::AlignBaseline);
    attention->addStretch(1);
    left->addLayout(attention);
    heroRow->addLayout(left);
    heroRow->addStretch(1);
    // These labels double as the keys of m_stats and m_statValues. render() looks the panels up
    // with the same strings and uses the result without a null test, so a label changed here must
    // be changed there too.
    for (const QString &label :
         {QStringLiteral("For you"), QStringLiteral("Waiting"), QStringLiteral("Overdue"), QStringLiteral("Today")}) {
        auto *stat = new QFrame(hero);
        stat->setObjectName(QStringLiteral("tasksStat"));
        stat->setAccessibleName(label);
        stat->setMinimumWidth(60);
        auto *statColumn = new QVBoxLayout(stat);
        statColumn->setContentsMargins(10, 8, 10, 8);
        statColumn->setSpacing(2);
        QLabel *value = textLabel({}, AppFont::geist(18, QFont::DemiBold), AppColor::fg(),
                                  QStringLiteral("tasksStatValue"), stat);
        value->setAlignment(Qt::AlignCenter);
        statColumn->addWidget(value);
        QLabel *name = textLabel(label.toUpper(), AppFont::geistMono(9), AppColor::muted2(), {}, stat);
        name->setAlignment(Qt::AlignCenter);
        statColumn->addWidget(name);
        heroRow->addWidget(stat);
        m_stats.insert(label, stat);
        m_statValues.insert(label, value);
    }
    stack->addWidget(hero);

    // Controls.
    auto *controls = new QHBoxLayout;
    controls->setSpacing(8);
    auto *laneSwitch = new RoundedPanel(AppColor::softer(), 9, std::nullopt, inner);
    laneSwitch->setObjectName(QStringLiteral("tasksLaneSwitch"));
    auto *segments = new QHBoxLayout(laneSwitch);
    segments->setContentsMargins(2, 2, 2, 2);
    segments->setSpacing(0);
    // Segments are appended in the order of allCases(), and laneSegment() finds them by that
    // position. Adding, skipping or reordering one here would make render() style the wrong
    // button.
    for (TasksLaneFilter lane : TasksLaneFilters::allCases()) {
        auto *segment = new TabButton(TasksLaneFilters::title(lane), laneSwitch);
        segment->setObjectName(QStringLiteral("tasksLane_") + TasksLaneFilters::rawValue(lane));
        segment->setCursor(Qt::PointingHandCursor);
        connect(segment, &QPushButton::clicked, this, [this, lane] { selectLane(lane); });
        segments->addWidget(segment);
        m_laneSegments.append(segment);
    }
    controls->addWidget(laneSwitch);
    controls->addStretch(1);
    for (TasksFilter filter : Rules::filters()) {
        auto *chip = new TabButton(QString(), inner);
        chip->setObjectName(QStringLiteral("tasksChip_") + Rules::rawValue(filter));
        // The visible text gets a count in render(), while the accessible name stays the plain
        // title.
        chip->setAccessibleName(Rules::chipTitle(filter));
        chip->setCursor(Qt::PointingHandCursor);
        connect(chip, &QPushButton::clicked, this, [this, filter] { setFilter(filter); });
        controls->addWidget(chip);
        m_chips.append(chip);
    }
    stack->addLayout(controls);

    // Banner.
    m_banner = new RoundedPanel(AppColor::badgeWaitBg(), 10, std::nullopt, inner);
    m_banner->setObjectName(QStringLiteral("tasksBanner"));
    auto *bannerRow = new QHBoxLayout(m_banner);
    bannerRow->setContentsMargins(12, 10, 12, 10);
    bannerRow->setSpacing(10);
    bannerRow->addWidget(textLabel(SymbolGlyphs::text(u"exclamationmark.triangle.fill"), SymbolGlyphs::font(11),
                                   AppColor::badgeWaitFg(), {}, m_banner));
    m_bannerText
        = textLabel({}, AppFont::geist(12), AppColor::badgeWaitFg(), QStringLiteral("tasksBannerText"), m_banner);
    m_bannerText->setWordWrap(true);
    bannerRow->addWidget(m_bannerText, 1);
    auto *retry = new PlainTextButton(
        QStringLiteral("Retry"),
        {AppFont::geist(11, QFont::DemiBold), AppColor::fg(), QColor(Qt::white), std::nullopt, {9, 4, 9, 4}}, m_banner);
    retry->setObjectName(QStringLiteral("tasksBannerRetry"));
    connect(retry, &QAbstractButton::clicked, this,
            [this] { detach(refreshStore(QPointer<ExternalTasksStore>(m_environment.store)), "TasksView.retry"); });
    bannerRow->addWidget(retry);
    stack->addWidget(m_banner);

    m_lanes = new QWidget(inner);
    m_lanes->setObjectName(QStringLiteral("tasksLanes"));
    m_lanesLayout = new QVBoxLayout(m_lanes);
    m_lanesLayout->setContentsMargins(0, 0, 0, 0);
    m_lanesLayout->setSpacing(0);
    stack->addWidget(m_lanes);
    stack->addStretch(1);
    // Loads more cards as the reader nears the end: within one page of the bottom, the budget
    // grows by initialCards and the lanes are rebuilt. With a maximum of 2000 and a page of 600
    // this begins at 1400. The m_truncated test stops it once each task in view has its card.
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        QScrollBar *bar = m_scroll->verticalScrollBar();
        if (m_truncated && value >= bar->maximum() - bar->pageStep()) {
            m_cardBudget += initialCards;
            render();
        }
    });

    // Both the view model and the store may be absent; render() then works with no messages or an
    // empty load. The catalogue needs no such test, since catalog() falls back to the shared one.
    if (m_environment.vm)
        connect(m_environment.vm, &ChatViewModel::messagesChanged, this, &TasksView::render);
    if (m_environment.store)
        connect(m_environment.store, &ExternalTasksStore::changed, this, &TasksView::render);
    connect(&catalog(), &IntegrationsCatalogStore::changed, this, &TasksView::render);
    // Has to come last: render() writes to the head, hero, chips, banner and lanes without testing
    // whether they exist.
    render();
}

IntegrationsCatalogStore &TasksView::catalog() const
{
    return m_environment.catalog ? *m_environment.catalog : IntegrationsCatalogStore::shared();
}

void TasksView::setFilter(TasksFilter filter)
{
    if (m_filter == filter)
        return;
    m_filter = filter;
    render();
}

// Choosing the current lane again only redraws; the analytics event is sent for a real change
// alone.
void TasksView::selectLane(TasksLaneFilter lane)
{
    if (m_lane == lane) {
        render();
        return;
    }
    m_lane = lane;
    Analytics::shared().capture(QStringLiteral("tasks_lane_selected"),
                                {{QStringLiteral("lane"), TasksLaneFilters::rawValue(lane)}});
    render();
}

// The fold is remembered per lane and outside the widgets, so it survives the rebuild that follows
// and opening one lane leaves the other as it was.
void TasksView::toggleUndated(TaskLane lane)
{
    if (m_expandedUndated.contains(lane))
        m_expandedUndated.remove(lane);
    else
        m_expandedUndated.insert(lane);
    render();
}

QWidget *TasksView::statistic(const QString &label) const
{
    return m_stats.value(label);
}

// Maps the filter to its position in Rules::filters(), which works because the constructor
// appended the chips in that order. A filter missing from the list gives index -1, and
// QList::value() then returns null instead of reading out of range.
QPushButton *TasksView::chip(TasksFilter filter) const
{
    return m_chips.value(int(Rules::filters().indexOf(filter)));
}

QPushButton *TasksView::laneSegment(TasksLaneFilter lane) const
{
    return m_laneSegments.value(int(TasksLaneFilters::allCases().indexOf(lane)));
}

// Redraws the whole screen from the current sources, and can be called at any time, since it takes
// no arguments and recomputes each figure. The figures come first, then the new lane sections are
// built while the old ones still exist, and only then are leftovers discarded.
void TasksView::render()
{
    // The render at the end of the fade shows whatever changed meanwhile.
    if (m_leavingFades > 0)
        return;
    const QList<ChatMessage> noMessages;
    const ExternalTasksLoad load = m_environment.store ? m_environment.store->load() : ExternalTasksLoad::empty();
    const QList<TaskItem> all
        = TaskList::tasks(m_environment.vm ? m_environment.vm->messages() : noMessages, load.tasks());
    // Taken once and passed to the hero, the counts, the groups and the cards, so that a task
    // can't be overdue in one figure and due today in another when the moment falls between them.
    const TaskTimeContext time = TaskList::timeContext();
    // Comes before any widget is changed: if a fade has started, the figures and lanes stay as
    // they are until the render at its end, and the card keeps its place meanwhile.
    if (fadeOutLeaving(all))
        return;
    qCInfo(Log::tasksView, "TasksView body: total=%lld external=%lld", qlonglong(all.size()),
           qlonglong(load.tasks().size()));

    m_head->setSubtitle(Rules::subtitle(all, time));
    const Rules::Hero hero = Rules::hero(all, time);
    m_heroFigure->setText(QString::number(hero.attention()));
    m_heroWords->setText(hero.attentionWords());
    const std::pair<QString, std::pair<int, bool>> stats[]
        = {{QStringLiteral("For you"), {hero.forYou, hero.forYouAccented()}},
           {QStringLiteral("Waiting"), {hero.waiting, false}},
           {QStringLiteral("Overdue"), {hero.overdue, hero.overdueAccented()}},
           {QStringLiteral("Today"), {hero.today, hero.todayAccented()}}};
    // The hero and these four figures are computed from all tasks, whatever lane or filter is
    // selected; only the chip counts further down follow the selected lane.
    for (const auto &[label, figure] : stats) {
        QLabel *value = m_statValues.value(label);
        value->setText(QString::number(figure.first));
        QPalette palette = value->palette();
        palette.setColor(QPalette::WindowText, figure.second ? AppColor::accentInk() : AppColor::fg());
        value->setPalette(palette);
        QWidget *panel = m_stats.value(label);
        panel->setProperty("accented", figure.second);
        // The selector names the object because QLabel is itself a QFrame: a plain "QFrame" rule
        // would also give the labels inside the panel the background and rounded corners.
        panel->setStyleSheet(
            QStringLiteral("QFrame#tasksStat { background: %1; border-radius: 10px; }")
                .arg(css(figure.second ? AppColor::faded(AppColor::accent(), 0.10) : AppColor::soft())));
    }

    for (TasksLaneFilter lane : TasksLaneFilters::allCases()) {
        QPushButton *segment = laneSegment(lane);
        const bool selected = lane == m_lane;
        segment->setChecked(selected);
        segment->setFont(AppFont::geist(12, selected ? QFont::DemiBold : QFont::Normal));
        segment->setStyleSheet(
            QStringLiteral("QPushButton { color: %1; background: %2; border: none; border-radius: 7px; "
                           "padding: 5px 12px; }")
                .arg(css(selected ? AppColor::fg() : AppColor::muted()),
                     selected ? QStringLiteral("white") : QStringLiteral("transparent")));
    }
    for (TasksFilter filter : Rules::filters()) {
        QPushButton *button = chip(filter);
        const bool selected = filter == m_filter;
        button->setChecked(selected);
        button->setText(Rules::chipTitle(filter) + QStringLiteral("  ")
                        + QString::number(Rules::count(filter, all, m_lane, time)));
        button->setFont(AppFont::geist(12, selected ? QFont::DemiBold : QFont::Normal));
        // The border is 1 px wide in both states and merely transparent when unselected, so
        // selecting a chip doesn't change its size through the border.
        button->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: %2; border: 1px solid %3; "
                                             "border-radius: 13px; padding: 6px 10px; }")
                                  .arg(css(AppColor::fg()), selected ? QStringLiteral("white") : css(AppColor::soft()),
                                       selected ? css(AppColor::accent()) : QStringLiteral("transparent")));
    }

    const std::optional<QString> bannerText
        = ExternalTasksCopy::banner(load, &ExternalTasksStore::providerName, integrationsHint);
    m_banner->setVisible(bannerText.has_value());
    m_bannerText->setText(bannerText.value_or(QString()));

    // The old sections are taken out of the layout but kept alive, because the cards and the
    // refresh button are still their children. taskCard() and laneSection() move those into the
    // new sections; destroying the old ones first would destroy them as well. takeAt() hands over
    // the layout item, hence the delete, which leaves the widget itself untouched.
    QList<QWidget *> oldSections;
    while (QLayoutItem *item = m_lanesLayout->takeAt(0)) {
        if (item->widget())
            oldSections.append(item->widget());
        delete item;
    }
    QHash<QString, QPointer<TaskCard>> next;
    // m_order counts the cards made in this render across all lanes, so the card budget is shared:
    // with a budget of 40 and 30 cards in the first lane, the second gets 10.
    m_order.clear();
    m_truncated = false;
    for (TaskLane lane : Rules::lanesInView(m_lane))
        m_lanesLayout->addWidget(laneSection(lane, all, time, next));
    // taskCard() takes each card it reuses out of m_cards, so what remains belongs to tasks that
    // are gone, filtered out, folded away or past the budget.
    for (const QPointer<TaskCard> &stale : std::as_const(m_cards))
        if (stale)
            discardLater(stale);
    m_cards = next;
    // Must follow the building of the lanes, since taskCard() compares against the set from the
    // previous render to recognise a task that has come back after a failed completion.
    m_completingBefore = m_environment.store ? m_environment.store->completing() : QSet<QString>();
    // Removal is deferred because render() may be running inside a click from one of these
    // sections, such as the fold toggle's; deleting at once would destroy the button in the middle
    // of its own signal.
    for (QWidget *section : oldSections)
        discardLater(section);
}

// Reads out what the labels show, so it relies on render() having put the refreshed figures there.
// A banner takes precedence over the figures. isHidden() asks whether the banner itself was
// hidden, where isVisible() would also be false whenever the screen around it is not showing.
void TasksView::sayRefreshed()
{
    if (!m_banner->isHidden()) {
        m_announcer->announce(m_bannerText->text());
        return;
    }
    m_announcer->announce(QStringLiteral("Tasks refreshed: %1 %2.").arg(m_heroFigure->text(), m_heroWords->text()));
}

// Builds one lane and records its cards in next and m_order. The lane title, and the refresh
// button in the "For you" lane, appear only when all lanes are shown; a single-lane view starts
// straight with its groups.
QWidget *TasksView::laneSection(TaskLane lane, const QList<TaskItem> &all, const TaskTimeContext &time,
                                QHash<QString, QPointer<TaskCard>> &next)
{
    auto *section = new QWidget(m_lanes);
    section->setObjectName(QStringLiteral("tasksLane_") + TaskLanes::rawValue(lane));
    auto *column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    if (m_lane == TasksLaneFilter::all) {
        auto *header = new QHBoxLayout;
        header->setContentsMargins(0, lane == TaskLane::forYou ? 14 : 34, 0, 0);
        header->addWidget(textLabel(Rules::laneTitle(lane), AppFont::geist(18, QFont::DemiBold), AppColor::fg(),
                                    QStringLiteral("tasksLaneTitle"), section));
        header->addStretch(1);
        if (lane == TaskLane::forYou) {
            if (!m_refresh) {
                m_refresh = new TasksRefreshButton(section);
                m_refresh->setAnimated(m_animate);
                connect(m_refresh, &TasksRefreshButton::pressed, this, [this] {
                    // The refresh may outlast the screen, so the callback holds a guarded pointer
                    // and tests it before speaking, instead of capturing the view directly.
                    const QPointer<TasksView> self(this);
                    detach(refreshStoreNow(QPointer<ExternalTasksStore>(m_environment.store),
                                           [self] {
                                               if (self)
                                                   self->sayRefreshed();
                                           }),
                           "TasksView.refreshNow");
                });
            }
            // The lanes are rebuilt around the button: it moves into the new one with the keyboard's focus.
            const bool focused = m_refresh->hasFocus();
            // The focus is read before this line because changing the parent can drop it.
            // setParent() also hides the widget, which is why show() follows, and focus is given
            // back only after that.
            m_refresh->setParent(section);
            m_refresh->setSpinning(m_environment.store && m_environment.store->refreshing());
            header->addWidget(m_refresh);
            m_refresh->show();
            if (focused)
                m_refresh->setFocus(Qt::OtherFocusReason);
            header->addSpacing(14);
        }
        column->addLayout(header);
    }
    const QList<Rules::Group> groups = Rules::groups(all, lane, m_filter, unfolded(lane), time);
    // Also reached when the lane has tasks but the current filter leaves none of them, so the
    // empty text is not proof that there are no tasks.
    if (groups.isEmpty()) {
        column->addWidget(laneEmpty(lane, section));
        return section;
    }
    for (const Rules::Group &group : groups) {
        // The test stands before a group or card is added, so m_truncated is set only if something
        // is left over. A list that fits the budget exactly is not marked, and scrolling to its
        // end causes no further render.
        if (m_order.size() >= m_cardBudget) {
            m_truncated = true;
            break;
        }
        auto *box = new QWidget(section);
        box->setObjectName(QStringLiteral("tasksGroup_") + TaskBuckets::rawValue(group.bucket));
        auto *groupColumn = new QVBoxLayout(box);
        groupColumn->setContentsMargins(0, 0, 0, 0);
        groupColumn->setSpacing(8);
        auto *header = new QHBoxLayout;
        header->setSpacing(8);
        header->addWidget(textLabel(Rules::groupTitle(group.bucket), AppFont::geist(12.5, QFont::DemiBold),
                                    AppColor::fg(), QStringLiteral("tasksGroupTitle"), box));
        header->addWidget(textLabel(QString::number(group.total), AppFont::geistMono(11), AppColor::muted(),
                                    QStringLiteral("tasksGroupCount"), box));
        auto *rule = new QFrame(box);
        rule->setFixedHeight(1);
        rule->setStyleSheet(QStringLiteral("background: %1;").arg(css(AppColor::hairline())));
        header->addWidget(rule, 1);
        if (!group.hint.isEmpty())
            header->addWidget(
                textLabel(group.hint, AppFont::geist(11), AppColor::muted(), QStringLiteral("tasksGroupHint"), box));
        groupColumn->addLayout(header);
        // The groups carry pointers to the items; taskCard() copies the item into the card's
        // inputs, so the card holds no pointer into them after this render.
        for (const TaskItem *item : group.first) {
            if (m_order.size() >= m_cardBudget) {
                m_truncated = true;
                break;
            }
            groupColumn->addWidget(taskCard(*item, time, next, box));
        }
        // The toggle is added even if the budget ran out in the loop above. With 7 hidden tasks it
        // reads "Show 7 more" while folded and "Collapse" while open; the later items, drawn below
        // it, count against the same budget.
        if (group.folds) {
            const bool open = unfolded(lane);
            auto *toggle = new PlainTextButton(open ? QStringLiteral("Collapse")
                                                    : QStringLiteral("Show %1 more").arg(group.hidden),
                                               {AppFont::geist(11.5),
                                                AppColor::muted(),
                                                std::nullopt,
                                                std::nullopt,
                                                {4, 0, 0, 0},
                                                std::nullopt,
                                                false,
                                                open ? QStringLiteral("chevron.down") : QStringLiteral("chevron.right"),
                                                9},
                                               box);
            toggle->setObjectName(QStringLiteral("tasksFoldToggle"));
            connect(toggle, &QAbstractButton::clicked, this, [this, lane] { toggleUndated(lane); });
            groupColumn->addWidget(toggle, 0, Qt::AlignLeft);
            for (const TaskItem *item : group.later) {
                if (m_order.size() >= m_cardBudget) {
                    m_truncated = true;
                    break;
                }
                groupColumn->addWidget(taskCard(*item, time, next, box));
            }
        }
        column->addWidget(box);
    }
    return section;
}

// "For you" gets a single line of text, which becomes a hint listing the tools that can supply
// tasks when none is connected. The other lane gets a card explaining, with one example each way,
// what counts as a task.
QWidget *TasksView::laneEmpty(TaskLane lane, QWidget *parent)
{
    if (lane == TaskLane::forYou) {
        QString text = QStringLiteral("Nothing on your plate here.");
        const ExternalTasksLoad load = m_environment.store ? m_environment.store->load() : ExternalTasksLoad::empty();
        if (load.isNotConnected()) {
            QStringList names;
            for (const IntegrationsCatalog::Entry &entry : catalog().entries())
                if (entry.servesTasks)
                    names.append(entry.displayName);
            text = ExternalTasksCopy::connectHint(names,
                                                  QStringLiteral("from Integrations in the sidebar's \u22EF menu"));
        }
        QLabel *label
            = textLabel(text, AppFont::geist(12.5), AppColor::muted(), QStringLiteral("tasksLaneEmptyText"), parent);
        label->setWordWrap(true);
        return label;
    }
    auto *card = new RoundedPanel(Qt::white, 14, AppColor::hairline(), parent);
    card->setObjectName(QStringLiteral("tasksEmptyState"));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(18, 18, 18, 18);
    column->setSpacing(12);
    column->addWidget(textLabel(QStringLiteral("Nothing on deck."), AppFont::geist(20, QFont::DemiBold), AppColor::fg(),
                                QStringLiteral("tasksEmptyTitle"), card));
    QLabel *about
        = textLabel(QStringLiteral("Tasks land here when you delegate something actionable \u2014 an ask with a "
                                   "clear deliverable (\u201Csend the deck by 2pm\u201D, \u201Cconfirm Friday "
                                   "3pm\u201D, \u201Capprove the PR\u201D). Greetings and FYIs don\u2019t."),
                    AppFont::geist(12.5), AppColor::muted(), QStringLiteral("tasksEmptyText"), card);
    about->setWordWrap(true);
    about->setMaximumWidth(520);
    column->addLayout(placedRow(about, Qt::AlignLeft));
    bulletRow(QStringLiteral("Counts as a task"), QStringLiteral("\u201CCorwen, send the Q2 deck by EOD\u201D"), true,
              card, column);
    bulletRow(QStringLiteral("Not a task"), QStringLiteral("\u201CHey Corwen, hope the trip went well\u201D"), false,
              card, column);
    return card;
}

// Returns the card for a task, reusing the one already on screen so that state kept in it, such as
// an armed check, survives the redraw. The callbacks are made anew each time and hold guarded
// pointers and copies, so they stay usable after the list they came from is gone and do nothing
// harmful when the view model is.
TaskCard *TasksView::taskCard(const TaskItem &item, const TaskTimeContext &time,
                              QHash<QString, QPointer<TaskCard>> &next, QWidget *parent)
{
    TaskCard::Inputs inputs;
    inputs.item = item;
    inputs.time = time;
    const QPointer<ChatViewModel> vm(m_environment.vm);
    const QPointer<ExternalTasksStore> store(m_environment.store);
    if (item.external) {
        const ExternalTask task = *item.external;
        inputs.providerName = ExternalTasksStore::providerName(task.provider);
        for (const IntegrationsCatalog::Entry &entry : catalog().entries())
            if (entry.id == task.provider) {
                inputs.providerBrandHex = entry.brandColorHex;
                break;
            }
        if (store) {
            inputs.justDone = store->justCompleted().contains(task.id());
            const std::optional<ExternalTasksStore::CompletionError> &error = store->completionError();
            // The store holds one completion error at a time, so the id decides which card shows
            // it; other cards get no message.
            if (error && error->taskId == task.id()) {
                inputs.errorMessage = error->message;
                const std::optional<QString> action = ExternalTaskCompletion::connectionAction(error->outcome);
                // Needs both an outcome that mending the connection can cure and a way to open the
                // integrations. Without either, the card shows the message and keeps its ordinary
                // check, so the user is not left with a control that leads nowhere.
                if (action && m_environment.openIntegrations) {
                    // Once the user has gone to mend it, the task's own check is offered again.
                    inputs.connectionFix = TaskCard::ConnectionFix{
                        *action, [store, open = m_environment.openIntegrations, provider = task.provider] {
                            open(provider);
                            if (store)
                                store->clearCompletionError();
                        }};
                }
            }
        }
        inputs.onMarkComplete = [store, task] { detach(completeExternal(store, task), "TasksView.completeExternal"); };
        inputs.onAskOndi = [vm, task] {
            if (vm)
                vm->askOndiAbout(task);
        };
    } else {
        const QString id = item.id;
        // The state at the time of this render, captured by both callbacks below. Personal tasks
        // have only a toggle, so the flag gives it a direction: marking complete does nothing on a
        // task drawn as done, and reopening does nothing on one drawn as open.
        const bool done = item.isDone();
        // A personal task keeps its completion in its own payload, not in task fields.
        inputs.onMarkComplete = [vm, id, done] {
            if (!vm)
                return;
            if (isPersonalTask(*vm, id)) {
                if (!done)
                    vm->proposals().togglePersonalTaskComplete(id);
            } else {
                vm->proposals().markTaskComplete(id);
            }
        };
        inputs.onReopen = [vm, id, done] {
            if (!vm)
                return;
            if (isPersonalTask(*vm, id)) {
                if (done)
                    vm->proposals().togglePersonalTaskComplete(id);
            } else {
                vm->proposals().reopenTask(id);
            }
        };
        const QString threadId = item.threadId;
        inputs.onOpenThread = [vm, threadId] {
            if (vm)
                vm->selectThread(threadId);
        };
    }
    TaskCard *card = nullptr;
    // take() both finds the card and removes it from the old map, which marks it as kept for the
    // clean-up in render(). An unknown id gives a null pointer and leads to a new card.
    if (QPointer<TaskCard> existing = m_cards.take(item.id)) {
        card = existing;
        // Back before its fade ended: whole again.
        if (card->property("leaving").toBool()) {
            card->setProperty("leaving", false);
            setOpacityLevel(card, 1);
        }
        // Moves the card out of its old section before that is discarded. setParent() hides a
        // widget, so the show() below is needed for the card to reappear.
        card->setParent(parent);
        card->setInputs(std::move(inputs));
        card->show();
    } else {
        // A task that was being completed and is back with its failure.
        const bool returning = m_completingBefore.contains(item.id) && inputs.errorMessage.has_value();
        card = new TaskCard(std::move(inputs), parent);
        card->setAnimated(m_animate);
        // Called for each new card, but the last argument lets only a returning one animate;
        // otherwise each scroll that adds cards or each change of filter would fade them in.
        fadeIn(card, returnMs, Transitions::easeOut(), m_animate && returning);
    }
    next.insert(item.id, card);
    m_order.append(card);
    return card;
}

// Starts a fade for each visible card that was shown as just done and whose task is no longer in
// the list. Returns true if at least one fade began, and render() must then stop. It declines when
// motion is off or the screen isn't visible, so the change lands at once.
bool TasksView::fadeOutLeaving(const QList<TaskItem> &all)
{
    if (!m_animate || !isVisible())
        return false;
    // Only a completion shown with its done beat leaves with a fade; other changes land at once.
    QList<TaskCard *> leaving;
    for (const QPointer<TaskCard> &card : std::as_const(m_cards)) {
        // The "leaving" mark prevents a loop: the render at the end of the fade finds the same
        // card still in m_cards, skips it here, goes on to rebuild and discards it.
        if (card && card->isVisible() && card->inputs().justDone && !card->property("leaving").toBool())
            leaving.append(card);
    }
    if (leaving.isEmpty())
        return false;
    QSet<QString> present;
    for (const TaskItem &item : all)
        present.insert(item.id);
    // A task that is still listed keeps its card, even if it is marked as just done; only real
    // departures fade.
    leaving.removeIf([&present](TaskCard *card) { return present.contains(card->inputs().item.id); });
    for (TaskCard *card : leaving) {
        ++m_leavingFades;
        const QPointer<TaskCard> target(card);
        // The view's child: a view that goes away takes the fade with it.
        auto *fade = new MotionValue(
            1, leaveMs, Transitions::easeIn(),
            [target](qreal level) {
                if (target)
                    setOpacityLevel(target, level);
            },
            this);
        fade->setObjectName(QStringLiteral("taskLeaving"));
        card->setProperty("leaving", true);
        fade->moveTo(0, true, [this, fade] {
            fade->deleteLater();
            // Fades are counted because several can overlap. With two cards leaving, the first to
            // end lowers the count from 2 to 1 and does nothing more; the second brings it to 0
            // and runs the one render that catches up with the changes held back.
            if (--m_leavingFades == 0)
                render();
        });
    }
    return !leaving.isEmpty();
}

// In the order shown on screen, from the last completed render. The guarded pointers skip cards
// destroyed since then.
QList<TaskCard *> TasksView::cards() const
{
    QList<TaskCard *> result;
    for (const QPointer<TaskCard> &card : m_order)
        if (card)
            result.append(card);
    return result;
}

// Null for an unknown id, and equally for a task that is filtered out, folded away or beyond the
// card budget, since those have no card.
TaskCard *TasksView::card(const QString &taskId) const
{
    return m_cards.value(taskId);
}

void TasksView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A spontaneous show comes from the window system, as when a minimised window is restored.
    // Only a show made by the application, such as switching to this screen, asks the store to
    // refresh.
    if (!event->spontaneous())
        detach(refreshStore(QPointer<ExternalTasksStore>(m_environment.store)), "TasksView.appear");
}

} // namespace quillstead
