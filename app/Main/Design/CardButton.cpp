/*
 * Draws a card's button, with the look deciding fill, border, padding, radius and default label
 * colour through one small getter each. Both sizeHint() and paintEvent() build on symbolWidth()
 * and the current text, so the room asked for matches what is drawn. A text change therefore asks
 * for a new layout, while a label colour change only repaints.
 */
#include "app/Main/Design/CardButton.h"

#include "ui/DesignTokens.h"
#include "ui/MenuText.h"
#include "ui/SymbolGlyphs.h"

#include <QFontMetrics>
#include <QPainter>
#include <QtMath>

namespace quillstead {

CardButton::CardButton(Look look, const QString &text, std::optional<Symbol> symbol, QWidget *parent)
    : QAbstractButton(parent)
    , m_look(look)
    , m_symbol(std::move(symbol))
{
    setFont(AppFont::geist(12.5, QFont::Medium));
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Comes after the font, which the size hint measures the text with.
    setButtonText(text);
}

void CardButton::setButtonText(const QString &text)
{
    // Setting the same text again costs no layout and no repaint.
    if (text == this->text())
        return;
    MenuText::setDrawnText(*this, text);
    setAccessibleName(text);
    updateGeometry();
    update();
}

void CardButton::setLabelColour(const QColor &colour)
{
    m_labelColour = colour;
    update();
}

QColor CardButton::labelColour() const
{
    // A colour set by the owner wins over the look's, for the symbol as well as the text.
    if (m_labelColour)
        return *m_labelColour;
    switch (m_look) {
    case Look::ghost:
        return AppColor::fgSoft();
    case Look::danger:
        return AppColor::dangerFg();
    case Look::primary:
    case Look::accent:
        break;
    }
    return QColor(Qt::white);
}

QColor CardButton::fillColour() const
{
    switch (m_look) {
    case Look::ghost:
        return QColor(Qt::white);
    case Look::danger:
        return AppColor::dangerBg();
    case Look::primary:
    case Look::accent:
        break;
    }
    return AppColor::accent();
}

std::optional<QColor> CardButton::borderColour() const
{
    if (m_look == Look::ghost)
        return AppColor::hairlineStrong();
    if (m_look == Look::danger) {
        QColor border = AppColor::dangerFg();
        border.setAlphaF(0.35);
        return border;
    }
    return std::nullopt;
}

QMargins CardButton::padding() const
{
    switch (m_look) {
    case Look::primary:
    case Look::danger:
        return {15, 8, 15, 8};
    case Look::ghost:
        return {13, 8, 13, 8};
    case Look::accent:
        break;
    }
    return {16, 8, 16, 8};
}

qreal CardButton::radius() const
{
    return m_look == Look::accent ? 9 : 8;
}

int CardButton::symbolWidth() const
{
    // The default symbol takes 11 + 6 = 17.
    return m_symbol ? qCeil(m_symbol->size) + m_symbol->spacing : 0;
}

QSize CardButton::sizeHint() const
{
    const QFontMetrics metrics(font());
    // A ghost button with a text 60 wide and a default symbol asks for 17 + 60 + 26 = 103.
    return QSize(symbolWidth() + metrics.horizontalAdvance(text()), metrics.height()).grownBy(padding());
}

void CardButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Disabled is tested first, so such a button is drawn at 0.45 even while down; an enabled one
    // dims to 0.8 while held.
    painter.setOpacity(isEnabled() ? (isDown() ? 0.8 : 1.0) : 0.45);
    // Half a unit in from each edge, a border 1 wide lies fully inside the widget instead of being
    // cut at its rim.
    const QRectF shape = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setBrush(fillColour());
    // The looks without a border need the pen switched off, as QPainter would otherwise outline
    // them with its default pen.
    if (const auto border = borderColour())
        painter.setPen(QPen(*border, 1));
    else
        painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(shape, radius(), radius());

    const QColor colour = labelColour();
    const int contentWidth = symbolWidth() + QFontMetrics(font()).horizontalAdvance(text());
    QRect content((width() - contentWidth) / 2, 0, contentWidth, height());
    if (m_symbol) {
        SymbolGlyphs::draw(painter, QRectF(content.left(), 0, m_symbol->size, height()), m_symbol->name, m_symbol->size,
                           colour);
        // Only the left edge moves past the symbol and its space, so the text keeps its full
        // width.
        content.setLeft(content.left() + symbolWidth());
    }
    painter.setPen(colour);
    painter.setFont(font());
    painter.drawText(content, Qt::AlignVCenter | Qt::AlignLeft, text());
}

} // namespace quillstead
