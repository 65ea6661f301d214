/*
 * Renders a booking page as a small read-only preview in two looks, a full card and a compact
 * panel, from one optional view. The constructor builds the content at once, so a preview without
 * a snapshot starts in its loading look. The first show event then starts a single fetch, whose
 * answer is stored and drawn by building the content anew. A change of the hotkey takes the same
 * rebuild path in the full look. Child widgets hold the texts and slots, while the frame behind
 * them is painted by the preview itself.
 */
#include "app/Main/Thread/BookingLinkPreview.h"

#include "app/Services/Voice/HotkeyBinding.h"
#include "app/Services/Voice/HotkeyKeys.h"
#include "core/Actions/Mail/BookingChips.h"
#include "core/Actions/Mail/BookingPreviewRules.h"
#include "core/Services/Async/Async.h"
#include "core/Services/Async/Clock.h"
#include "ui/BrandMark.h"
#include "ui/DesignTokens.h"
#include "ui/Ground.h"
#include "ui/TextLabel.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QTimeZone>
#include <QVBoxLayout>

#include <algorithm>

namespace quillstead {

namespace {

// Takes the font by value, so the caller's own font keeps its spacing. The spacing is absolute and
// does not grow with the text: whoever changes a font size at a call has to choose the tracking
// again, as with 0.68 beside size 8.5.
QFont tracked(QFont font, qreal tracking)
{
    font.setLetterSpacing(QFont::AbsoluteSpacing, tracking);
    return font;
}

// Opacity runs from 0 to 1. The compact look takes its dimmed texts and its frame from here, so
// they let whatever lies behind the preview show through.
QColor whiteAt(qreal opacity)
{
    QColor colour = Qt::white;
    colour.setAlphaF(float(opacity));
    return colour;
}

// A slot cell of the full layout: time over day period, the first one suggested.
class SlotCell : public QWidget
{
public:
    // Used twice, for the top margin of the column and for the top of the painted outline. Both
    // must move together, or the time no longer sits 8 below the outline.
    static constexpr int badgeRise = 6;

    SlotCell(const BookingPreviewRules::SlotTime &slot, bool suggested, QWidget *parent)
        : QWidget(parent)
        , m_suggested(suggested)
    {
        setObjectName(suggested ? QStringLiteral("slotCellSuggested") : QStringLiteral("slotCell"));
        setAccessibleName(slot.time + u' ' + slot.period);
        auto *column = new QVBoxLayout(this);
        // The cell's outline starts badgeRise down, so that the badge can sit on its upper edge; the time
        // is padded from the outline, not from the badge's top.
        column->setContentsMargins(0, badgeRise + 8, 0, 8);
        column->setSpacing(2);
        column->addWidget(
            textLabel(slot.time, AppFont::geist(12.5, QFont::Medium), AppColor::fg(), QStringLiteral("slotTime"), this),
            0, Qt::AlignHCenter);
        column->addWidget(textLabel(slot.period, tracked(AppFont::geistMono(8.5), 0.68), AppColor::muted2(),
                                    QStringLiteral("slotPeriod"), this),
                          0, Qt::AlignHCenter);
        // The badge stays out of the column layout because it overlaps the outline. It therefore
        // has to be sized by hand, after its font and margins are set, so that its width includes
        // the 5 on either side.
        if (suggested) {
            auto *badge = textLabel(QStringLiteral("SUGGESTED"), tracked(AppFont::geistMono(7.5), 0.9), Qt::white,
                                    QStringLiteral("slotSuggested"), this);
            badge->setContentsMargins(5, 1, 5, 1);
            setGround(badge, AppColor::accent());
            badge->adjustSize();
            m_badge = badge;
            // Never narrower than the badge it carries on its edge.
            setMinimumWidth(badge->width());
        }
    }

protected:
    // No layout places the badge, so it is centred again whenever the cell's size changes. In a
    // cell 90 wide, a badge 60 wide goes to x = 15, with its top at the widget's upper edge.
    void resizeEvent(QResizeEvent *) override
    {
        if (m_badge)
            m_badge->move((width() - m_badge->width()) / 2, 0);
    }
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The half pixel puts the middle of the 1-wide pen on pixel centres, so that the line
        // stays sharp and inside the widget. At the top it adds to badgeRise: the outline begins
        // at 6.5, and the strip above is left unpainted for the badge.
        const QRectF shape = QRectF(rect()).adjusted(0.5, badgeRise + 0.5, -0.5, -0.5);
        if (m_suggested) {
            QLinearGradient fill(shape.topLeft(), shape.bottomLeft());
            QColor top = AppColor::accent();
            top.setAlphaF(0.12f);
            fill.setColorAt(0, top);
            fill.setColorAt(1, AppColor::bgElev());
            painter.setBrush(fill);
        } else {
            painter.setBrush(AppColor::bgElev());
        }
        painter.setPen(QPen(m_suggested ? AppColor::accent() : AppColor::hairlineStrong(), 1));
        painter.drawRoundedRect(shape, 8, 8);
    }

private:
    bool m_suggested;
    // Stays null in a cell that is not suggested, which is why resizeEvent tests it. The cell owns
    // the label as its parent.
    QLabel *m_badge = nullptr;
};

// A cell of the loading grid.
class PlaceholderCell : public QWidget
{
public:
    explicit PlaceholderCell(QWidget *parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("placeholderSlot"));
        // Room for the two painted bars, 6 and 4 high with 2 between them, and 8 of padding above
        // and below: 28 in all. The cell has no children or layout to give it a height, so this
        // sum has to follow the numbers in paintEvent.
        setMinimumHeight(6 + 2 + 4 + 16);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(AppColor::hairlineStrong(), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        painter.setPen(Qt::NoPen);
        // Both bars are placed from the middle, so they stay centred at any width. In a cell 80
        // wide the upper one runs from 29 to 51 and the lower one from 34 to 46.
        const qreal centre = width() / 2.0;
        painter.setBrush(AppColor::hairline());
        painter.drawRoundedRect(QRectF(centre - 11, 8, 22, 6), 3, 3);
        // Applies to what is drawn from here on, which is the lower bar alone; the outline and the
        // upper bar are already painted at full opacity.
        painter.setOpacity(0.7);
        painter.drawRoundedRect(QRectF(centre - 6, 16, 12, 4), 2, 2);
    }
};

} // namespace

// A snapshot counts as a finished fetch, so showEvent asks the source for nothing. The source is
// kept by reference and must outlive the preview.
BookingLinkPreview::BookingLinkPreview(const QString &token, const std::optional<QString> &recipientFirstName,
                                       Mode mode, const std::optional<BookingView> &snapshot, BookingViewSource &source,
                                       QWidget *parent)
    : QWidget(parent)
    , m_token(token)
    , m_firstName(recipientFirstName)
    , m_mode(mode)
    , m_view(snapshot)
    , m_didFetch(snapshot.has_value())
    , m_source(source)
{
    setObjectName(mode == Mode::full ? QStringLiteral("bookingPreviewFull") : QStringLiteral("bookingPreviewCompact"));
    // The layout has to exist before the first rebuild, which adds the content to it. The left
    // margin of 3 in the full look keeps the content off the accent bar that paintEvent draws
    // there.
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(mode == Mode::full ? 3 : 0, 0, 0, 0);
    // The full look alone names the key, in its voice pill, so the compact one has no reason to
    // follow the binding. With this as the receiver, the connection ends with the preview.
    if (mode == Mode::full)
        connect(&HotkeyBinding::shared(), &HotkeyBinding::keyCodeChanged, this, &BookingLinkPreview::rebuild);
    rebuild();
}

// Tells a running fetch to stop. The coroutine may still resume later, which is why runFetch
// checks its pointer and its token before it touches the preview.
BookingLinkPreview::~BookingLinkPreview()
{
    m_lifetime.cancel();
}

BookingLinkPreview *BookingLinkPreview::fromUrl(const QString &url, const std::optional<QString> &recipientFirstName,
                                                Mode mode, QWidget *parent)
{
    // Tests both for no token and for an empty one, so callers must be ready for null. A preview
    // made here has no snapshot and stays in its loading look until it has been shown and
    // answered.
    const std::optional<QString> token = BookingPreviewRules::extractToken(url);
    if (!token || token->isEmpty())
        return nullptr;
    return new BookingLinkPreview(*token, recipientFirstName, mode, std::nullopt, BookingViewSource::shared(),
                                  parent); // parent: the caller's
}

void BookingLinkPreview::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_didFetch)
        return;
    // Set before the request is awaited: showing again while it runs starts no second one.
    m_didFetch = true;
    // The task is detached, so nobody waits for it or owns it. It gets a guarded pointer and
    // copies of the token and the cancellation token instead of relying on this, which may be gone
    // when the answer comes.
    detach(runFetch(QPointer<BookingLinkPreview>(this), &m_source, m_token, m_lifetime.token()),
           "BookingLinkPreview.fetch");
}

// Static, with its parameters taken by value: they live in the coroutine's own frame and stay
// valid across the wait. The source is a plain pointer and has to outlive the request.
QCoro::Task<void> BookingLinkPreview::runFetch(QPointer<BookingLinkPreview> self, BookingViewSource *source,
                                               QString token, CancellationToken cancel)
{
    std::optional<BookingView> view = co_await source->fetch(std::move(token), cancel);
    // This check must come between the wait and the first use of self. The guarded pointer turns
    // null once the widget is destroyed, and a cancelled answer is dropped without a redraw.
    if (!self || cancel.isCancelled())
        co_return;
    // An empty result is stored like any other. The rebuild then draws the loading look once more,
    // and m_didFetch stays true, so a later show does not ask again.
    self->m_view = std::move(view);
    self->rebuild();
}

// Replaces the whole content instead of updating single labels, so each state is built from
// scratch out of m_view, m_mode and the current key. Pointers to widgets inside the content do not
// survive this call.
void BookingLinkPreview::rebuild()
{
    if (m_content) {
        // Deletion waits for the event loop, so old and new content exist side by side for a
        // moment. Hiding the old one first takes it off the screen and out of the layout's space
        // right away.
        m_content->hide();
        m_content->deleteLater();
    }
    m_content = new QWidget(this);
    m_content->setObjectName(QStringLiteral("bookingContent"));
    if (m_mode == Mode::full)
        buildFull(m_content);
    else
        buildCompact(m_content);
    layout()->addWidget(m_content);
    update();
}

// Draws one of three states. Without a view the grid holds placeholders, with a view that has no
// slots a sentence takes the grid's place, and otherwise the slots fill it. The brand row,
// headline and footer are built in all three.
void BookingLinkPreview::buildFull(QWidget *content)
{
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(14, 12, 14, 11);
    column->setSpacing(0);
    // One zone serves both the day label and the slot times below, so the two cannot disagree
    // about which day a slot falls on. The system's zone stands in while there is no view.
    const QTimeZone zone = m_view ? BookingPreviewRules::zoneOf(m_view->time_zone, QTimeZone::systemTimeZone())
                                  : QTimeZone::systemTimeZone();

    auto *brand = new QHBoxLayout;
    brand->setSpacing(8);
    brand->addWidget(new BrandMark(18, true, false, content));
    brand->addWidget(textLabel(QStringLiteral("Ondi"), AppFont::geist(11, QFont::Medium), AppColor::fg(),
                               QStringLiteral("persona"), content));
    auto *divider = new QWidget(content);
    divider->setFixedSize(1, 10);
    setGround(divider, AppColor::hairlineStrong());
    brand->addWidget(divider);
    brand->addWidget(textLabel(BookingPreviewRules::ownerText(m_firstName), AppFont::geist(11), AppColor::muted(),
                               QStringLiteral("ownerText"), content));
    brand->addStretch();
    // The key is read once, while the row is built. The pill follows a new binding only because
    // the constructor connects that change to rebuild.
    const QString keycap = HotkeyHints::keycap(HotkeyKeySpec::label(HotkeyBinding::shared().keyCode()));
    auto *pill = textLabel(QStringLiteral("HELD ") + keycap + QStringLiteral(" \u00B7 4s"),
                           tracked(AppFont::geistMono(8.5), 0.51), AppColor::accentInk(), QStringLiteral("voicePill"),
                           content);
    pill->setContentsMargins(7, 2, 7, 2);
    brand->addWidget(pill);
    column->addLayout(brand);

    column->addSpacing(12);
    auto *headline = new QLabel(content);
    headline->setObjectName(QStringLiteral("headline"));
    headline->setTextFormat(Qt::RichText);
    headline->setText(
        QStringLiteral("<span style=\"font-size:17px;font-weight:500;\">Pick a time for </span>"
                       "<span style=\"font-family:'Instrument Serif';font-size:18px;font-style:italic;\">")
        + BookingPreviewRules::headlineRecipient(m_firstName) + QStringLiteral("</span>"));
    headline->setAccessibleName(QStringLiteral("Pick a time for ")
                                + BookingPreviewRules::headlineRecipient(m_firstName));
    column->addWidget(headline);

    column->addSpacing(6);
    auto *meta = textLabel(
        m_view ? BookingPreviewRules::fullDurationText(*m_view) + QStringLiteral("  \u2022  GOOGLE MEET  \u2022  ")
                + BookingChips::shortTzLabel(m_view->time_zone).toUpper()
               : QStringLiteral("LOADING\u2026"),
        tracked(AppFont::geistMono(9.5), 0.57), AppColor::muted(), QStringLiteral("metaRow"), content);
    column->addWidget(meta);

    column->addSpacing(12);
    // Empty while loading, and also when firstDayLabel has no day to give; both cases fall back to
    // the plain caption.
    const std::optional<QString> day
        = m_view ? BookingPreviewRules::firstDayLabel(*m_view, zone, QLocale()) : std::nullopt;
    column->addWidget(textLabel(day ? day->toUpper() : QStringLiteral("AVAILABILITY"),
                                tracked(AppFont::geistMono(10), 0.8), AppColor::fg(), QStringLiteral("dayRow"),
                                content));

    column->addSpacing(10);
    if (m_view && m_view->slots.isEmpty()) {
        auto *none = textLabel(QStringLiteral("No open windows in the requested range."), AppFont::geist(11.5),
                               AppColor::muted(), QStringLiteral("noWindows"), content);
        none->setContentsMargins(0, 8, 0, 8);
        column->addWidget(none);
    } else {
        auto *grid = new QGridLayout;
        grid->setHorizontalSpacing(6);
        grid->setVerticalSpacing(6);
        // Equal stretch on all five columns, whether or not they hold a cell. With three slots,
        // each cell keeps about a fifth of the width instead of spreading over the row.
        for (int c = 0; c < 5; ++c)
            grid->setColumnStretch(c, 1);
        if (m_view) {
            // Read once before the loop, so that all the slots are worked out against the same
            // moment.
            const QDateTime now = Clock::shared().now();
            // Caps the cells at the limit and keeps the loop within the list when there are fewer
            // slots. Cells run row by row: index 7 lands in row 1, column 2. Index 0 alone is
            // marked as suggested.
            const qsizetype shown = std::min(m_view->slots.size(), BookingPreviewRules::fullSlotLimit);
            for (qsizetype i = 0; i < shown; ++i)
                grid->addWidget(
                    new SlotCell(BookingPreviewRules::slotTime(m_view->slots[i].start, zone, QLocale(), now), i == 0,
                                 content),
                    int(i / 5), int(i % 5));
        } else {
            // Ten placeholders fill two rows of the same five columns.
            for (int i = 0; i < 10; ++i)
                grid->addWidget(new PlaceholderCell(content), i / 5, i % 5);
        }
        column->addLayout(grid);
        // Gets the count of all slots, not of those shown, and adds a line only when there is a
        // text to show.
        if (const std::optional<QString> more
            = m_view ? BookingPreviewRules::fullOverflowText(m_view->slots.size()) : std::nullopt) {
            column->addSpacing(6);
            column->addWidget(
                textLabel(*more, AppFont::geistMono(10), AppColor::muted(), QStringLiteral("fullMore"), content));
        }
    }

    column->addSpacing(12 + 8);
    auto *footer = new QHBoxLayout;
    footer->setSpacing(10);
    QFont serif(QStringLiteral("Instrument Serif"));
    serif.setPixelSize(13);
    serif.setItalic(true);
    // Only a page that has answered can say how long it took.
    if (m_view)
        footer->addWidget(textLabel(QStringLiteral("That took 4 seconds."), serif, AppColor::fg(),
                                    QStringLiteral("footerTook"), content));
    footer->addWidget(textLabel(QStringLiteral("Scheduled by Ondi."), AppFont::geist(11), AppColor::muted(),
                                QStringLiteral("footerBy"), content));
    footer->addStretch();
    // No site to name without a web base.
    const QString host = BookingPreviewRules::footerHost(BookingChips::bookingWebBase());
    if (!host.isEmpty())
        footer->addWidget(textLabel(host + QStringLiteral(" \u2197"), tracked(AppFont::geistMono(9.5), 0.38),
                                    AppColor::accentInk(), QStringLiteral("footerHost"), content));
    column->addLayout(footer);
}

// The same three states as the full look, in two rows. The meta text on the right of the header
// appears only with a view, since it is worked out from one.
void BookingLinkPreview::buildCompact(QWidget *content)
{
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(10, 8, 10, 8);
    column->setSpacing(6);
    auto *header = new QHBoxLayout;
    header->setSpacing(8);
    header->addWidget(new BrandMark(14, true, false, content));
    header->addWidget(textLabel(QStringLiteral("Pick a time"), AppFont::geist(11.5, QFont::Medium),
                                QColor::fromRgbF(0.96, 0.96, 0.96), QStringLiteral("compactTitle"), content));
    header->addStretch();
    if (m_view)
        header->addWidget(textLabel(BookingPreviewRules::compactMetaText(*m_view),
                                    tracked(AppFont::geistMono(9.5), 0.57), whiteAt(0.5), QStringLiteral("compactMeta"),
                                    content));
    column->addLayout(header);

    auto *times = new QHBoxLayout;
    times->setSpacing(4);
    // The order of the tests matters: the next branch is reached with a view only when its list is
    // empty, which leaves the last one for a preview that has no view yet.
    if (m_view && !m_view->slots.isEmpty()) {
        const QTimeZone zone = BookingPreviewRules::zoneOf(m_view->time_zone, QTimeZone::systemTimeZone());
        const QDateTime now = Clock::shared().now();
        const qsizetype shown = std::min(m_view->slots.size(), BookingPreviewRules::compactSlotLimit);
        for (qsizetype i = 0; i < shown; ++i) {
            const auto slot = BookingPreviewRules::slotTime(m_view->slots[i].start, zone, QLocale(), now);
            auto *pill = textLabel(slot.time + u' ' + slot.period, AppFont::geist(11, QFont::Medium),
                                   QColor::fromRgbF(0.96, 0.96, 0.96), QStringLiteral("compactSlot"), content);
            pill->setContentsMargins(7, 4, 7, 4);
            times->addWidget(pill);
        }
        // Counts from the full list as well, so the text can allow for the slots that the limit
        // left out.
        if (const std::optional<QString> more = BookingPreviewRules::compactOverflowText(m_view->slots.size())) {
            auto *count
                = textLabel(*more, AppFont::geistMono(10), whiteAt(0.5), QStringLiteral("compactMore"), content);
            count->setContentsMargins(6, 0, 6, 0);
            times->addWidget(count);
        }
    } else if (m_view) {
        // A page that answered with no open windows is not still loading.
        times->addWidget(textLabel(QStringLiteral("No open windows in the requested range."), AppFont::geist(11),
                                   whiteAt(0.5), QStringLiteral("compactNoWindows"), content));
    } else {
        times->addWidget(textLabel(QStringLiteral("Loading times\u2026"), AppFont::geist(11), whiteAt(0.5),
                                   QStringLiteral("compactLoading"), content));
    }
    times->addStretch();
    column->addLayout(times);
}

// Paints only what lies behind the content. The compact look ends after its translucent panel; the
// full one goes on with a gradient ground, a border and the accent bar, which comes last so that
// it covers the border on the left.
void BookingLinkPreview::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF shape = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (m_mode == Mode::compact) {
        painter.setBrush(whiteAt(0.04));
        painter.setPen(QPen(whiteAt(0.08), 1));
        painter.drawRoundedRect(shape, 8, 8);
        return;
    }
    QLinearGradient ground(shape.topLeft(), shape.bottomRight());
    ground.setColorAt(0, AppColor::paper());
    ground.setColorAt(1, AppColor::bgElev());
    painter.setBrush(ground);
    painter.setPen(QPen(AppColor::hairline(), 1));
    painter.drawRoundedRect(shape, 12, 12);
    // Runs over the full height, so the fade stretches with the preview. At a height of 200 the
    // accent is solid at the top, at 40% by 100 and gone at 200.
    QLinearGradient bar(0, 0, 0, height());
    bar.setColorAt(0, AppColor::accent());
    QColor mid = AppColor::accent();
    mid.setAlphaF(0.4f);
    bar.setColorAt(0.5, mid);
    bar.setColorAt(1, Qt::transparent);
    painter.setPen(Qt::NoPen);
    painter.setBrush(bar);
    // The width of 3 matches the left margin set in the constructor. The radius is half of that,
    // which rounds the ends fully.
    painter.drawRoundedRect(QRectF(0, 0, 3, height()), 1.5, 1.5);
}

} // namespace quillstead
