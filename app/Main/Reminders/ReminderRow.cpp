/*
 * Builds one reminder's card once from its own copy of the data, then changes just its look. The
 * constructor lays out the main row and the hidden detail panel, creates the two motions and ends
 * in restyle(), which brings glyphs, tooltips, colours and the snooze button in line with the
 * flags and runs again after each toggle. Snooze, channel, delete and a saved time go to the
 * callbacks at once. Completion is slower: a detached coroutine holds the row weakly and shares a
 * cancellation token with it. paintEvent() draws the card and the circle.
 */
#include "app/Main/Reminders/ReminderRow.h"

#include "app/Main/Design/GlyphButton.h"
#include "app/Main/Design/ScreenMotion.h"
#include "app/Main/Design/TintedPill.h"
#include "core/Actions/Reminders/ReminderViewRules.h"
#include "core/Services/Async/Async.h"
#include "core/Services/Async/Clock.h"
#include "core/Services/Coding/DateTexts.h"
#include "ui/DesignTokens.h"
#include "ui/OpacityFade.h"
#include "ui/RoleAccessible.h"
#include "ui/SymbolGlyphs.h"
#include "ui/TextLabel.h"

#include <QDateTimeEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTimeZone>
#include <QVBoxLayout>

namespace quillstead {

namespace {

using namespace TintedPill;
namespace Rules = ReminderViewRules;

QDateTime nowMoment()
{
    return Clock::shared().now();
}

// Blends each channel on its own, alpha included: level 0 gives from, 1 gives to, and an alpha
// going from 0 to 1 stands at 0.25 for level 0.25. Levels are expected within 0 to 1, since
// nothing here clamps them.
QColor mix(const QColor &from, const QColor &to, qreal level)
{
    const auto channel = [level](qreal a, qreal b) { return a + (b - a) * level; };
    return QColor::fromRgbF(float(channel(from.redF(), to.redF())), float(channel(from.greenF(), to.greenF())),
                            float(channel(from.blueF(), to.blueF())), float(channel(from.alphaF(), to.alphaF())));
}

// The undo window: a second click or the row's end cancels the token before it runs out.
QCoro::Task<void> waitThenComplete(QPointer<ReminderRow> row, CancellationToken token,
                                   std::function<void(ReminderRow *)> done)
{
    const bool elapsed = co_await Clock::shared().sleep(ReminderRow::undoWindow, token);
    // The window can end without a completion in three ways: the sleep reports that it did not run
    // out, the token was cancelled just as it did, or the row is gone. The row is tested after the
    // wait because it can be deleted during it.
    if (!elapsed || token.isCancelled() || !row)
        co_return;
    done(row.data());
}

QLabel *recipeSegment(const QString &key, const QString &value, const QString &name, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::RichText);
    // Both parts are escaped because the label reads its text as HTML: a value such as a<b could
    // otherwise lose characters. The one arg() call with three values fills every place in a
    // single pass, so a %1 inside a value stays as text.
    label->setText(QStringLiteral("<span style=\"font-weight:600;color:%1\">%2</span>&nbsp;&nbsp;%3")
                       .arg(css(AppColor::muted()), key.toHtmlEscaped(), value.toHtmlEscaped()));
    label->setAccessibleName(key + QLatin1Char(' ') + value);
    label->setFont(AppFont::geist(11));
    restylePill(label, AppColor::fg(), AppColor::softer(), 8, 4);
    return label;
}

} // namespace

// The order matters: makeMainRow() and buildDetail() create the widgets that the motions'
// callbacks write to, and restyle() at the end drives m_completedLook, so it has to come after
// that motion exists. The row is not visible yet at this point, so restyle() sets the look without
// playing it.
ReminderRow::ReminderRow(Reminder reminder, Callbacks callbacks, QWidget *parent, bool animate)
    : QFrame(parent)
    , m_reminder(std::move(reminder))
    , m_callbacks(std::move(callbacks))
    , m_animate(animate)
{
    setObjectName(QStringLiteral("reminderRow"));
    setAttribute(Qt::WA_StyledBackground, false);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(makeMainRow());
    buildDetail();
    column->addWidget(m_detail);
    m_detail->setVisible(false);
    m_completedLook = new MotionValue(
        showsCompleted() ? 1 : 0, completedMs, Transitions::easeInOut(),
        [this](qreal level) { showCompletedLook(level); }, this);
    m_detailReveal = new MotionValue(
        0, detailMs, Transitions::easeInOut(), [this](qreal level) { revealFromTop(m_detail, level); }, this);
    restyle();
}

ReminderRow::~ReminderRow()
{
    // A completion still inside its window is dropped, never reported.
    if (m_completeTask)
        m_completeTask->cancel();
    // Deleted here while the row's members still exist, instead of later by QObject's own child
    // cleanup. The weak pointer is null when no editor is open or a closed one has already been
    // deleted.
    if (m_editor)
        delete m_editor.data();
}

// Reads m_reminder once. Widgets for something the reminder lacks are not made and their pointers
// stay null, so type badge, status pill, sources pill, clock and time must be tested before use. A
// changed reminder is shown by building a new row, which RemindersView::rowFor() does.
QWidget *ReminderRow::makeMainRow()
{
    auto *main = new QWidget(this);
    main->setObjectName(QStringLiteral("reminderMainRow"));
    auto *row = new QHBoxLayout(main);
    row->setContentsMargins(14, 14, 14, 14);
    row->setSpacing(14);

    m_complete = new GlyphButton({}, 22, main);
    m_complete->setObjectName(QStringLiteral("reminderComplete"));
    m_complete->setCursor(Qt::PointingHandCursor);
    connect(m_complete, &QAbstractButton::clicked, this, &ReminderRow::toggleComplete);
    row->addWidget(m_complete);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(5);
    auto *titleLine = new QHBoxLayout;
    titleLine->setSpacing(8);
    m_title = textLabel(m_reminder.title, AppFont::geist(13, QFont::DemiBold), AppColor::fg(),
                        QStringLiteral("reminderTitle"), main);
    m_title->setWordWrap(true);
    titleLine->addWidget(m_title, 1);
    if (m_reminder.kind == Reminders::Kind::recurring) {
        m_typeBadge
            = pill(Rules::typeBadgeLabel(m_reminder), AppFont::geist(10, QFont::DemiBold), AppColor::accentInk(),
                   AppColor::faded(AppColor::accent(), 0.15), 7, 2, QStringLiteral("reminderTypeBadge"), main);
        titleLine->addWidget(m_typeBadge);
    }
    if (m_reminder.status == Reminders::Status::snoozed || m_reminder.status == Reminders::Status::escalated) {
        const bool snoozed = m_reminder.status == Reminders::Status::snoozed;
        const QColor colour = snoozed ? AppColor::muted2() : AppColor::accentInk();
        m_statusPill = pill(snoozed ? QStringLiteral("Snoozed") : QStringLiteral("Escalated"),
                            AppFont::geist(10, QFont::DemiBold), colour, AppColor::faded(colour, 0.12), 7, 2,
                            QStringLiteral("reminderStatusPill"), main);
        titleLine->addWidget(m_statusPill);
    }
    // One source gets no pill and appears just in the detail panel; from two on the count is
    // shown, as in "2 sources" for a list of two.
    if (m_reminder.sources.size() >= 2) {
        m_sourcesPill
            = pill(QString::number(m_reminder.sources.size()) + QStringLiteral(" sources"),
                   AppFont::geist(10, QFont::DemiBold), AppColor::muted(), AppColor::faded(AppColor::muted(), 0.12), 7,
                   2, QStringLiteral("reminderSourcesPill"), main);
        titleLine->addWidget(m_sourcesPill);
    }
    titleLine->addStretch(0);
    texts->addLayout(titleLine);

    auto *meta = new QHBoxLayout;
    meta->setSpacing(8);
    // The clock glyph and the time text are made together, so restyle() can test m_time alone and
    // colour both. A reminder without a date gets neither.
    if (m_reminder.fireDate) {
        auto *when = new QHBoxLayout;
        when->setSpacing(4);
        m_clock = textLabel(SymbolGlyphs::text(u"clock"), SymbolGlyphs::font(10), AppColor::muted(),
                            QStringLiteral("reminderClock"), main);
        m_time = textLabel(Rules::formatFire(*m_reminder.fireDate, nowMoment(), QLocale(), QTimeZone::systemTimeZone()),
                           AppFont::geistMono(10.5), AppColor::muted(), QStringLiteral("reminderTime"), main);
        when->addWidget(m_clock);
        when->addWidget(m_time);
        meta->addLayout(when);
    }
    m_channel = pill(SymbolGlyphs::text(Rules::channelGlyph(m_reminder.channel)) + QLatin1Char(' ')
                         + Rules::channelLabel(m_reminder.channel),
                     AppFont::geistMono(10), AppColor::muted(), AppColor::softer(), 6, 1,
                     QStringLiteral("reminderChannel"), main);
    m_channel->setAccessibleName(Rules::channelLabel(m_reminder.channel));
    meta->addWidget(m_channel);
    meta->addStretch(1);
    texts->addLayout(meta);
    row->addLayout(texts, 1);

    auto *controls = new QHBoxLayout;
    controls->setSpacing(6);
    m_snooze = new QPushButton(SymbolGlyphs::text(u"moon.zzz") + QStringLiteral(" Snooze"), main);
    m_snooze->setObjectName(QStringLiteral("reminderSnooze"));
    m_snooze->setAccessibleName(QStringLiteral("Snooze"));
    m_snooze->setFlat(true);
    m_snooze->setFont(AppFont::geist(11, QFont::DemiBold));
    m_snooze->setCursor(Qt::PointingHandCursor);
    m_snooze->setStyleSheet(
        QStringLiteral("QPushButton { color: %1; background: %2; border: none; border-radius: 11px; padding: 5px 8px; }"
                       "QPushButton::menu-indicator { width: 0; image: none; }")
            .arg(css(AppColor::fg()), css(AppColor::softer())));
    m_snoozeMenu = new QMenu(m_snooze);
    m_snoozeMenu->setObjectName(QStringLiteral("reminderSnoozeMenu"));
    for (const auto &[text, seconds] : Rules::snoozeChoices()) {
        // A named copy for the lambda to capture: structured bindings cannot be captured before
        // C++20.
        const qint64 by = seconds;
        m_snoozeMenu->addAction(text, this, [this, by] {
            // Callbacks left unset are skipped; calling an empty std::function would throw.
            if (m_callbacks.onSnooze)
                m_callbacks.onSnooze(by);
        });
    }
    m_snooze->setMenu(m_snoozeMenu);
    controls->addWidget(m_snooze);

    m_menuButton = new GlyphButton({QStringLiteral("ellipsis"), 13, AppColor::fg(), AppColor::softer(), 13}, 26, main);
    m_menuButton->setObjectName(QStringLiteral("reminderMenuButton"));
    m_menuButton->setAccessibleName(QStringLiteral("More"));
    m_menuButton->setToolTip(QStringLiteral("More"));
    m_rowMenu = new QMenu(m_menuButton);
    m_rowMenu->setObjectName(QStringLiteral("reminderRowMenu"));
    m_rowMenu->addAction(QStringLiteral("Edit time\u2026"), this, &ReminderRow::beginEditTime);
    QMenu *channels = m_rowMenu->addMenu(QStringLiteral("Delivery channel"));
    channels->setObjectName(QStringLiteral("reminderChannelMenu"));
    for (const auto &[text, value] : Rules::channelChoices()) {
        const QString channel = value;
        channels->addAction(text, this, [this, channel] {
            if (m_callbacks.onEditChannel)
                m_callbacks.onEditChannel(channel);
        });
    }
    m_rowMenu->addSeparator();
    m_rowMenu->addAction(QStringLiteral("Delete"), this, [this] {
        if (m_callbacks.onDelete)
            m_callbacks.onDelete();
    });
    // popup() returns at once, unlike exec(), so no nested event loop runs inside the click
    // handler.
    connect(m_menuButton, &QAbstractButton::clicked, this,
            [this] { m_rowMenu->popup(m_menuButton->mapToGlobal(QPoint(0, m_menuButton->height()))); });
    controls->addWidget(m_menuButton);

    m_chevron = new GlyphButton({QStringLiteral("chevron.down"), 13, AppColor::fg(), AppColor::softer(), 13}, 26, main);
    m_chevron->setObjectName(QStringLiteral("reminderChevron"));
    m_chevron->setAccessibleName(QStringLiteral("Details"));
    connect(m_chevron, &QAbstractButton::clicked, this, &ReminderRow::toggleExpanded);
    controls->addWidget(m_chevron);
    row->addLayout(controls);
    return main;
}

void ReminderRow::buildDetail()
{
    m_detail = new QWidget(this);
    m_detail->setObjectName(QStringLiteral("reminderDetail"));
    auto *column = new QVBoxLayout(m_detail);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(10);
    auto *rule = new QFrame(m_detail);
    rule->setFixedHeight(1);
    rule->setStyleSheet(QStringLiteral("background: %1;").arg(css(AppColor::hairline())));
    column->addWidget(rule);
    auto *recipe = new QHBoxLayout;
    recipe->setSpacing(10);
    const QString when = m_reminder.fireDate
        ? Rules::formatFire(*m_reminder.fireDate, nowMoment(), QLocale(), QTimeZone::systemTimeZone())
        : QStringLiteral("\u2014");
    recipe->addWidget(recipeSegment(QStringLiteral("When"), when, QStringLiteral("recipeWhen"), m_detail));
    recipe->addWidget(textLabel(QStringLiteral("\u2192"), AppFont::geist(11), AppColor::muted2(), {}, m_detail));
    recipe->addWidget(recipeSegment(QStringLiteral("Notify"), Rules::channelLabel(m_reminder.channel),
                                    QStringLiteral("recipeNotify"), m_detail));
    recipe->addWidget(textLabel(QStringLiteral("\u2192"), AppFont::geist(11), AppColor::muted2(), {}, m_detail));
    recipe->addWidget(recipeSegment(QStringLiteral("Type"),
                                    m_reminder.kind == Reminders::Kind::recurring ? QStringLiteral("Recurring")
                                                                                  : QStringLiteral("One-off"),
                                    QStringLiteral("recipeType"), m_detail));
    recipe->addStretch(1);
    column->addLayout(recipe);
    if (!m_reminder.sources.isEmpty()) {
        auto *sources = new QVBoxLayout;
        sources->setSpacing(4);
        sources->addWidget(textLabel(QStringLiteral("SOURCES"), AppFont::geistMono(9), AppColor::muted2(),
                                     QStringLiteral("reminderSourcesHeading"), m_detail));
        QStringList named;
        for (const QString &source : std::as_const(m_reminder.sources))
            named << ReminderViewRules::sourceLabel(source);
        sources->addWidget(textLabel(named.join(QStringLiteral(" \u00B7 ")), AppFont::geist(12), AppColor::fgSoft(),
                                     QStringLiteral("reminderSources"), m_detail));
        column->addLayout(sources);
    }
}

// A row inside its undo window already counts as completed, though m_reminder still holds the old
// status. The fill, the completion motion and the snooze button all go by this.
bool ReminderRow::showsCompleted() const
{
    return m_reminder.status == Reminders::Status::completed || m_pendingComplete;
}

bool ReminderRow::isOverdue() const
{
    return Rules::isOverdue(m_reminder, nowMoment());
}

QColor ReminderRow::fillColour() const
{
    return showsCompleted() ? AppColor::faded(AppColor::soft(), 0.6) : QColor(Qt::white);
}

QColor ReminderRow::borderColour() const
{
    return isOverdue() ? AppColor::faded(AppColor::badgeWaitFg(), 0.45) : AppColor::hairline();
}

// Call after each change of m_pendingComplete or m_expanded. It sets the widgets from the present
// state alone, so a second call in a row leads to the same look.
void ReminderRow::restyle()
{
    m_complete->setToolTip(m_pendingComplete ? QStringLiteral("Undo") : QStringLiteral("Mark complete"));
    m_complete->setAccessibleName(m_complete->toolTip());
    m_completedLook->moveTo(showsCompleted() ? 1 : 0, m_animate && isVisible());
    // A done reminder has nothing left to put off.
    m_snooze->setVisible(!showsCompleted());
    if (m_time) {
        const QColor colour = isOverdue() ? AppColor::badgeWaitFg() : AppColor::muted();
        for (QLabel *label : {m_time, m_clock}) {
            QPalette timePalette = label->palette();
            timePalette.setColor(QPalette::WindowText, colour);
            label->setPalette(timePalette);
        }
    }
    m_chevron->setLook({m_expanded ? QStringLiteral("chevron.up") : QStringLiteral("chevron.down"), 13, AppColor::fg(),
                        AppColor::softer(), 13});
    RoleAccessible::readAsDisclosure(*m_chevron, m_expanded);
    update();
}

// Called by m_completedLook with a level between 0 and 1. The check glyph, its disc and the title
// colour follow the level, while fillColour() goes by state and switches at once.
void ReminderRow::showCompletedLook(qreal level)
{
    const QColor fill = AppColor::muted2();
    // The starting colours are the end colours with alpha 0, so the blend changes opacity alone:
    // at level 0.5 the check is white at half alpha. Starting from Qt::transparent, which is
    // black, would pass through grey.
    m_complete->setLook({QStringLiteral("checkmark"), 14, mix(QColor(255, 255, 255, 0), QColor(Qt::white), level),
                         mix(QColor(fill.red(), fill.green(), fill.blue(), 0), fill, level), 11});
    QFont font = m_title->font();
    // A strike cannot fade: it comes and goes half-way.
    font.setStrikeOut(level > 0.5);
    m_title->setFont(font);
    QPalette palette = m_title->palette();
    palette.setColor(QPalette::WindowText, mix(AppColor::fg(), AppColor::muted(), level));
    m_title->setPalette(palette);
    update();
}

void ReminderRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a pixel in on each side: the 1 px pen is centred on the path, so the border falls on
    // whole pixels and is not cut off at the edge.
    const QRectF shape = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(shape, 14, 14);
    painter.fillPath(path, fillColour());
    painter.setPen(QPen(borderColour(), 1));
    painter.drawPath(path);
    // The circle's outline under the glyph button's fill.
    const QRect circle = m_complete->geometry().translated(m_complete->parentWidget()->pos());
    painter.setPen(QPen(mix(AppColor::hairlineStrong(), AppColor::muted2(), m_completedLook->value()), 1.5));
    painter.drawEllipse(QRectF(circle).adjusted(0.75, 0.75, -0.75, -0.75));
}

// Each click that starts a window gets a new CancellationSource. Clicked at 0 s and again at 2 s,
// the first window is cancelled and nothing is reported; a third click at 2.5 s starts a full
// window that ends at 5.5 s.
void ReminderRow::toggleComplete()
{
    if (m_pendingComplete) {
        m_completeTask->cancel();
        m_completeTask.reset();
        m_pendingComplete = false;
        restyle();
        return;
    }
    if (m_reminder.status == Reminders::Status::completed)
        return;
    m_pendingComplete = true;
    m_completeTask = std::make_unique<CancellationSource>();
    restyle();
    detach(waitThenComplete(QPointer<ReminderRow>(this), m_completeTask->token(),
                            [](ReminderRow *row) {
                                // The pending state is cleared before the callback runs, so the
                                // host finds a row with no open window whatever it does in reply.
                                // The callback stays last because the host may discard the row in
                                // answer.
                                row->m_completeTask.reset();
                                row->m_pendingComplete = false;
                                row->restyle();
                                if (row->m_callbacks.onComplete)
                                    row->m_callbacks.onComplete();
                            }),
           "ReminderRow.complete");
}

void ReminderRow::toggleExpanded()
{
    m_expanded = !m_expanded;
    const bool animate = m_animate && isVisible();
    if (m_expanded) {
        // The panel has to be visible before the motion starts, or there would be nothing to see
        // unfold. Closing goes the other way round: the panel is hidden when the motion has
        // reached 0.
        m_detail->setVisible(true);
        m_detailReveal->moveTo(1, animate);
    } else {
        m_detailReveal->moveTo(0, animate, [this] {
            m_detail->setVisible(false);
            revealFromTop(m_detail, 1); // whole again for the next opening
        });
    }
    restyle();
}

// The editor is a popup window owned by the row. A click outside closes it, WA_DeleteOnClose then
// deletes it and the weak m_editor turns null by itself, so a dismissed editor needs no handler
// and a later call can open another.
void ReminderRow::beginEditTime()
{
    if (m_editor)
        return;
    const QDateTime now = nowMoment();
    const QDateTime start = m_reminder.fireDate.value_or(now);
    auto *editor = new QFrame(this, Qt::Popup);
    editor->setObjectName(QStringLiteral("reminderTimeEditor"));
    editor->setAttribute(Qt::WA_DeleteOnClose);
    editor->setFixedWidth(320);
    editor->setStyleSheet(QStringLiteral("QFrame#reminderTimeEditor { background: white; }"));
    auto *column = new QVBoxLayout(editor);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(10);
    column->addWidget(
        textLabel(QStringLiteral("Move to"), AppFont::geist(12, QFont::DemiBold), AppColor::fg(), {}, editor), 0,
        Qt::AlignHCenter);
    auto *picker = new QDateTimeEdit(start.toLocalTime(), editor);
    picker->setObjectName(QStringLiteral("reminderTimePicker"));
    picker->setAccessibleName(QStringLiteral("New time"));
    picker->setCalendarPopup(true);
    picker->setDisplayFormat(DateTexts::mediumDateTimeFormat(QLocale()));
    // No time before now can be picked. A fire date already past is raised to this minimum: due at
    // 09:00 and opened at 10:00, the picker starts at 10:00.
    picker->setMinimumDateTime(now.toLocalTime());
    if (start >= now)
        picker->setDateTime(start.toLocalTime());
    column->addWidget(picker);
    auto *buttons = new QHBoxLayout;
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), editor);
    cancel->setObjectName(QStringLiteral("reminderTimeCancel"));
    cancel->setFlat(true);
    auto *save = new QPushButton(QStringLiteral("Save"), editor);
    save->setObjectName(QStringLiteral("reminderTimeSave"));
    save->setDefault(true);
    buttons->addWidget(cancel);
    buttons->addStretch(1);
    buttons->addWidget(save);
    column->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, &ReminderRow::cancelEditTime);
    connect(save, &QPushButton::clicked, this, &ReminderRow::saveEditTime);
    m_editor = editor;
    // Right edges line up, directly under the card: a 700 px wide row puts the 320 px editor at x
    // = 380.
    editor->move(mapToGlobal(QPoint(width() - editor->width(), height())));
    editor->show();
}

// Null while no editor is open. The picker is found by object name, so the name here and the one
// set in beginEditTime() must stay the same.
QDateTimeEdit *ReminderRow::timePicker() const
{
    return m_editor ? m_editor->findChild<QDateTimeEdit *>(QStringLiteral("reminderTimePicker")) : nullptr;
}

// The time is read first, because closing deletes the picker, and the callback runs last, when the
// editor is already put away and the host may replace the row. The picked local time is reported
// in UTC.
void ReminderRow::saveEditTime()
{
    QDateTimeEdit *picker = timePicker();
    if (!picker)
        return;
    const QDateTime picked = picker->dateTime().toUTC();
    cancelEditTime();
    if (m_callbacks.onEditTime)
        m_callbacks.onEditTime(picked);
}

// Closing sets off the editor's deletion, which may come later; clearing m_editor makes
// editingTime() false and allows a new editor at once. Without an open editor the call changes
// nothing.
void ReminderRow::cancelEditTime()
{
    if (m_editor)
        m_editor->close();
    m_editor = nullptr;
}

} // namespace quillstead
