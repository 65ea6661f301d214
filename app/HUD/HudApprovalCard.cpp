/*
 * Builds the HUD card for one pending approval and keeps its hold progress and height in step with
 * HudState. The constructor lays out everything once from the texts HudApprovalCopy gives for the
 * request: icon, headline and body in a scroll area, then the key hint and the progress bar. After
 * that only the progress, the key's label and the height change. Progress is pulled from the state
 * by refresh; the height goes the other way, measured when the card is shown or its content
 * changes its layout, and reported only when it differs from the last value.
 */
#include "app/HUD/HudApprovalCard.h"

#include "app/HUD/HudApprovalCopy.h"
#include "app/HUD/HudState.h"
#include "app/HUD/SlackApprovalBody.h"
#include "app/Main/Design/AppScrollView.h"
#include "app/Main/Design/BrandGlyphs.h"
#include "app/Services/Voice/HotkeyKeys.h"
#include "ui/DesignTokens.h"
#include "ui/LineLimitedText.h"
#include "ui/TextLabel.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace quillstead {

namespace {

using HudApprovalCopy::Fit;
using HudApprovalCopy::Piece;
using HudApprovalCopy::Style;

// Used both to draw a piece and to measure it for the headline's baseline, so the two cannot drift
// apart. The return after the switch covers a value outside the listed styles.
QFont fontOf(Style style)
{
    switch (style) {
    case Style::label:
    case Style::separatorDot:
    case Style::trailer:
    case Style::noteText:
    case Style::detailText:
        return AppFont::system(12);
    case Style::title:
        return AppFont::system(13.5, QFont::DemiBold);
    case Style::mainText:
        return AppFont::system(13);
    case Style::mailSubject:
        return AppFont::system(13, QFont::Medium);
    case Style::mailBody:
        return AppFont::system(12.5);
    // The generic family is set outright and the style hint guides the font matching if it is not
    // found. Absolute spacing is in pixels, so it does not grow with the font size.
    case Style::signatureCaption: {
        QFont font = AppFont::system(9.5);
        font.setStyleHint(QFont::Monospace);
        font.setFamilies({QStringLiteral("monospace")});
        font.setLetterSpacing(QFont::AbsoluteSpacing, 0.76);
        return font;
    }
    case Style::signatureText:
        return AppFont::system(11.5);
    }
    return AppFont::system(12);
}

// Kept apart from fontOf because styles with the same font can differ in colour, as label and
// separatorDot do.
QColor colourOf(Style style)
{
    switch (style) {
    case Style::label:
    case Style::trailer:
    case Style::noteText:
    case Style::signatureText:
        return HudColors::white(1, 0.55);
    case Style::title:
        return HudColors::white(0.96);
    case Style::separatorDot:
        return HudColors::white(1, 0.35);
    case Style::mainText:
        return HudColors::white(0.92);
    case Style::detailText:
        return HudColors::white(1, 0.7);
    case Style::mailSubject:
        return HudColors::white(0.95);
    case Style::mailBody:
        return HudColors::white(1, 0.78);
    case Style::signatureCaption:
        return HudColors::white(1, 0.55);
    }
    return Qt::white;
}

// A wrapping text that asks for its whole first line: QLabel's own hint for a wrapping text is a
// quarter of eighty characters, which wraps a short title and leaves what follows it far out.
class NaturalWidthLabel final : public QLabel
{
public:
    using QLabel::QLabel;
    QSize sizeHint() const override
    {
        const QString line = text().section(QLatin1Char('\n'), 0, 0);
        // Rounded up with one pixel to spare, so that a fraction lost in rounding cannot wrap the
        // last word: an advance of 120.3 gives 122.
        const int natural = int(std::ceil(QFontMetricsF(font()).horizontalAdvance(line))) + 1;
        // The cap includes the margins. A line that needs 600 gets 480 and wraps, and the height
        // below is taken for that same width.
        const int width = std::min(natural + contentsMargins().left() + contentsMargins().right(), 480);
        return {width, heightForWidth(width)};
    }
};

// In a row (a headline) a wrapping text asks for its natural width; in a column it takes the column's.
QWidget *pieceWidget(const Piece &piece, QWidget *parent, bool inRow = false)
{
    // A line limit takes precedence: fit, selectable and inRow have no effect on such a piece.
    if (piece.lineLimit > 0) {
        auto *text = new LineLimitedText(parent);
        text->setObjectName(QStringLiteral("hudApprovalText"));
        text->setTextFont(fontOf(piece.style));
        text->setColour(colourOf(piece.style));
        text->setMaximumLines(piece.lineLimit);
        text->setText(piece.text);
        return text;
    }
    // Only a wrapping piece in a row needs the wider hint; a fixed one does not wrap, so the
    // ordinary label's hint already covers its text.
    QLabel *label = inRow && piece.fit != Fit::fixed ? new NaturalWidthLabel(parent) : new QLabel(parent);
    styleTextLabel(label, fontOf(piece.style), colourOf(piece.style), QStringLiteral("hudApprovalText"));
    label->setText(piece.text);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    if (piece.fit == Fit::fixed)
        label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    else
        label->setWordWrap(true);
    // Selectable text is also given an accessible name, cut to its first 80 characters so a long
    // body is not carried whole.
    if (piece.selectable) {
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        label->setAccessibleName(piece.text.left(80));
    }
    return label;
}

// The pieces stand one after the other at their natural widths (a long title wraps), so a suffix
// follows the title. Not centred, they sit on the first line's baseline: each is lowered by the
// ascent it lacks against the tallest font of the line.
QWidget *headlineWidget(const HudApprovalRequest &request, QWidget *parent)
{
    const HudApprovalCopy::Headline headline = HudApprovalCopy::headline(request);
    auto *widget = new QWidget(parent);
    widget->setObjectName(QStringLiteral("hudApprovalHeadline"));
    auto *layout = new QHBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    qreal ascent = 0;
    // A first pass over all pieces, since each one's offset depends on the tallest ascent of the
    // whole line.
    for (const Piece &piece : headline.pieces)
        ascent = std::max(ascent, QFontMetricsF(fontOf(piece.style)).ascent());
    for (const Piece &piece : headline.pieces) {
        QWidget *w = pieceWidget(piece, widget, true);
        if (headline.centred) {
            layout->addWidget(w, 0, Qt::AlignVCenter);
            continue;
        }
        auto *cell = new QVBoxLayout;
        // With a tallest ascent of 13 and 11.4 for this piece, the gap of 1.6 rounds to a top
        // margin of 2; the tallest piece itself gets 0.
        cell->setContentsMargins(0, int(std::lround(ascent - QFontMetricsF(fontOf(piece.style)).ascent())), 0, 0);
        cell->setSpacing(0);
        cell->addWidget(w);
        // Takes up the height left when a neighbour wraps onto more lines, so this piece stays on
        // the first line.
        cell->addStretch(1);
        layout->addLayout(cell);
    }
    // Spare width goes to the right end instead of being spread between the pieces.
    layout->addStretch(1);
    return widget;
}

// Adds one row for each body element, in the order the copy gives them; the gaps between the rows
// come from the copy too.
QWidget *bodyWidget(const HudApprovalRequest &request, const std::shared_ptr<SlackDirectorySource> &directory,
                    Clock &clock, const BookingPreviewFactory &bookingPreview, QWidget *parent)
{
    const HudApprovalCopy::Body body = HudApprovalCopy::body(request);
    auto *widget = new QWidget(parent);
    widget->setObjectName(QStringLiteral("hudApprovalBody"));
    auto *layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(body.spacing);
    for (const HudApprovalCopy::BodyElement &element : body.elements) {
        switch (element.kind) {
        case HudApprovalCopy::BodyElement::Kind::text:
            layout->addWidget(pieceWidget(element.piece, widget));
            break;
        case HudApprovalCopy::BodyElement::Kind::bookingPreview:
            // The factory may be unset and may also return null. In both cases no row is added, so
            // no empty gap is left in the column.
            if (QWidget *preview = bookingPreview ? bookingPreview(element.token, element.firstName, widget) : nullptr)
                layout->addWidget(preview);
            break;
        // Only the piece's text is handed over: its style and line limit do not apply to this
        // widget.
        case HudApprovalCopy::BodyElement::Kind::slackMessage: {
            auto *slack = new SlackApprovalBody(directory, clock, widget);
            slack->setMessage(element.piece.text);
            layout->addWidget(slack);
            break;
        }
        // Caption and text share a column of their own, so their gap stays at 3 whatever spacing
        // the body uses.
        case HudApprovalCopy::BodyElement::Kind::signature: {
            auto *block = new QWidget(widget);
            block->setObjectName(QStringLiteral("hudSignature"));
            auto *column = new QVBoxLayout(block);
            column->setContentsMargins(0, 2, 0, 0);
            column->setSpacing(3);
            column->addWidget(pieceWidget(Piece{QStringLiteral("SIGNATURE"), Style::signatureCaption}, block));
            column->addWidget(pieceWidget(element.piece, block));
            layout->addWidget(block);
            break;
        }
        }
    }
    return widget;
}

} // namespace

// --- HudProgressBar -----------------------------------------------------------------------------

HudProgressBar::HudProgressBar(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("hudApprovalProgress"));
    setFixedHeight(6);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// Does not cap at the track: 200 at 0.25 gives 50, but at 1.5 it gives 300, and paintEvent does
// the limiting. NaN needs its own test because NaN < 0 is false.
qreal HudProgressBar::fillWidth(qreal trackWidth, double progress)
{
    const double width = trackWidth * progress;
    return std::isnan(width) || width < 0 ? 0 : width;
}

void HudProgressBar::setProgress(double progress)
{
    // An unchanged value costs no repaint, so refresh may be called freely.
    if (m_progress == progress)
        return;
    m_progress = progress;
    update();
}

void HudProgressBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath track;
    track.addRoundedRect(QRectF(rect()), 3, 3);
    painter.fillPath(track, HudColors::white(1, 0.08));
    const qreal fill = std::min<qreal>(fillWidth(width(), m_progress), width());
    // At zero only the track is drawn.
    if (fill <= 0)
        return;
    // The gradient runs over the filled part, not the whole track, so both end colours show at any
    // progress.
    QLinearGradient gradient(0, 0, fill, 0);
    gradient.setColorAt(0, AppColor::accentBright());
    gradient.setColorAt(1, AppColor::accent());
    QPainterPath bar;
    bar.addRoundedRect(QRectF(0, 0, fill, height()), 3, 3);
    painter.fillPath(bar, gradient);
}

// --- HudApprovalCard ----------------------------------------------------------------------------

HudApprovalCard::HudApprovalCard(HudState &state, const HudApprovalRequest &request, const QString &assistantKeyLabel,
                                 std::shared_ptr<SlackDirectorySource> directory, Clock &clock,
                                 const BookingPreviewFactory &bookingPreview, QWidget *parent)
    : HudCard(Look::glass, parent)
    , m_state(state)
{
    setObjectName(QStringLiteral("hudApprovalCard"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(12);

    m_content = new QWidget;
    m_content->setObjectName(QStringLiteral("hudApprovalContent"));
    auto *row = new QHBoxLayout(m_content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    // The tile gets no symbol or colour of its own, because the GlyphIcon added to its layout
    // draws the icon.
    auto *tile = new HudIconTile(HudApprovalCopy::iconBackground(request), QString(), QColor(), m_content);
    tile->setObjectName(QStringLiteral("hudApprovalIcon"));
    const bool linear = HudApprovalCopy::usesLinearGlyph(request);
    // The brand glyph is passed for Linear only; for the others nullopt leaves the icon to the
    // symbol.
    auto *glyph = new GlyphIcon(linear ? std::optional<BrandGlyph>(BrandGlyph::linear) : std::nullopt,
                                HudApprovalCopy::iconSymbol(request), 14, QFont::DemiBold,
                                HudApprovalCopy::iconForeground(request), tile);
    tile->layout()->addWidget(glyph);
    row->addWidget(tile, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(6);
    texts->addWidget(headlineWidget(request, m_content));
    texts->addWidget(bodyWidget(request, directory, clock, bookingPreview, m_content));
    // A panel at its least height has room to spare: it goes under the body, not between the lines.
    texts->addStretch(1);
    row->addLayout(texts, 1);
    // Lets the card notice when the content is resized or asks for a new layout later on. Events
    // that arrive while the constructor is still running are dropped by the visibility check in
    // reportContentHeight, which matters because measuring needs m_scroll.
    m_content->installEventFilter(this);

    m_scroll = new AppScrollView(ScrollerChrome::dark, m_content, this);
    m_scroll->setObjectName(QStringLiteral("hudApprovalScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Viewport and content both leave their background unpainted, so the card's glass look shows
    // through.
    m_scroll->viewport()->setAutoFillBackground(false);
    m_content->setAutoFillBackground(false);
    // Scrolling the card must not take the keyboard focus.
    m_scroll->setFocusPolicy(Qt::NoFocus);
    // The scroll area alone stretches. The hint and the bar stand below it and outside it, so they
    // stay in view while a long body scrolls.
    outer->addWidget(m_scroll, 1);

    auto *hint = new QHBoxLayout;
    hint->setSpacing(8);
    hint->addWidget(textLabel(QStringLiteral("Hold"), AppFont::system(11), HudColors::white(1, 0.6),
                              QStringLiteral("hudApprovalHold"), this));
    // Kept in a member because setAssistantKeyLabel can change it later; both ways pass the label
    // through HotkeyHints::name.
    m_keyCap = new HudKeyCap(HotkeyHints::name(assistantKeyLabel), HudKeyCap::Size::small, this);
    hint->addWidget(m_keyCap);
    hint->addWidget(textLabel(HudApprovalCopy::hintText(request), AppFont::system(11), HudColors::white(1, 0.6),
                              QStringLiteral("hudApprovalHint"), this));
    hint->addStretch(1);
    outer->addLayout(hint);

    m_progress = new HudProgressBar(this);
    outer->addWidget(m_progress);
    // The padding sits on the card itself while the outer layout's margins are zero, so it is not
    // counted twice.
    setContentsMargins(16, 14, 16, 14);
    // Must come after the bar is made; it picks up a hold that is already under way.
    refresh();
}

// Reads the state and does not subscribe to it, so it has to be called whenever the approval
// progress changes.
void HudApprovalCard::refresh()
{
    m_progress->setProgress(m_state.approvalProgress());
}

void HudApprovalCard::setAssistantKeyLabel(const QString &label)
{
    m_keyCap->setLabel(HotkeyHints::name(label));
}

// Wrapping text grows taller as it gets narrower, so the height is taken at the viewport's present
// width; without a width, or for content whose height does not depend on it, the size hint serves.
// The hint row, the bar and the card's margins are not included.
int HudApprovalCard::measuredContentHeight() const
{
    const int width = m_scroll->viewport()->width();
    const qreal height = m_content->hasHeightForWidth() && width > 0 ? m_content->heightForWidth(width)
                                                                     : m_content->sizeHint().height();
    return int(std::ceil(height));
}

void HudApprovalCard::reportContentHeight()
{
    // Before it is shown the card has no width yet, and a height measured at a stray width would
    // size the panel for nothing.
    if (!isVisible())
        return;
    const int height = measuredContentHeight();
    // Ends the circle in which a reported height resizes the panel, the panel resizes the content,
    // and the content reports again.
    if (m_reported == height)
        return;
    // Stored before the state is told, so a resize triggered from inside that call with the same
    // height returns at once.
    m_reported = height;
    m_state.setApprovalContentHeight(height);
}

// Resize covers a new width, LayoutRequest a child whose size hint has changed. The event is then
// passed on to the base class, not swallowed.
bool HudApprovalCard::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_content && (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest))
        reportContentHeight();
    return HudCard::eventFilter(watched, event);
}

// The first useful measurement: layout events that came before the card was visible were ignored,
// so without this call the height could go unreported until the next change.
void HudApprovalCard::showEvent(QShowEvent *event)
{
    HudCard::showEvent(event);
    reportContentHeight();
}

} // namespace quillstead
