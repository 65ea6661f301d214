/*
 * Shows the events of a calendar lookup: a short text for none, the full details for one, and a
 * list of rows that open in place for several. A new message, a click on a row and the button for
 * more rows each change one piece of the card's state and then call rebuild(), which empties the
 * body and makes the widgets again from that state. The rows keep no state beyond how they were
 * built; the card remembers which id is open. The placeholder card stands apart: one animation
 * moves a phase value that its bars read whenever they paint.
 */
#include "app/Main/Thread/Cards/CalendarEventsCard.h"

#include "app/Main/Design/CardFrame.h"
#include "app/Main/Design/PlainTextButton.h"
#include "app/Main/Thread/Cards/CardOverflow.h"
#include "app/Main/Thread/Cards/CardStatusRows.h"
#include "app/Main/Thread/Cards/ScheduleCardParts.h"
#include "app/Services/Desktop/ExternalOpener.h"
#include "core/Actions/Plugins/CalendarFormat.h"
#include "core/Chat/Presentation/CardDisplayLimits.h"
#include "core/Services/Async/Clock.h"
#include "ui/DesignTokens.h"
#include "ui/LineLimitedText.h"
#include "ui/RoleAccessible.h"
#include "ui/SymbolGlyphs.h"
#include "ui/TextLabel.h"

#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTimeZone>
#include <QUrl>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace quillstead {

namespace {

using CalendarEvent = CalendarEventsViewPayload::CalendarEvent;

// Present, not empty and a URL as written.
std::optional<QUrl> linkOf(const std::optional<QString> &text)
{
    if (!text || text->isEmpty())
        return std::nullopt;
    const QUrl url(*text, QUrl::StrictMode);
    // Text without a scheme can still parse as a valid relative URL, so validity alone is not
    // enough for something that will be opened as a link.
    if (!url.isValid() || url.scheme().isEmpty())
        return std::nullopt;
    return url;
}

LineLimitedText *limitedText(const QString &text, const QFont &font, const QColor &colour, int lines,
                             const QString &name, QWidget *parent)
{
    // The view belongs to the given parent; the caller still has to put it into a layout.
    auto *view = new LineLimitedText(parent);
    view->setObjectName(name);
    view->setText(text);
    view->setTextFont(font);
    view->setColour(colour);
    view->setMaximumLines(lines);
    return view;
}

// A placeholder bar of the skeleton; its opacity follows the card's shimmer.
class SkeletonBar : public QWidget
{
public:
    // The phase is held by reference, so each paint reads the current value without the bar being
    // told of a change. The caller's variable must therefore live for as long as the bar can
    // paint.
    SkeletonBar(qreal base, qreal swing, const qreal &phase, QWidget *parent)
        : QWidget(parent)
        , m_base(base)
        , m_swing(swing)
        , m_phase(phase)
    {
        setFixedHeight(11);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The sum should stay within 0 to 1. With base 0.35 and swing 0.35 the bar goes from 0.35
        // at phase 0 through 0.525 at phase 0.5 to 0.7 at phase 1.
        painter.setOpacity(m_base + m_swing * m_phase);
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppColor::hairlineStrong());
        painter.drawRoundedRect(QRectF(rect()), 4, 4);
    }

private:
    qreal m_base;
    qreal m_swing;
    const qreal &m_phase;
};

} // namespace

// The compact form goes under an open row that already shows the title, so it leaves out the title
// and the calendar link and allows the description 3 lines instead of 6. The other rows are the
// same in both forms, and each optional one is skipped when its value is missing or empty.
EventDetailView::EventDetailView(const CalendarEvent &event, bool compact, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(compact ? QStringLiteral("eventDetailCompact") : QStringLiteral("eventDetailFull"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    if (!compact) {
        auto *title = textLabel(event.summary, AppFont::geist(14, QFont::DemiBold), AppColor::fg(),
                                QStringLiteral("eventTitle"), this);
        title->setWordWrap(true);
        title->setTextInteractionFlags(Qt::TextSelectableByMouse);
        column->addWidget(title);
    }
    column->addWidget(symbolRow(QStringLiteral("clock"),
                                CalendarFormat::fullTimeRange(event.startIso, event.endIso, event.allDay, QLocale(),
                                                              QTimeZone::systemTimeZone()),
                                AppFont::geist(12.5), AppColor::fgSoft(), QStringLiteral("eventTime"), this));
    if (event.location && !event.location->isEmpty())
        column->addWidget(symbolRow(QStringLiteral("mappin.and.ellipse"), *event.location, AppFont::geist(12.5),
                                    AppColor::fgSoft(), QStringLiteral("eventLocation"), this, 8, 2));
    if (!event.attendees.isEmpty())
        column->addWidget(symbolRow(QStringLiteral("person.2"), CalendarFormat::attendeeNames(event.attendees),
                                    AppFont::geist(12), AppColor::fgSoft(), QStringLiteral("eventAttendees"), this, 8,
                                    3));
    // A meeting link that does not pass linkOf() gives no button at all, rather than one that
    // leads nowhere.
    if (const std::optional<QUrl> meeting = linkOf(event.conferencingUrl)) {
        auto *link = new CardExternalLink(QStringLiteral("Join meeting"), *meeting, QStringLiteral("video"), this);
        link->setObjectName(QStringLiteral("eventJoinMeeting"));
        column->addWidget(link, 0, Qt::AlignLeft);
    }
    if (event.descriptionSnippet && !event.descriptionSnippet->isEmpty()) {
        auto *description = limitedText(*event.descriptionSnippet, AppFont::geist(12.5), AppColor::muted(),
                                        compact ? 3 : 6, QStringLiteral("eventDescription"), this);
        description->setContentsMargins(0, 2, 0, 0);
        column->addWidget(description);
    }
    if (!compact) {
        if (const std::optional<QUrl> page = linkOf(event.htmlLink)) {
            auto *open = new QPushButton(QStringLiteral("Open in Google Calendar"), this);
            open->setObjectName(QStringLiteral("eventOpenCalendar"));
            open->setFlat(true);
            open->setCursor(Qt::PointingHandCursor);
            QFont font = AppFont::geist(11.5);
            font.setUnderline(true);
            open->setFont(font);
            open->setStyleSheet(QStringLiteral("QPushButton { border: none; padding: 0; color: %1; text-align: left; }")
                                    .arg(AppColor::muted2().name()));
            // The click comes after `page` has gone out of scope, so the lambda takes its own copy
            // of the URL.
            connect(open, &QPushButton::clicked, this, [url = *page] { ExternalOpener::openWebLink(url); });
            column->addWidget(open, 0, Qt::AlignLeft);
        }
    }
}

QString EventRow::timeText(const CalendarEvent &event)
{
    // Both the width measurement and the row's label take their text from here, which keeps the
    // measured words and the shown words in step. The current time is read at the moment of the
    // build.
    return CalendarFormat::compactTimeOrDay(event.startIso, event.endIso, event.allDay, QLocale(),
                                            QTimeZone::systemTimeZone(), Clock::shared().now());
}

// Gives the rows one common width for the time column, so that their titles start at the same
// place.
int EventRow::timeWidth(const QList<CalendarEvent> &events)
{
    // Must be the font the row's constructor gives its time label, or the measured width would not
    // fit the text.
    const QFontMetrics metrics(AppFont::geistMono(11.5));
    int widest = 96;
    for (const CalendarEvent &event : events)
        widest = std::max(widest, metrics.horizontalAdvance(timeText(event)) + 2);
    return widest;
}

// Builds the row for one fixed state. Opening or closing it means making a new row, so `expanded`
// is read here for the title, the location, the chevron and what a screen reader is told.
EventRow::EventRow(const CalendarEvent &event, bool expanded, int timeWidth, QWidget *parent)
    : QAbstractButton(parent)
    , m_expanded(expanded)
{
    setObjectName(QStringLiteral("eventRow"));
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(event.summary);
    RoleAccessible::readAsDisclosure(*this, expanded);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 6, 0, 6);
    row->setSpacing(10);
    auto *time
        = textLabel(timeText(event), AppFont::geistMono(11.5), AppColor::muted(), QStringLiteral("eventRowTime"), this);
    time->setFixedWidth(timeWidth);
    row->addWidget(time, 0, Qt::AlignTop);
    auto *lines = new QVBoxLayout;
    lines->setSpacing(2);
    lines->addWidget(limitedText(event.summary, AppFont::geist(13, QFont::Medium), AppColor::fg(), expanded ? 0 : 1,
                                 QStringLiteral("eventRowTitle"), this));
    // An open row leaves the location to the detail view below it, which has a row of its own for
    // it.
    if (!expanded && event.location && !event.location->isEmpty())
        lines->addWidget(limitedText(*event.location, AppFont::geist(11.5), AppColor::muted2(), 1,
                                     QStringLiteral("eventRowLocation"), this));
    row->addLayout(lines, 1);
    row->addSpacing(4);
    if (!event.attendees.isEmpty()) {
        row->addWidget(textLabel(SymbolGlyphs::text(u"person.2.fill"), SymbolGlyphs::font(9), AppColor::muted2(),
                                 QStringLiteral("eventRowPeople"), this),
                       0, Qt::AlignTop);
        row->addWidget(textLabel(QString::number(event.attendees.size()), AppFont::geistMono(10.5), AppColor::muted2(),
                                 QStringLiteral("eventRowCount"), this),
                       0, Qt::AlignTop);
    }
    QFont chevronFont = SymbolGlyphs::font(9);
    chevronFont.setWeight(QFont::DemiBold);
    row->addWidget(textLabel(SymbolGlyphs::text(expanded ? u"chevron.down" : u"chevron.right"), chevronFont,
                             AppColor::muted2(), QStringLiteral("eventRowChevron"), this),
                   0, Qt::AlignTop);
    // Mouse events pass through the children to the button, so a press on the title or the chevron
    // counts as a press on the row. This has to come after the last child is made, because
    // findChildren() sees only those that exist.
    for (QWidget *child : findChildren<QWidget *>())
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
}

CalendarEventsCard::CalendarEventsCard(const ChatMessage &message, QWidget *parent)
    : MessageCard(MessageKind::calendarEventsView, parent)
    , m_message(message)
    , m_skin(new CardSkin(CardSkin::Kind::a, CardHue::calendar(), this))
{
    setObjectName(QStringLiteral("calendarEventsCard"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_skin);
    m_skin->body()->setSpacing(12);
    // Needs the skin to be in place, since rebuild() fills its body.
    rebuild();
}

void CalendarEventsCard::setMessage(const ChatMessage &message)
{
    // The open id and the added pages are kept, so an update does not fold a list the user has
    // opened. If the open id is no longer among the events, no row matches it and all are shown
    // closed.
    m_message = message;
    rebuild();
}

void CalendarEventsCard::toggle(const QString &eventId)
{
    // At most one id is open. With A open, a click on B closes A and opens B, and a second click
    // on B leaves none open.
    if (m_expandedEventId == eventId)
        m_expandedEventId.reset();
    else
        m_expandedEventId = eventId;
    // Comes last: `eventId` may refer to the copy held by the click handler of a row that is about
    // to be cleared, so it is not used past this point.
    rebuild();
}

void CalendarEventsCard::rebuild()
{
    QVBoxLayout *body = m_skin->body();
    // Without this, each rebuild would add its widgets below those of the one before.
    clearLayout(body);
    const std::optional<CalendarEventsViewPayload> payload = cardPayload<CalendarEventsViewPayload>(m_message);
    body->addWidget(new CardEyebrow(
        {QStringLiteral("calendar"),
         CalendarFormat::headLabel(payload, QLocale(), QTimeZone::systemTimeZone(), Clock::shared().now()),
         std::nullopt, CardHue::calendar(), false},
        m_skin));
    if (!payload)
        return;
    if (payload->events.isEmpty()) {
        body->addWidget(textLabel(QStringLiteral("Nothing on the calendar."), AppFont::geist(12.5), AppColor::muted(),
                                  QStringLiteral("eventsEmpty"), m_skin));
        return;
    }
    // A lone event is shown in full at once; there is no row to click, and the open id plays no
    // part.
    if (payload->events.size() == 1) {
        body->addWidget(new EventDetailView(payload->events.first(), false, m_skin));
        return;
    }
    auto *list = new QWidget(m_skin);
    list->setObjectName(QStringLiteral("eventsList"));
    auto *column = new QVBoxLayout(list);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Taken from the whole payload, not from the rows shown. While rows are held back, the last
    // visible one therefore normally keeps its rule, which parts it from the button below. The
    // list cannot be empty here, as last() requires, because that case has returned above.
    const QString lastId = payload->events.last().id;
    const qsizetype shown
        = CardDisplayLimits::shownRows(payload->events.size(), m_pagesAdded, CardDisplayLimits::browseRowsPerPage);
    // Measured over the visible rows only, so the time column may widen when more are added.
    // first() requires a count no greater than the number of events.
    const int timeWidth = EventRow::timeWidth(payload->events.first(shown));
    for (const CalendarEvent &event : payload->events.first(shown)) {
        // Rows are told apart by id alone, so events that share an id open and close together.
        const bool expanded = m_expandedEventId == event.id;
        auto *row = new EventRow(event, expanded, timeWidth, list);
        // The id is copied into the handler, because `event` is a reference that is valid only
        // during this pass of the loop.
        connect(row, &QAbstractButton::clicked, this, [this, id = event.id] { toggle(id); });
        column->addWidget(row);
        if (expanded) {
            auto *details = new EventDetailView(event, true, list);
            details->setContentsMargins(14, 6, 0, 4);
            column->addWidget(details);
        }
        // Duplicated ids are kept; only the last id closes the list without a rule.
        if (event.id != lastId) {
            auto *rule = new QFrame(list);
            rule->setObjectName(QStringLiteral("eventDivider"));
            rule->setFixedHeight(1);
            QColor colour = AppColor::hairlineStrong();
            colour.setAlphaF(colour.alphaF() * 0.5f);
            // HexArgb writes the halved alpha into the colour string; a plain name() would drop it
            // and draw the rule opaque.
            rule->setStyleSheet(QStringLiteral("background: %1;").arg(colour.name(QColor::HexArgb)));
            column->addSpacing(2);
            column->addWidget(rule);
            column->addSpacing(2);
        }
    }
    if (shown < payload->events.size()) {
        // The button is given the number of rows still held back: with 25 events and 10 shown,
        // that is 15.
        PlainTextButton *more = CardOverflow::moreRowsButton(payload->events.size() - shown, CardHue::calendar(), list,
                                                             CardDisplayLimits::browseRowsPerPage);
        connect(more, &QAbstractButton::clicked, this, [this] {
            // Counted in the card, as the rebuild replaces the list together with this button. The
            // count only grows here, so rows once added stay visible.
            ++m_pagesAdded;
            rebuild();
        });
        column->addWidget(more, 0, Qt::AlignLeft);
    }
    body->addWidget(list);
}

// Lays out pairs of bars, a narrow one and one that takes the rest of the width, then sets up the
// single animation they share. It does not start the animation; showEvent() does.
CalendarEventsSkeletonCard::CalendarEventsSkeletonCard(const std::optional<QString> &rangeLabel,
                                                       const std::optional<qint64> &partialEventCountHint,
                                                       QWidget *parent)
    : QWidget(parent)
    , m_rows(CalendarFormat::skeletonRowCount(partialEventCountHint))
    , m_shimmer(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("calendarEventsSkeleton"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *skin = new CardSkin(CardSkin::Kind::a, CardHue::calendar(), this);
    layout->addWidget(skin);
    skin->body()->setSpacing(12);
    skin->body()->addWidget(new CardEyebrow({QStringLiteral("calendar"), CalendarFormat::skeletonHeadLabel(rangeLabel),
                                             std::nullopt, CardHue::calendar(), false},
                                            skin));
    auto *rows = new QVBoxLayout;
    rows->setSpacing(8);
    for (int i = 0; i < m_rows; ++i) {
        auto *row = new QHBoxLayout;
        row->setContentsMargins(0, 3, 0, 3);
        row->setSpacing(10);
        auto *first = new SkeletonBar(0.35, 0.35, m_phase, skin);
        // Only the first bar of each pair gets this name, so a search by it finds one widget per
        // placeholder row.
        first->setObjectName(QStringLiteral("skeletonRow"));
        first->setFixedWidth(80);
        row->addWidget(first);
        row->addWidget(new SkeletonBar(0.45, 0.25, m_phase, skin), 1);
        rows->addLayout(row);
    }
    skin->body()->addLayout(rows);
    // 1.2 s each way, forever, only while shown.
    m_shimmer->setStartValue(0.0);
    m_shimmer->setEndValue(1.0);
    m_shimmer->setDuration(1200);
    m_shimmer->setEasingCurve(QEasingCurve::Linear);
    // One loop per run makes each pass end with finished(), where the direction is turned. An
    // endless loop would never send that signal and would jump from 1 straight back to 0.
    m_shimmer->setLoopCount(1);
    connect(m_shimmer, &QVariantAnimation::valueChanged, this, [this, skin](const QVariant &value) {
        // The phase is stored before the repaint is asked for. Updating the skin also repaints the
        // bars that lie on it, so they need no connection of their own.
        m_phase = value.toReal();
        skin->update();
    });
    connect(m_shimmer, &QVariantAnimation::finished, this, [this] {
        // A forward pass ends at 1 and the backward pass starts there, and the other way round, so
        // the brightness never jumps. A full cycle takes two passes, 2.4 s.
        m_shimmer->setDirection(m_shimmer->direction() == QAbstractAnimation::Forward ? QAbstractAnimation::Backward
                                                                                      : QAbstractAnimation::Forward);
        m_shimmer->start();
    });
}

void CalendarEventsSkeletonCard::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A show event during a running pass leaves it alone. After a hide, start() begins a new pass
    // from the end that matches the current direction, not from where the last one stopped.
    if (m_shimmer->state() != QAbstractAnimation::Running)
        m_shimmer->start();
}

void CalendarEventsSkeletonCard::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // Stopping part-way through a pass does not send finished(), so the handler above does not
    // start the animation again while the card is hidden.
    m_shimmer->stop();
}

} // namespace quillstead
