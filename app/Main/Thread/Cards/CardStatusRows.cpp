/*
 * Builds the rows that end a proposal card, plus the link chip and footer strip that go with them.
 * forStatus picks a row by status, failed hands a blocked message to policyNotice, and the row
 * builders pass their line through markOutcome, which sets the property that isOutcome and the
 * accessibility factory read. CardAppliedRow sets an applied row and an optional link side by side
 * or stacked, without a layout. CardExternalLink and CardAppliedRow work out their size in one
 * method and draw or place in another with the same sums, so a changed gap has to change in both.
 */
#include "app/Main/Thread/Cards/CardStatusRows.h"

#include "app/Services/Desktop/ExternalOpener.h"
#include "core/Actions/Policy/OrgPolicy.h"
#include "ui/ActivitySpinner.h"
#include "ui/DesignTokens.h"
#include "ui/RoundedPanel.h"
#include "ui/SymbolGlyphs.h"
#include "ui/TextLabel.h"

#include <QAccessibleWidget>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

namespace quillstead {

namespace CardStatusRow {

namespace {

// A dynamic property, so a plain QWidget, a QLabel and a RoundedPanel can all carry the mark
// without a common base class.
const char *const outcomeProperty = "cardOutcome";

// Gives marked widgets the StaticText role. For other objects it returns null, which lets Qt go on
// to its other factories.
QAccessibleInterface *outcomeAccessible(const QString &, QObject *object)
{
    // Asked once per object, before any class's own interface.
    if (object && object->isWidgetType() && object->property(outcomeProperty).toBool())
        return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::StaticText);
    return nullptr;
}

// The layout is always a QHBoxLayout; executing, applied and failed rely on that when they
// static_cast row->layout().
QWidget *line(QWidget *parent, const QString &name)
{
    auto *row = new QWidget(parent); // parent: the caller's
    row->setObjectName(name);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    return row;
}

QLabel *glyph(QStringView symbol, qreal size, const QColor &colour, QWidget *parent)
{
    return textLabel(SymbolGlyphs::text(symbol), SymbolGlyphs::font(size), colour, QStringLiteral("statusSymbol"),
                     parent);
}

// A symbol set before a wrapping text stands centred on the text's first line, not above its middle.
void centreOnFirstLine(QLabel *symbol, const QFont &textFont)
{
    // The label becomes at least one text line tall, so with Qt::AlignTop in the row its centre
    // falls on the middle of the first line, however many lines the text wraps to. The font passed
    // must be the one the text uses.
    symbol->setMinimumHeight(QFontMetrics(textFont).height());
    symbol->setAlignment((symbol->alignment() & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter);
}

} // namespace

void markOutcome(QWidget *line, const QString &spoken)
{
    // A function-local static runs its initialiser on the first call only, so the factory is
    // installed once however many lines are marked.
    static const bool registered = [] {
        QAccessible::installFactory(outcomeAccessible);
        return true;
    }();
    Q_UNUSED(registered);
    // Set before the accessible name: changing the name can make Qt create the widget's interface,
    // and the factory must find the mark by then.
    line->setProperty(outcomeProperty, true);
    line->setFocusPolicy(Qt::TabFocus);
    line->setAccessibleName(spoken);
}

bool isOutcome(const QWidget *widget)
{
    // A widget that was never marked has no such property; the invalid QVariant reads as false.
    return widget->property(outcomeProperty).toBool();
}

QWidget *executing(const QString &label, QWidget *parent)
{
    QWidget *row = line(parent, QStringLiteral("cardStatusExecuting"));
    markOutcome(row, label);
    row->layout()->addWidget(new ActivitySpinner(12, row));
    row->layout()->addWidget(
        textLabel(label, AppFont::geist(12.5), AppColor::muted(), QStringLiteral("statusText"), row));
    // The closing stretch takes the spare width and keeps spinner and words together at the left.
    static_cast<QHBoxLayout *>(row->layout())->addStretch();
    return row;
}

QWidget *applied(const QString &label, QWidget *parent)
{
    QWidget *row = line(parent, QStringLiteral("cardStatusApplied"));
    markOutcome(row, label);
    row->layout()->addWidget(glyph(u"checkmark.circle.fill", 12, AppColor::good(), row));
    row->layout()->addWidget(
        textLabel(label, AppFont::geist(12.5), AppColor::good(), QStringLiteral("statusText"), row));
    static_cast<QHBoxLayout *>(row->layout())->addStretch();
    return row;
}

QWidget *failed(const QString &message, QWidget *parent)
{
    // Checked before any row is made, so a blocked message yields just the notice, which marks
    // itself.
    if (OrgPolicyCopy::isBlockedMessage(message))
        return policyNotice(message, parent);
    QWidget *row = line(parent, QStringLiteral("cardStatusFailed"));
    markOutcome(row, message);
    auto *layout = static_cast<QHBoxLayout *>(row->layout());
    QLabel *symbol = glyph(u"exclamationmark.circle", 12, AppColor::dangerFg(), row);
    centreOnFirstLine(symbol, AppFont::geist(11.5));
    layout->addWidget(symbol, 0, Qt::AlignTop);
    auto *text = textLabel(message, AppFont::geist(11.5), AppColor::dangerFg(), QStringLiteral("statusText"), row);
    text->setWordWrap(true);
    // Stretch 1 gives the text the width left beside the symbol, and the wrapping works within it.
    // Both are aligned to the top so the symbol stays with the first line.
    layout->addWidget(text, 1, Qt::AlignTop);
    return row;
}

QLabel *rejected(const QString &text, QWidget *parent)
{
    QLabel *label
        = textLabel(text, AppFont::geist(12.5), AppColor::muted2(), QStringLiteral("cardStatusRejected"), parent);
    // The label is the whole line here, so it carries the mark itself, with no row around it.
    markOutcome(label, text);
    return label;
}

QWidget *forStatus(ProposalStatus status, const CardStatusWords &rows, QWidget *parent)
{
    // Pending and failed are listed instead of left to a default, so a compiler that checks enum
    // switches can point out a status added later. Callers have to expect null for these two.
    switch (status) {
    case ProposalStatus::executing:
        return executing(rows.working, parent);
    case ProposalStatus::applied:
        return applied(rows.done, parent);
    case ProposalStatus::rejected:
        return rejected(rows.discarded, parent);
    case ProposalStatus::pending:
    case ProposalStatus::failed:
        break;
    }
    return nullptr;
}

QString retryText(bool answerLost)
{
    return answerLost ? QStringLiteral("Try again") : QStringLiteral("Retry");
}

CardStatusWords endRows(const QString &working, const QString &done)
{
    // Filled by position, so the order has to follow the fields of CardStatusWords. The first and
    // fourth stay empty.
    return {QString(), working, done, QString(), QStringLiteral("Discarded")};
}

QWidget *policyNotice(const QString &message, QWidget *parent)
{
    // The text colour at 8 percent opacity serves as the ground, so the notice keeps to one hue.
    QColor ground = AppColor::muted();
    ground.setAlphaF(0.08);
    auto *notice = new RoundedPanel(ground, 7, std::nullopt, parent); // parent: the caller's
    notice->setObjectName(QStringLiteral("cardPolicyNotice"));
    markOutcome(notice, message);
    auto *layout = new QHBoxLayout(notice);
    layout->setContentsMargins(8, 5, 8, 5);
    layout->setSpacing(6);
    QFont symbolFont = SymbolGlyphs::font(11);
    symbolFont.setWeight(QFont::Medium);
    QLabel *symbol = textLabel(SymbolGlyphs::text(u"building.2"), symbolFont, AppColor::muted(),
                               QStringLiteral("statusSymbol"), notice);
    centreOnFirstLine(symbol, AppFont::geist(11.5));
    layout->addWidget(symbol, 0, Qt::AlignTop);
    auto *text = textLabel(message, AppFont::geist(11.5), AppColor::muted(), QStringLiteral("statusText"), notice);
    text->setWordWrap(true);
    layout->addWidget(text, 1, Qt::AlignTop);
    return notice;
}

} // namespace CardStatusRow

namespace {

// Gap between the leading icon and the title; sizeHint and paintEvent both add it.
constexpr int chipSpacing = 5;

// Shared by measuring and painting. With different fonts the chip would be too wide or would cut
// off its last mark.
QFont chipSymbolFont()
{
    QFont font = SymbolGlyphs::font(10.5);
    font.setWeight(QFont::Medium);
    return font;
}

} // namespace

CardExternalLink::CardExternalLink(const QString &title, const QUrl &url, const std::optional<QString> &leadingIcon,
                                   QWidget *parent)
    : QAbstractButton(parent)
    , m_url(url)
    , m_icon(leadingIcon)
{
    setObjectName(QStringLiteral("cardExternalLink"));
    setText(title);
    setFont(AppFont::geist(11.5));
    // A chip as wide as its words, whatever column holds it.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The spoken name says what the arrow mark shows only to the eye.
    setAccessibleName(title + QStringLiteral(", opens in your browser"));
    // Only web addresses leave the application.
    setEnabled(ExternalOpener::isWebLink(url));
    // Reads m_url at the time of the click. A disabled button emits no clicked for mouse or
    // keyboard, so the setEnabled above decides whether this runs.
    connect(this, &QAbstractButton::clicked, this, [this] { ExternalOpener::openWebLink(m_url); });
}

QString CardExternalLink::trailingMark() const
{
    // A title that ends in its own arrow already says where it goes; a second mark would repeat it.
    if (text().endsWith(u'\u2192'))
        return {};
    return SymbolGlyphs::text(u"arrow.up.forward.square");
}

// Adds up what paintEvent draws: 9 points of inset at each end, the title, 2 points and the mark
// if there is one, and the icon with its gap. With a title 80 wide, a mark of 12 and an icon of 11
// that is 9 + 80 + 14 + 9 = 112, then 16 more, 128. The height is the taller font plus 6.
QSize CardExternalLink::sizeHint() const
{
    const QFontMetrics text(font());
    const QFontMetrics symbols(chipSymbolFont());
    const QString mark = trailingMark();
    int width = 9 + text.horizontalAdvance(text.elidedText(this->text(), Qt::ElideNone, 10000))
        + (mark.isEmpty() ? 0 : 2 + symbols.horizontalAdvance(mark)) + 9;
    if (m_icon)
        width += symbols.horizontalAdvance(SymbolGlyphs::text(*m_icon)) + chipSpacing;
    return {width, std::max(text.height(), symbols.height()) + 6};
}

void CardExternalLink::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a pixel in on each side puts the 1-wide outline on pixel centres, inside the widget.
    // Half the remaining height as radius makes the ends round: 22 high gives 21 and a radius of
    // 10.5.
    const QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal radius = bounds.height() / 2;
    painter.setPen(QPen(AppColor::linkHairline(), 1));
    painter.setBrush(AppColor::linkSoft());
    painter.drawRoundedRect(bounds, radius, radius);
    QColor ink = AppColor::link();
    if (!isEnabled())
        ink = AppColor::muted();
    painter.setPen(ink);
    // x moves right past each drawn part by the same amounts sizeHint counted.
    int x = 9;
    const QFont symbols = chipSymbolFont();
    if (m_icon) {
        painter.setFont(symbols);
        const QString icon = SymbolGlyphs::text(*m_icon);
        painter.drawText(QRect(x, 0, width(), height()), Qt::AlignVCenter, icon);
        x += QFontMetrics(symbols).horizontalAdvance(icon) + chipSpacing;
    }
    painter.setFont(font());
    painter.drawText(QRect(x, 0, width(), height()), Qt::AlignVCenter, text());
    const QString mark = trailingMark();
    if (mark.isEmpty())
        return;
    x += QFontMetrics(font()).horizontalAdvance(text()) + 2;
    painter.setFont(symbols);
    painter.drawText(QRect(x, 0, width(), height()), Qt::AlignVCenter, mark);
}

// The override cursor is a stack for the whole application, so a push without its pop would leave
// the hand showing everywhere.
void CardExternalLink::setHovering(bool hovering)
{
    // Pushes and pops stay paired: a repeated report changes nothing.
    if (hovering == m_hovering)
        return;
    m_hovering = hovering;
    if (hovering)
        QGuiApplication::setOverrideCursor(Qt::PointingHandCursor);
    else
        QGuiApplication::restoreOverrideCursor();
}

void CardExternalLink::enterEvent(QEnterEvent *event)
{
    QAbstractButton::enterEvent(event);
    // A disabled chip opens nothing, so it does not show the hand.
    if (isEnabled())
        setHovering(true);
}

void CardExternalLink::leaveEvent(QEvent *event)
{
    QAbstractButton::leaveEvent(event);
    setHovering(false);
}

// A chip can be hidden while the pointer is over it; dropping the hover here does not depend on a
// leave event to restore the cursor.
void CardExternalLink::hideEvent(QHideEvent *event)
{
    QAbstractButton::hideEvent(event);
    setHovering(false);
}

// The receipt is built as a child of this row, and a link, if given, is reparented to it, so both
// are deleted with it. The link may be null; there is no layout, and place sets the geometry.
CardAppliedRow::CardAppliedRow(const QString &receipt, QWidget *link, QWidget *parent)
    : QWidget(parent)
    , m_receipt(CardStatusRow::applied(receipt, this))
    , m_link(link)
{
    setObjectName(QStringLiteral("cardAppliedRow"));
    if (m_link)
        m_link->setParent(this);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

QSize CardAppliedRow::sizeHint() const
{
    const QSize receipt = m_receipt->sizeHint();
    if (!m_link)
        return receipt;
    const QSize link = m_link->sizeHint();
    return {receipt.width() + 10 + link.width(), std::max(receipt.height(), link.height())};
}

// The narrowest form is the stacked one: its width is the wider of the two parts. No link fits
// beside the receipt at width 0, so heightForWidth(0) gives the stacked height.
QSize CardAppliedRow::minimumSizeHint() const
{
    const int receipt = m_receipt->minimumSizeHint().width();
    return {m_link ? std::max(receipt, m_link->sizeHint().width()) : receipt, heightForWidth(0)};
}

// With a receipt of 120 by 16 and a link of 90 by 22, one line needs 120 + 10 + 90 = 220. At 220
// the height is 22; at 219 it is 16 + 8 + 22 = 46.
int CardAppliedRow::heightForWidth(int width) const
{
    const QSize receipt = m_receipt->sizeHint();
    if (!m_link)
        return receipt.height();
    const QSize link = m_link->sizeHint();
    if (receipt.width() + 10 + link.width() <= width)
        return std::max(receipt.height(), link.height());
    return receipt.height() + 8 + link.height();
}

void CardAppliedRow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    place(width());
}

void CardAppliedRow::place(int width)
{
    const QSize receipt = m_receipt->sizeHint();
    if (!m_link) {
        m_stacked = false;
        m_receipt->setGeometry(0, 0, width, height());
        return;
    }
    const QSize link = m_link->sizeHint();
    // The exact opposite of the test in heightForWidth. If the two differed, the row would be
    // given the height of one arrangement and drawn in the other.
    m_stacked = receipt.width() + 10 + link.width() > width;
    if (!m_stacked) {
        // The lower part is centred against the taller: a receipt 16 high beside a link 22 high
        // starts at y 3.
        const int lineHeight = std::max(receipt.height(), link.height());
        m_receipt->setGeometry(0, (lineHeight - receipt.height()) / 2, receipt.width(), receipt.height());
        m_link->setGeometry(receipt.width() + 10, (lineHeight - link.height()) / 2, link.width(), link.height());
    } else {
        m_receipt->setGeometry(0, 0, width, receipt.height());
        m_link->setGeometry(0, receipt.height() + 8, link.width(), link.height());
    }
    // Asks the parent's layout to read the size hints again. They depend on the children's hints,
    // not on m_stacked or the geometry set here.
    updateGeometry();
}

CardExternalLink *externalLink(const QString &title, const QString &address, QWidget *parent)
{
    const QUrl url(address, QUrl::StrictMode);
    // An address without a scheme, such as "docs/page", is valid but relative and gives no chip.
    // An absolute one with a scheme that is not for the web still gets a chip, which its
    // constructor disables.
    if (address.isEmpty() || !url.isValid() || url.isRelative())
        return nullptr;
    return new CardExternalLink(title, url, std::nullopt, parent);
}

CardFooterWell::CardFooterWell(QWidget *content, QWidget *parent)
    : QWidget(parent)
    , m_content(content)
{
    setObjectName(QStringLiteral("cardFooterWell"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(15, 12, 15, 12);
    layout->setSpacing(0);
    layout->addWidget(content, 1); // reparents: the well owns its row
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

// Starts with just a stretch in the row; add depends on it being the last item.
CardFooterWell *CardFooterWell::buttonRow(QWidget *parent)
{
    auto *row = new QWidget; // the well takes it
    auto *buttons = new QHBoxLayout(row);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(8);
    buttons->addStretch();
    return new CardFooterWell(row, parent);
}

void CardFooterWell::add(QWidget *button)
{
    // Works on a well from buttonRow; content with another kind of layout, or none, gives null
    // here.
    auto *buttons = qobject_cast<QBoxLayout *>(m_content->layout());
    Q_ASSERT(buttons);
    // With only the stretch, count is 1 and the button goes in at 0; after two buttons count is 3
    // and the next goes in at 2, so call order is reading order.
    buttons->insertWidget(buttons->count() - 1, button); // before the closing stretch
}

void CardFooterWell::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QColor ground = AppColor::softer();
    ground.setAlphaF(0.55);
    painter.fillRect(rect(), ground);
    // Drawn after the ground, so the hairline keeps its own colour.
    painter.fillRect(QRect(0, 0, width(), 1), AppColor::hairline());
}

} // namespace quillstead
