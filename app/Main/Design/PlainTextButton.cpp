/*
 * Measures and paints a button's text, optional shape and trailing symbol by hand from its Look.
 * sizeHint() and paintEvent() add up the same text width, gap and symbol size, so a change to one
 * has to be made in the other, or the content no longer fits the button.
 */
#include "app/Main/Design/PlainTextButton.h"

#include "ui/FocusIndicator.h"
#include "ui/MenuText.h"
#include "ui/SymbolGlyphs.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace quillstead {

namespace {

constexpr qreal symbolGap = 7;

} // namespace

PlainTextButton::PlainTextButton(const QString &text, Look look, QWidget *parent)
    : QPushButton(parent)
    , m_look(std::move(look))
{
    MenuText::setDrawnText(*this, text);
    // The underline goes into the Look's own font, since measuring and painting both use that
    // font.
    m_look.font.setUnderline(m_look.underline);
    setFont(m_look.font);
    setFlat(true);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(text);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    FocusIndicator::setRadius(*this, m_look.radius.value_or(FocusIndicator::pill));
}

QSize PlainTextButton::sizeHint() const
{
    const QFontMetricsF metrics(m_look.font);
    qreal width = metrics.horizontalAdvance(text());
    if (!m_look.trailingSymbol.isEmpty())
        width += symbolGap + m_look.trailingSize;
    // Rounded up so that no fraction is lost: text 40.3 wide with a symbol of 12 needs 59.3, so
    // 60, and padding of 10 on both sides makes 80.
    return QSize(int(std::ceil(width)) + m_look.padding.left() + m_look.padding.right(),
                 int(std::ceil(metrics.height())) + m_look.padding.top() + m_look.padding.bottom());
}

void PlainTextButton::setLook(Look look)
{
    m_look = std::move(look);
    m_look.font.setUnderline(m_look.underline);
    setFont(m_look.font);
    FocusIndicator::setRadius(*this, m_look.radius.value_or(FocusIndicator::pill));
    // Font, padding and symbol all enter the size hint, so the layout has to ask for it again.
    updateGeometry();
    update();
}

void PlainTextButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF shape = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // Half the height makes a capsule: a button 28 high has a shape of 27 and a radius of 13.5.
    const qreal radius = m_look.radius.value_or(shape.height() / 2);
    if (m_look.fill || m_look.border) {
        painter.setPen(m_look.border ? QPen(*m_look.border, 1) : Qt::NoPen);
        QColor fill = m_look.fill.value_or(Qt::transparent);
        // Darkening keeps the alpha, so a button with only a border shows no fill when pressed.
        if (isDown())
            fill = fill.darker(108);
        painter.setBrush(fill);
        painter.drawRoundedRect(shape, radius, radius);
    }
    QColor colour = m_look.colour;
    if (!isEnabled())
        colour.setAlphaF(colour.alphaF() * 0.5);
    const QRectF content = QRectF(rect()).marginsRemoved(m_look.padding);
    const QFontMetricsF metrics(m_look.font);
    const qreal textWidth = metrics.horizontalAdvance(text());
    const qreal total = textWidth + (m_look.trailingSymbol.isEmpty() ? 0 : symbolGap + m_look.trailingSize);
    // Content wider than the room starts at the left padding instead of running out over it.
    const qreal left = content.left() + std::max<qreal>(0, (content.width() - total) / 2);
    painter.setFont(m_look.font);
    painter.setPen(colour);
    // One point wider than the measured text, because drawText() clips to its rectangle.
    painter.drawText(QRectF(left, content.top(), textWidth + 1, content.height()), Qt::AlignVCenter | Qt::AlignLeft,
                     text());
    if (!m_look.trailingSymbol.isEmpty())
        SymbolGlyphs::draw(painter,
                           QRectF(left + textWidth + symbolGap, content.center().y() - m_look.trailingSize / 2,
                                  m_look.trailingSize, m_look.trailingSize),
                           m_look.trailingSymbol, m_look.trailingSize, colour);
}

} // namespace quillstead
