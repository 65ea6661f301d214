/*
 * Draws the sidebar's navigation rows and keeps them in step with state held elsewhere. A click
 * runs activate, which asks the chat for another view; signals from the chat, the counts and the
 * coordinator lead back to update, which works out the selection, counts and keycap afresh and
 * hands them to the rows through setState. A row paints itself from those values, placing its
 * badge and keycap with the same rectangle helpers that bound its text. Selection flows from the
 * chat to the rows and not back, so a click ends in update to undo whatever the button did to its
 * own checked state.
 */
#include "app/Main/Sidebar/AppNavSection.h"

#include "app/Coordinator/AppCoordinator.h"
#include "app/Main/Sidebar/NavCounts.h"
#include "app/Main/Tour/TourAnchors.h"
#include "app/Services/Voice/HotkeyKeys.h"
#include "core/Chat/Model/ChatSession.h"
#include "core/Services/Coding/DateTexts.h"
#include "core/Services/Diagnostics/Logger.h"
#include "ui/DesignTokens.h"
#include "ui/Ground.h"
#include "ui/SymbolGlyphs.h"
#include "ui/TabAccessible.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMetaEnum>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <cmath>

namespace quillstead {

namespace {

// These measures are shared by the size hint, the rectangle helpers and the painting; the
// section's divider also relies on their sum, so change them together.
constexpr qreal padX = 11;
constexpr qreal padY = 9;
constexpr qreal iconBox = 18;
constexpr qreal gap = 11;
constexpr qreal lineGap = 2;

// Measuring and painting both take the font from here, which keeps row height and elision true to
// the text drawn.
QFont titleFont()
{
    return AppFont::geist(13.5, QFont::Medium);
}

QFont subtitleFont()
{
    return AppFont::geist(11);
}

QFont badgeFont()
{
    return AppFont::geistMono(11);
}

QFont keycapFont()
{
    return AppFont::geistMono(10);
}

QColor white(qreal alpha)
{
    QColor colour(Qt::white);
    colour.setAlphaF(float(alpha));
    return colour;
}

} // namespace

// The button's text and accessible name copy the title, while painting reads m_look. Being
// checkable matters: the checked state is the row's only record of being selected.
NavRow::NavRow(Look look, QWidget *parent)
    : QAbstractButton(parent)
    , m_look(std::move(look))
{
    TabAccessible::readAsTab(*this);
    setText(m_look.title);
    setAccessibleName(m_look.title);
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// Compares against isChecked() and not a stored flag, because Qt toggles a checkable button on
// click before it emits clicked. Clicking the row already selected unchecks it; the following
// setState(true, ...) then sees a difference and checks it again, even with count, style and
// keycap unchanged.
void NavRow::setState(bool selected, int count, NavCountStyle style, const QString &keycap)
{
    if (isChecked() == selected && m_count == count && m_style == style && m_keycap == keycap)
        return;
    setChecked(selected);
    m_count = count;
    m_style = style;
    m_keycap = keycap;
    // A count of zero or less clears the description, so an old number is not read out after the
    // badge has gone.
    setAccessibleDescription(count > 0 ? DateTexts::count(count, QLocale()) : QString());
    // setChecked repaints only when the checked state changes, so a new count, style or keycap
    // needs this call.
    QWidget::update();
}

void NavRow::keyPressEvent(QKeyEvent *event)
{
    if (!TabAccessible::clickOnEnter(*this, *event))
        QAbstractButton::keyPressEvent(event);
}

// Adds up both text lines even for a row without a subtitle, which keeps the rows equally tall.
// The fixed vertical policy makes this height binding, while the width of 240 is just a
// preference; rounding up avoids cutting a fraction off the text.
QSize NavRow::sizeHint() const
{
    const qreal textHeight = QFontMetricsF(titleFont()).height() + lineGap + QFontMetricsF(subtitleFont()).height();
    return QSize(240, int(std::ceil(textHeight + 2 * padY)));
}

// Right-aligned and vertically centred. The width has a floor of 20: text 7 wide gives 7 + 12 = 19
// and is raised to 20, while text 15 wide gives 27. In a row 240 wide that second badge starts at
// 240 - 11 - 27 = 202.
QRectF NavRow::badgeRect() const
{
    if (m_count <= 0)
        return {};
    const QFontMetricsF metrics(badgeFont());
    const qreal w = std::max<qreal>(20, metrics.horizontalAdvance(DateTexts::badgeCount(m_count, QLocale())) + 12);
    const qreal h = metrics.height() + 4;
    return QRectF(width() - padX - w, (height() - h) / 2, w, h);
}

// Empty unless the row is checked and has a keycap. The cap sits 6 to the left of the badge when
// there is one, otherwise against the right padding: with a badge starting at 202 it ends at 196,
// without one in a row 240 wide it ends at 229.
QRectF NavRow::keycapRect() const
{
    if (m_keycap.isEmpty() || !isChecked())
        return {};
    const QFontMetricsF metrics(keycapFont());
    const qreal w = metrics.horizontalAdvance(m_keycap) + 10;
    const qreal h = metrics.height() + 2;
    const QRectF badge = badgeRect();
    const qreal right = badge.isEmpty() ? width() - padX : badge.left() - 6;
    return QRectF(right - w, (height() - h) / 2, w, h);
}

void NavRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool selected = isChecked();
    const QRectF box(rect());
    if (selected) {
        QPainterPath fill;
        fill.addRoundedRect(box, 10, 10);
        painter.fillPath(fill, AppColor::sideActive());
        // The bar sits 2 outside the row's leading edge, 2 short at top and bottom; the section's
        // margin leaves room for it.
        QPainterPath bar;
        bar.addRoundedRect(QRectF(0, 2, 3, box.height() - 4), 2, 2);
        painter.fillPath(bar, AppColor::accentOnDark());
    }
    const QRectF icon(padX, (box.height() - iconBox) / 2, iconBox, iconBox);
    SymbolGlyphs::draw(painter, icon, m_look.symbol, m_look.symbolSize,
                       selected ? AppColor::accentOnDark() : AppColor::sideMuted());

    // Comes to 11 + 18 + 11 = 40, the same inset the constructor gives the faint dividers, so they
    // line up with the text.
    const qreal textLeft = icon.right() + gap;
    // The text stops before whatever stands leftmost on the right side. The cap is asked for first
    // because it lies left of the badge when both show; with neither, a row 240 wide lets text run
    // to 225.
    qreal textRight = box.width() - padX - 4;
    if (const QRectF cap = keycapRect(); !cap.isEmpty())
        textRight = cap.left() - 4;
    else if (const QRectF badge = badgeRect(); !badge.isEmpty())
        textRight = badge.left() - 4;
    const QFontMetricsF titleMetrics(titleFont());
    const QFontMetricsF subtitleMetrics(subtitleFont());
    const qreal blockHeight = titleMetrics.height() + lineGap + subtitleMetrics.height();
    const qreal top = (box.height() - blockHeight) / 2;
    // A very narrow row can put the right limit left of the text's start; the clamp keeps the
    // width from going negative.
    const qreal textWidth = std::max<qreal>(0, textRight - textLeft);
    painter.setFont(titleFont());
    painter.setPen(AppColor::sideFg());
    // A lone title is centred over the full row height; placed at top it would sit high, since
    // blockHeight counts the subtitle line as well.
    if (m_look.subtitle.isEmpty()) {
        painter.drawText(QRectF(textLeft, 0, textWidth, box.height()), Qt::AlignLeft | Qt::AlignVCenter,
                         titleMetrics.elidedText(m_look.title, Qt::ElideRight, textWidth));
    } else {
        painter.drawText(QRectF(textLeft, top, textWidth, titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                         titleMetrics.elidedText(m_look.title, Qt::ElideRight, textWidth));
        painter.setFont(subtitleFont());
        painter.setPen(selected ? AppColor::sideMuted() : AppColor::sideMuted2());
        painter.drawText(QRectF(textLeft, top + titleMetrics.height() + lineGap, textWidth, subtitleMetrics.height()),
                         Qt::AlignLeft | Qt::AlignVCenter,
                         subtitleMetrics.elidedText(m_look.subtitle, Qt::ElideRight, textWidth));
    }

    if (const QRectF cap = keycapRect(); !cap.isEmpty()) {
        painter.setPen(QPen(white(0.06), 1));
        painter.setBrush(white(0.08));
        // The half-pixel inset puts the one-pixel outline on pixel centres and inside the cap's
        // rectangle.
        painter.drawRoundedRect(cap.adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
        painter.setFont(keycapFont());
        painter.setPen(AppColor::sideFg());
        painter.drawText(cap, Qt::AlignCenter, m_keycap);
    }
    if (const QRectF badge = badgeRect(); !badge.isEmpty()) {
        const bool attention = m_style == NavCountStyle::attention;
        QPainterPath capsule;
        capsule.addRoundedRect(badge, badge.height() / 2, badge.height() / 2);
        painter.fillPath(capsule, attention ? AppColor::accent() : AppColor::sideDimBadge());
        QFont font = badgeFont();
        font.setWeight(QFont::DemiBold);
        painter.setFont(font);
        painter.setPen(attention ? QColor(Qt::white) : AppColor::sideMuted());
        painter.drawText(badge, Qt::AlignCenter, DateTexts::badgeCount(m_count, QLocale()));
    }
}

// Depends on its arguments alone, so the mapping can be checked without building the widget. An
// empty result means that no row is selected.
std::optional<AppNavSection::Row> AppNavSection::selectedRow(ChatViewModel::AppView view,
                                                             const QString &currentThreadId)
{
    using View = ChatViewModel::AppView;
    switch (view) {
    case View::thread:
        // The thread view serves other conversations too, so the view by itself is not enough to
        // select the assistant row.
        if (currentThreadId == ChatSession::assistantId)
            return Row::assistant;
        return std::nullopt;
    case View::catchup:
        return Row::catchup;
    case View::tasks:
        return Row::tasks;
    case View::reminders:
        return Row::reminders;
    case View::helpers:
        return Row::helpers;
    }
    return std::nullopt;
}

// Both references are kept for the section's whole life, so the coordinator and the counts must
// outlive it.
AppNavSection::AppNavSection(AppCoordinator &coordinator, NavCounts &counts, QWidget *parent)
    : QWidget(parent)
    , m_coordinator(coordinator)
    , m_counts(counts)
{
    setObjectName(QStringLiteral("appNavSection"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(8, 8, 8, 8);
    column->setSpacing(2);
    // The order of this table is the order on screen. A row's slot in m_rows comes from its
    // enumerator instead, so reordering entries here does not disturb lookups.
    const struct
    {
        Row row;
        NavRow::Look look;
        const char *name;
        TourAnchor anchor;
    } rows[] = {
        {Row::assistant,
         {QStringLiteral("Ondi"), QStringLiteral("Your assistant"), QStringLiteral("bubble.left.fill")},
         "navAssistant",
         TourAnchor::navOndi},
        {Row::catchup,
         {QStringLiteral("Catchup"), QStringLiteral("Messages, drafted for you"), QStringLiteral("tray")},
         "navCatchup",
         TourAnchor::navCatchup},
        {Row::tasks, {QStringLiteral("Tasks"), {}, QStringLiteral("checklist")}, "navTasks", TourAnchor::navTasks},
        {Row::reminders,
         {QStringLiteral("Reminders"), {}, QStringLiteral("bell.fill")},
         "navReminders",
         TourAnchor::navReminders},
        {Row::helpers,
         {QStringLiteral("Helpers"), {}, QStringLiteral("square.grid.2x2.fill"), 14},
         "navHelpers",
         TourAnchor::navHelpers},
    };
    // The line is wrapped in a holder because its insets come from a layout's margins; the holder,
    // not the line, goes into the column.
    const auto rule = [this](qreal alpha, QMargins margins) {
        auto *line = new QWidget(this);
        line->setObjectName(QStringLiteral("navRule"));
        line->setFixedHeight(1);
        QColor colour = AppColor::sideLine();
        colour.setAlphaF(float(alpha));
        setGround(line, colour);
        auto *holder = new QWidget(this);
        auto *layout = new QVBoxLayout(holder);
        layout->setContentsMargins(margins);
        layout->addWidget(line);
        return holder;
    };
    // The first row has no divider above it. Helpers gets a full-strength one with 6 of space
    // above and below, setting it apart as its own group; the others get a fainter one starting at
    // the text.
    for (const auto &entry : rows) {
        if (entry.row == Row::helpers)
            column->addWidget(rule(1, QMargins(8, 6, 8, 6)));
        else if (entry.row != Row::assistant)
            column->addWidget(rule(0.45, QMargins(40, 0, 11, 0)));
        auto *navRow = new NavRow(entry.look, this);
        navRow->setObjectName(QLatin1String(entry.name));
        markTourAnchor(navRow, entry.anchor);
        // Copied for the lambda, since entry refers to a local array that is gone by the time a
        // click arrives.
        const Row which = entry.row;
        connect(navRow, &QAbstractButton::clicked, this, [this, which] { activate(which); });
        // The array has five slots indexed by the enumerator's value, so a new Row value needs a
        // larger array as well as a table entry.
        m_rows[int(entry.row)] = navRow;
        column->addWidget(navRow);
    }

    ChatViewModel &chat = coordinator.chat();
    connect(&chat, &ChatViewModel::activeViewChanged, this, &AppNavSection::update);
    connect(&chat, &ChatViewModel::currentThreadIdChanged, this, &AppNavSection::update);
    connect(&counts, &NavCounts::changed, this, &AppNavSection::update);
    connect(&coordinator, &AppCoordinator::assistantKeyLabelChanged, this, &AppNavSection::update);
    connect(&coordinator, &AppCoordinator::keysReachChanged, this, &AppNavSection::update);
    // The signals report later changes only, so the starting state has to be pulled in here, once
    // m_rows is filled.
    update();
}

// Hides QWidget::update(): called on the section, this refreshes the rows' state and does not
// merely request a repaint.
void AppNavSection::update()
{
    ++m_updates;
    const ChatViewModel &chat = m_coordinator.chat();
    const std::optional<Row> selected = selectedRow(chat.activeView(), chat.currentThreadId());
    // A key that never reaches Ondi here is no key to hold for it.
    const QString keycap = m_coordinator.keysReach().assistant == KeyReach::reaches
        ? HotkeyHints::keycap(m_coordinator.assistantKeyLabel())
        : QString();
    // With no selection the comparison is false for each row, which unchecks them all. Rows other
    // than the assistant are given an empty keycap.
    const auto set = [&](Row row, int count, NavCountStyle style) {
        m_rows[int(row)]->setState(selected == row, count, style, row == Row::assistant ? keycap : QString());
    };
    set(Row::assistant, 0, NavCountStyle::quiet);
    set(Row::catchup, m_counts.pendingDrafts(), NavCountStyle::attention);
    set(Row::tasks, m_counts.pressingTasks(),
        m_counts.overdueTasks() > 0 ? NavCountStyle::attention : NavCountStyle::quiet);
    set(Row::reminders, m_counts.pressingReminders(),
        m_counts.remindersNeedAttention() ? NavCountStyle::attention : NavCountStyle::quiet);
    set(Row::helpers, m_counts.activeHelpers(), NavCountStyle::quiet);
    // Tested first so that a disabled category costs no enum lookup and no further reads of the
    // counts.
    if (Log::appNav().isInfoEnabled())
        logCounts();
}

void AppNavSection::logCounts() const
{
    const ChatViewModel &chat = m_coordinator.chat();
    const char *view = QMetaEnum::fromType<ChatViewModel::AppView>().valueToKey(int(chat.activeView()));
    qCInfo(Log::appNav,
           "AppNavSection body: activeView=%s pendingDrafts=%d activeAutomations=%d todayReminders=%d openTasks=%d "
           "overdueTasks=%d todayTasks=%d pressingTasks=%d",
           view, m_counts.pendingDrafts(), m_counts.activeHelpers(), m_counts.todayReminders(), m_counts.openTasks(),
           m_counts.overdueTasks(), m_counts.todayTasks(), m_counts.pressingTasks());
}

// Asks the chat to change and leaves the rows' state to update. Reminders is the one case that
// also requests fresh counts, after the view has been chosen.
void AppNavSection::activate(Row row)
{
    ChatViewModel &chat = m_coordinator.chat();
    switch (row) {
    case Row::assistant:
        qCInfo(Log::appNav, "Assistant nav row tapped");
        chat.selectThread(ChatSession::assistantId);
        break;
    case Row::catchup:
        qCInfo(Log::appNav, "Catchup nav row tapped");
        chat.selectCatchup();
        break;
    case Row::tasks:
        qCInfo(Log::appNav, "Tasks nav row tapped");
        chat.selectTasks();
        break;
    case Row::reminders:
        qCInfo(Log::appNav, "Reminders nav row tapped");
        chat.selectReminders();
        m_counts.refreshReminders();
        break;
    case Row::helpers:
        qCInfo(Log::appNav, "Helpers nav row tapped");
        chat.selectHelpers();
        break;
    }
    // A refused selection leaves the row as the chat's state has it.
    update();
}

} // namespace quillstead
