/*
 * Shows the reminders screen: hero, filter chips, an attention strip, the filtered list, a
 * composer and an error line. The constructor builds the fixed frame; render() then fills it from
 * the store and runs again on the store's changed signal and on a filter change, reusing rows
 * whose reminder is unchanged. Row actions start detached store tasks, and the view redraws when
 * the store signals. The composer has its own renderComposer(), so list updates leave a
 * half-written form alone. Showing the view runs ensureAccess and a refresh; hiding it cancels a
 * refresh that has not begun.
 */
#include "app/Main/Reminders/RemindersView.h"

#include "app/Main/Design/AccentPillButton.h"
#include "app/Main/Design/RowPlacement.h"
#include "app/Main/Design/ScreenMotion.h"
#include "app/Main/Design/ScreenSectionHead.h"
#include "app/Main/Design/TintedPill.h"
#include "app/Main/Reminders/NewReminderForm.h"
#include "app/Main/Reminders/ReminderRow.h"
#include "app/Services/Reminders/RemindersStore.h"
#include "core/Services/Async/Async.h"
#include "core/Services/Async/Clock.h"
#include "core/Services/Diagnostics/Logger.h"
#include "ui/Announcer.h"
#include "ui/DesignTokens.h"
#include "ui/RoundedPanel.h"
#include "ui/SymbolGlyphs.h"
#include "ui/TabAccessible.h"
#include "ui/TextLabel.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QShowEvent>
#include <QTimeZone>
#include <QVBoxLayout>

namespace quillstead {

namespace {

namespace Rules = ReminderViewRules;
using TintedPill::css;

// A free coroutine with copies of all it needs, so it can go on after the view is gone. It hands
// nothing back: refreshed reminders reach the view by the store's changed signal.
QCoro::Task<void> appearTask(std::function<void()> ensureAccess, QPointer<RemindersStore> store,
                             CancellationToken token)
{
    if (ensureAccess)
        ensureAccess();
    // Tested after ensureAccess, during which the view may have been hidden or the store deleted.
    if (token.isCancelled() || !store)
        co_return;
    co_await store->refresh();
}

// Empties a layout without deleting the widgets it held (the caller decides which survive).
void takeAll(QVBoxLayout *layout)
{
    while (QLayoutItem *item = layout->takeAt(0)) {
        // Goes one level down, which is as deep as render() nests: the day sections of the
        // upcoming list hold their rows directly. The widgets stay children of their parent
        // widget, so render() can add a kept row again.
        if (QLayout *inner = item->layout()) {
            while (QLayoutItem *child = inner->takeAt(0))
                delete child;
        }
        delete item;
    }
}

// The dashed "New reminder" button.
class DashedButton final : public QPushButton
{
public:
    using QPushButton::QPushButton;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF shape = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QPainterPath path;
        path.addRoundedRect(shape, 10, 10);
        painter.fillPath(path, AppColor::soft());
        // Dash lengths count in pen widths, so with a 1 px pen 4 and 3 are pixels. Flat caps keep
        // them exact; other caps would lengthen each dash into the gap.
        QPen pen(AppColor::hairlineStrong(), 1, Qt::CustomDashLine, Qt::FlatCap, Qt::MiterJoin);
        pen.setDashPattern({4, 3});
        painter.setPen(pen);
        painter.drawPath(path);
        // The plus from the symbol font (the text font has no such glyph), the words after it, centred as one.
        const QFont font = AppFont::geist(12, QFont::DemiBold);
        constexpr qreal plusSize = 11;
        constexpr qreal gap = 6;
        const qreal words = QFontMetricsF(font).horizontalAdvance(text());
        // Plus, gap and words are centred as one block: a 200 px button with words of 80 px gives
        // (200 - 11 - 6 - 80) / 2 = 51.5, so the plus starts at 51.5 and the words at 68.5.
        const qreal left = (width() - plusSize - gap - words) / 2;
        SymbolGlyphs::draw(painter, QRectF(left, 0, plusSize, height()), u"plus", plusSize, AppColor::fg());
        painter.setPen(AppColor::fg());
        painter.setFont(font);
        painter.drawText(QRectF(left + plusSize + gap, 0, words + 1, height()), Qt::AlignLeft | Qt::AlignVCenter,
                         text());
    }
    QSize sizeHint() const override { return {200, fontMetrics().height() + 20}; }
};

} // namespace

// Everything render() writes to has to exist before it is called at the end. The motion setting is
// read once here and passed on to each new row.
RemindersView::RemindersView(Environment environment, QWidget *parent)
    : QWidget(parent)
    , m_environment(std::move(environment))
    , m_animate(ScreenMotion::plays())
{
    setObjectName(QStringLiteral("remindersView"));
    m_announcer = new Announcer(this); // parent: this
    const ListScreenFrame frame = makeListScreenFrame(
        this, QStringLiteral("bell.fill"), 14, QStringLiteral("Reminders"), m_environment.headTrailing, 32, 24, 18);
    m_head = frame.head;
    QWidget *inner = frame.column;
    QVBoxLayout *stack = frame.stack;

    stack->addWidget(makeHero());
    stack->addWidget(makeChips());

    m_strip = new RoundedPanel(AppColor::faded(AppColor::badgeWaitBg(), 0.6), 12,
                               AppColor::faded(AppColor::badgeWaitFg(), 0.25), inner);
    m_strip->setObjectName(QStringLiteral("needsAttentionStrip"));
    auto *stripColumn = new QVBoxLayout(m_strip);
    stripColumn->setContentsMargins(14, 14, 14, 14);
    stripColumn->setSpacing(8);
    auto *stripHeader = new QHBoxLayout;
    stripHeader->setSpacing(8);
    stripHeader->addWidget(textLabel(SymbolGlyphs::text(u"exclamationmark.triangle.fill"), SymbolGlyphs::font(11),
                                     AppColor::badgeWaitFg(), {}, m_strip));
    stripHeader->addWidget(textLabel(QStringLiteral("Needs attention"), AppFont::geist(11, QFont::DemiBold),
                                     AppColor::badgeWaitFg(), QStringLiteral("needsAttentionTitle"), m_strip));
    stripHeader->addWidget(textLabel(QStringLiteral("\u00B7"), font(), AppColor::muted2(), {}, m_strip));
    m_stripCount
        = textLabel({}, AppFont::geistMono(10), AppColor::muted(), QStringLiteral("needsAttentionCount"), m_strip);
    stripHeader->addWidget(m_stripCount);
    stripHeader->addStretch(1);
    stripColumn->addLayout(stripHeader);
    m_stripRows = new QVBoxLayout;
    m_stripRows->setSpacing(8);
    stripColumn->addLayout(m_stripRows);
    stack->addWidget(m_strip);

    m_content = new QWidget(inner);
    m_content->setObjectName(QStringLiteral("remindersList"));
    m_contentLayout = new QVBoxLayout(m_content);
    m_contentLayout->setContentsMargins(0, 0, 0, 0);
    m_contentLayout->setSpacing(12);
    stack->addWidget(m_content);

    m_composer = new QWidget(inner);
    m_composer->setObjectName(QStringLiteral("remindersComposer"));
    m_composerLayout = new QVBoxLayout(m_composer);
    m_composerLayout->setContentsMargins(0, 0, 0, 0);
    stack->addWidget(m_composer);

    m_error = textLabel({}, AppFont::geist(11), AppColor::badgeWaitFg(), QStringLiteral("remindersError"), inner);
    m_error->setWordWrap(true);
    m_error->setContentsMargins(0, 4, 0, 0);
    stack->addWidget(m_error);
    stack->addStretch(1);

    // Without a store the screen still works as an empty list; render() tests the pointer at each
    // use.
    if (m_environment.store)
        connect(m_environment.store, &RemindersStore::changed, this, &RemindersView::render);
    // A pass with the composer closed makes the "New reminder" button, which the composing branch
    // of renderComposer() uses without a test.
    renderComposer();
    render();
}

RemindersView::~RemindersView()
{
    if (m_appearance)
        m_appearance->cancel();
}

QWidget *RemindersView::makeHero()
{
    auto *hero = new RoundedPanel(Qt::white, 16, AppColor::hairline(), this);
    hero->setObjectName(QStringLiteral("remindersHero"));
    auto *column = new QVBoxLayout(hero);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(10);
    auto *eyebrow = new QHBoxLayout;
    eyebrow->setSpacing(8);
    auto *dot = new RoundedPanel(AppColor::accent(), 3, std::nullopt, hero);
    dot->setFixedSize(6, 6);
    eyebrow->addWidget(dot);
    m_eyebrow = textLabel({}, AppFont::geistMono(11), AppColor::muted(), QStringLiteral("remindersEyebrow"), hero);
    eyebrow->addWidget(m_eyebrow);
    eyebrow->addStretch(1);
    column->addLayout(eyebrow);
    auto *title = new QHBoxLayout;
    title->setSpacing(8);
    title->addWidget(textLabel(QStringLiteral("Don't forget"), AppFont::geist(28, QFont::DemiBold), AppColor::fg(),
                               QStringLiteral("remindersHeroTitle"), hero),
                     0, Qt::AlignBaseline);
    QFont serif = AppFont::serif(28);
    serif.setItalic(true);
    title->addWidget(textLabel(QStringLiteral("a thing."), serif, AppColor::accentInk(), {}, hero), 0,
                     Qt::AlignBaseline);
    title->addStretch(1);
    column->addLayout(title);
    QLabel *description
        = textLabel(QStringLiteral("Every \"remind me\" you say lands here. Mark complete, snooze, or push "
                                   "them to your tasks or calendar. Add a new one any time."),
                    AppFont::geist(13), AppColor::muted(), QStringLiteral("remindersHeroText"), hero);
    description->setWordWrap(true);
    description->setMaximumWidth(560);
    column->addLayout(placedRow(description, Qt::AlignLeft));
    auto *actions = new QHBoxLayout;
    actions->addStretch(1);
    m_heroAdd = new AccentPillButton(QStringLiteral("Add reminder"), AppFont::geist(12, QFont::DemiBold),
                                     {12, 7, 12, 7}, hero);
    m_heroAdd->setObjectName(QStringLiteral("remindersHeroAdd"));
    m_heroAdd->setLeadingSymbol(QStringLiteral("plus"), 11);
    connect(m_heroAdd, &QAbstractButton::clicked, this, [this] { setComposing(true); });
    actions->addWidget(m_heroAdd);
    column->addLayout(actions);
    return hero;
}

// Makes one chip per filter in the order of Rules::filters(), which chip() relies on to find them
// by index. They start without text; render() fills in label, count and colours.
QWidget *RemindersView::makeChips()
{
    auto *strip = new QWidget(this);
    strip->setObjectName(QStringLiteral("remindersFilters"));
    auto *row = new QHBoxLayout(strip);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    for (RemindersFilter filter : Rules::filters()) {
        auto *chip = new TabButton(QString(), strip);
        chip->setObjectName(QStringLiteral("remindersChip_") + Rules::rawValue(filter));
        chip->setFont(AppFont::geist(11, QFont::DemiBold));
        chip->setCursor(Qt::PointingHandCursor);
        connect(chip, &QPushButton::clicked, this, [this, filter] { setFilter(filter); });
        row->addWidget(chip);
        m_chips.append(chip);
    }
    row->addStretch(1);
    return strip;
}

QPushButton *RemindersView::chip(RemindersFilter filter) const
{
    return m_chips.value(int(Rules::filters().indexOf(filter)));
}

void RemindersView::setFilter(RemindersFilter filter)
{
    if (m_filter == filter)
        return;
    m_filter = filter;
    render();
}

// The early return matters for opening: both add buttons end here, and renderComposer() makes a
// new form at each pass with the composer open, so a second press would put another form beside
// the first.
void RemindersView::setComposing(bool composing)
{
    if (m_composing == composing)
        return;
    m_composing = composing;
    renderComposer();
}

// Finds or makes the row for one reminder. take() removes a reused row from kept, so what remains
// there after a pass is stale, and the row returned is entered in next. A reminder that no longer
// compares equal, say after a snooze changed it, gets a new row with its detail closed.
ReminderRow *RemindersView::rowFor(const Reminders::Reminder &reminder, QHash<QString, QPointer<ReminderRow>> &kept,
                                   QHash<QString, QPointer<ReminderRow>> &next, QWidget *parent)
{
    // A row whose reminder did not change keeps its own state (an open detail, a completion in its window).
    if (QPointer<ReminderRow> existing = kept.take(reminder.id); existing && existing->reminder() == reminder) {
        next.insert(reminder.id, existing);
        return existing;
    } else if (existing) {
        discardLater(existing);
    }
    const QString id = reminder.id;
    // The callbacks hold the store weakly and the id by value. They capture neither the view nor
    // the reminder reference, which points into a list that need not outlive one render().
    const QPointer<RemindersStore> store(m_environment.store);
    ReminderRow::Callbacks callbacks;
    callbacks.onComplete = [store, id] {
        if (store)
            detach(store->markComplete(id), "RemindersView.markComplete");
    };
    callbacks.onSnooze = [store, id](qint64 seconds) {
        if (store)
            detach(store->snooze(id, seconds), "RemindersView.snooze");
    };
    callbacks.onEditTime = [store, id](QDateTime date) {
        if (store)
            detach(store->editTime(id, date), "RemindersView.editTime");
    };
    callbacks.onEditChannel = [store, id](QString channel) {
        if (store)
            detach(store->editChannel(id, channel), "RemindersView.editChannel");
    };
    callbacks.onDelete = [store, id] {
        if (store)
            detach(store->deleteReminder(id), "RemindersView.delete");
    };
    auto *row = new ReminderRow(reminder, std::move(callbacks), parent, m_animate);
    next.insert(id, row);
    return row;
}

// Rebuilds chips, strip and list from the store's present state. One now and one zone serve the
// whole pass, so the chip counts and the list are worked out for the same moment.
void RemindersView::render()
{
    const QList<Reminders::Reminder> reminders
        = m_environment.store ? m_environment.store->reminders() : QList<Reminders::Reminder>();
    const QDateTime now = Clock::shared().now();
    const QTimeZone zone = QTimeZone::systemTimeZone();
    const int today = m_environment.store ? m_environment.store->todayCount() : 0;
    const int active = Rules::activeCount(reminders);
    const QList<Reminders::Reminder> attention
        = m_environment.store ? m_environment.store->needsAttention() : QList<Reminders::Reminder>();
    qCInfo(Log::remindersView, "RemindersView body: total=%lld today=%d filter=%s", qlonglong(reminders.size()), today,
           qPrintable(Rules::rawValue(m_filter)));

    m_head->setSubtitle(Rules::headSubtitle(today, active));
    m_eyebrow->setText(QStringLiteral("Reminders \u00B7 ") + Rules::headSubtitle(today, active));
    for (RemindersFilter filter : Rules::filters()) {
        QPushButton *button = chip(filter);
        const bool selected = filter == m_filter;
        button->setChecked(selected);
        const int count = int(Rules::list(filter, reminders, now, zone).size());
        button->setText(Rules::chipLabel(filter) + QStringLiteral("  ") + QString::number(count));
        button->setAccessibleName(Rules::chipLabel(filter));
        button->setStyleSheet(
            QStringLiteral("QPushButton { color: %1; background: %2; border: none; border-radius: 11px; "
                           "padding: 5px 10px; }")
                .arg(css(selected ? AppColor::accentInk() : AppColor::fg()),
                     css(selected ? AppColor::faded(AppColor::accent(), 0.15) : AppColor::softer())));
    }

    QHash<QString, QPointer<ReminderRow>> nextStrip;
    takeAll(m_stripRows);
    // Under the done filter the strip stays away even with reminders that need attention. Its rows
    // then all remain in m_stripRowsById and are discarded below.
    const bool showStrip = !attention.isEmpty() && m_filter != RemindersFilter::done;
    m_strip->setVisible(showStrip);
    if (showStrip) {
        m_stripCount->setText(QStringLiteral("%1 overdue").arg(attention.size()));
        for (const Reminders::Reminder &reminder : attention)
            m_stripRows->addWidget(rowFor(reminder, m_stripRowsById, nextStrip, m_strip));
    }
    // Whatever rowFor() did not take is no longer wanted. With rows A and B before and reminders B
    // and C now, an unchanged B is taken, C is made and A is left here to be discarded; a
    // completion still waiting in A is dropped with it.
    for (const QPointer<ReminderRow> &stale : std::as_const(m_stripRowsById))
        if (stale)
            discardLater(stale);
    m_stripRowsById = nextStrip;

    QHash<QString, QPointer<ReminderRow>> nextList;
    // Labels and placeholders are made afresh; rows survive through nextList.
    const QObjectList children = m_content->children();
    // The list of children is a copy, so discarding cannot disturb the loop. isWidgetType() passes
    // over m_contentLayout, which is a child of m_content too, and makes the static_cast valid.
    for (QObject *child : children)
        if (child->isWidgetType() && !qobject_cast<ReminderRow *>(child))
            discardLater(static_cast<QWidget *>(child));
    takeAll(m_contentLayout);
    const QList<Reminders::Reminder> shown = Rules::shown(m_filter, reminders, attention, now, zone);
    // Placeholders stand in while there is nothing to show yet; a refresh with reminders already
    // present keeps showing them.
    if (m_environment.store && m_environment.store->isLoading() && reminders.isEmpty()) {
        for (int i = 0; i < 3; ++i) {
            auto *block = new RoundedPanel(AppColor::softer(), 12, std::nullopt, m_content);
            block->setObjectName(QStringLiteral("remindersLoadingBlock"));
            block->setFixedHeight(72);
            m_contentLayout->addWidget(block);
        }
    } else if (shown.isEmpty()) {
        auto *empty = new RoundedPanel(AppColor::faded(AppColor::soft(), 0.6), 12, std::nullopt, m_content);
        empty->setObjectName(QStringLiteral("remindersEmpty"));
        empty->setMinimumHeight(160);
        auto *emptyColumn = new QVBoxLayout(empty);
        emptyColumn->setSpacing(6);
        emptyColumn->addStretch(1);
        emptyColumn->addWidget(
            textLabel(SymbolGlyphs::text(u"bell.slash"), SymbolGlyphs::font(22), AppColor::muted2(), {}, empty), 0,
            Qt::AlignHCenter);
        emptyColumn->addWidget(textLabel(Rules::emptyText(m_filter), AppFont::geist(13), AppColor::muted(),
                                         QStringLiteral("remindersEmptyText"), empty),
                               0, Qt::AlignHCenter);
        emptyColumn->addStretch(1);
        m_contentLayout->addWidget(empty);
    } else if (m_filter == RemindersFilter::upcoming) {
        // Wider gaps separate the days, against 8 px within one. The layout is reused between
        // passes, so the plain list sets its own 12 again.
        m_contentLayout->setSpacing(18);
        for (const auto &[label, group] : Rules::groupByDay(shown, now, QLocale(), zone)) {
            auto *section = new QVBoxLayout;
            section->setSpacing(8);
            QLabel *heading = textLabel(label, AppFont::geistMono(10), AppColor::muted2(),
                                        QStringLiteral("remindersDayLabel"), m_content);
            section->addWidget(heading);
            for (const Reminders::Reminder &reminder : group)
                section->addWidget(rowFor(reminder, m_listRows, nextList, m_content));
            m_contentLayout->addLayout(section);
        }
    } else {
        m_contentLayout->setSpacing(12);
        for (const Reminders::Reminder &reminder : shown)
            m_contentLayout->addWidget(rowFor(reminder, m_listRows, nextList, m_content));
    }
    for (const QPointer<ReminderRow> &stale : std::as_const(m_listRows))
        if (stale)
            discardLater(stale);
    m_listRows = nextList;

    const std::optional<QString> error = m_environment.store ? m_environment.store->lastError() : std::nullopt;
    m_error->setText(error.value_or(QString()));
    m_error->setVisible(error.has_value());
}

// Swaps between the "New reminder" button, made once and then shown or hidden, and a form made new
// for each opening, so nothing typed into an earlier form comes back.
void RemindersView::renderComposer()
{
    if (!m_composing) {
        // The form goes with the focus in it: the focus goes back to the button that opens it.
        const bool formHadFocus = m_form && m_form->isAncestorOf(QApplication::focusWidget());
        // Deletion is put off because this can run from inside the cancel callback that the form
        // was given. m_form is cleared at once, so form() reports the closing without delay.
        if (m_form)
            m_form->deleteLater();
        m_form = nullptr;
        if (!m_newReminder) {
            m_newReminder = new DashedButton(QStringLiteral("New reminder"), m_composer);
            m_newReminder->setObjectName(QStringLiteral("newReminderButton"));
            m_newReminder->setCursor(Qt::PointingHandCursor);
            connect(m_newReminder, &QPushButton::clicked, this, [this] { setComposing(true); });
            m_composerLayout->addWidget(m_newReminder);
        }
        m_newReminder->show();
        if (formHadFocus)
            m_newReminder->setFocus(Qt::OtherFocusReason);
        return;
    }
    m_newReminder->hide();
    const QPointer<RemindersView> self(this);
    const QPointer<RemindersStore> store(m_environment.store);
    // A plain lambda, not itself a coroutine: it passes its captures on as arguments, which
    // createReminder() keeps in its own frame. A coroutine lambda would read them from the lambda
    // object after a wait, when that may be gone.
    auto create = [self, store](QString title, QDateTime fireDate, std::optional<QString> cron,
                                QString channel) -> QCoro::Task<bool> {
        return createReminder(self, store, std::move(title), std::move(fireDate), std::move(cron), std::move(channel));
    };
    m_form = new NewReminderForm([this] { setComposing(false); }, create, m_composer);
    m_composerLayout->addWidget(m_form);
    // The form opens under the list, out of sight of the button that asked for it: the focus goes to its
    // first field, and the form is said.
    m_form->show();
    m_form->titleField()->setFocus(Qt::OtherFocusReason);
    m_announcer->announce(QStringLiteral("New reminder"));
}

// With a cron expression the reminder repeats and fireDate is not used: a cron of 0 9 * * 1 goes
// to createRecurring() with title and channel. Without one, fireDate goes to createOneOff(). The
// caller gets the result either way.
QCoro::Task<bool> RemindersView::createReminder(QPointer<RemindersView> view, QPointer<RemindersStore> store,
                                                QString title, QDateTime fireDate, std::optional<QString> cron,
                                                QString channel)
{
    if (!store)
        co_return false;
    bool created = false;
    if (cron)
        created = co_await store->createRecurring(title, *cron, channel);
    else
        created = co_await store->createOneOff(title, fireDate, channel);
    // A failed create leaves the form open. A view that has gone meanwhile is passed over, and the
    // caller still gets the result.
    if (created && view)
        view->setComposing(false);
    co_return created;
}

NewReminderForm *RemindersView::form() const
{
    return m_form.data();
}

QList<ReminderRow *> RemindersView::listRows() const
{
    QList<ReminderRow *> rows;
    // A discarded row can still be a child until its deletion, so a row counts just when the map
    // holds that very pointer for its id.
    for (ReminderRow *row : m_content->findChildren<ReminderRow *>(Qt::FindDirectChildrenOnly))
        if (m_listRows.contains(row->reminder().id) && m_listRows.value(row->reminder().id) == row)
            rows.append(row);
    // Children come in order of creation, not of display: a kept row A and a newer B placed above
    // it are found as A, B and sorted to B, A. The y values mean something once the layout has
    // run.
    std::sort(rows.begin(), rows.end(), [](ReminderRow *a, ReminderRow *b) { return a->y() < b->y(); });
    return rows;
}

// The layout's own order is the display order, so no sort is needed, and render() has already
// taken discarded rows out of it.
QList<ReminderRow *> RemindersView::stripRows() const
{
    QList<ReminderRow *> rows;
    for (int i = 0; i < m_stripRows->count(); ++i)
        if (auto *row = qobject_cast<ReminderRow *>(m_stripRows->itemAt(i)->widget()))
            rows.append(row);
    return rows;
}

void RemindersView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Spontaneous events come from the window system, for example on restoring a minimised window;
    // those start no new refresh.
    if (event->spontaneous())
        return;
    // A cancelled source stays cancelled, so each showing gets a new one, and a task left from an
    // earlier showing is stopped first.
    if (m_appearance)
        m_appearance->cancel();
    m_appearance = std::make_unique<CancellationSource>();
    detach(appearTask(m_environment.ensureAccess, QPointer<RemindersStore>(m_environment.store), m_appearance->token()),
           "RemindersView.appear");
}

void RemindersView::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // Minimising leaves the task alone, matching showEvent(), which would not start it again.
    if (!event->spontaneous() && m_appearance)
        m_appearance->cancel();
}

} // namespace quillstead
