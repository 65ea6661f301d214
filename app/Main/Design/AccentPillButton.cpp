/*
 * Draws a button as one filled rounded shape holding an optional symbol and its text, centred
 * together. Size and painting both take the symbol's share from symbolWidth(), so the two must
 * keep using it to agree. Radius and colours stay unset until a setter fills them, and painting
 * picks the defaults.
 */
#include "app/Main/Design/AccentPillButton.h"

#include "ui/DesignTokens.h"
#include "ui/SymbolGlyphs.h"

#include <QFontMetrics>
#include <QPainter>
#include <QtMath>

namespace quillstead {

AccentPillButton::AccentPillButton(const QString &text, const QFont &font, QMargins padding, QWidget *parent)
    : QAbstractButton(parent)
    , m_padding(padding)
{
    setText(text);
    setFont(font);
    setAccessibleName(text);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

namespace {

constexpr int symbolSpacing = 5;

} // namespace

void AccentPillButton::setCornerRadius(qreal radius)
{
    m_radius = radius;
    update();
}

void AccentPillButton::setLeadingSymbol(const QString &symbol, qreal size)
{
    m_symbol = symbol;
    m_symbolSize = size;
    // The symbol widens sizeHint(), so the layout has to ask again; a new radius or colour needs
    // only a repaint.
    updateGeometry();
    update();
}

void AccentPillButton::setColours(const QColor &fill, const QColor &ink)
{
    m_fill = fill;
    m_ink = ink;
    update();
}

int AccentPillButton::symbolWidth() const
{
    // A size of 10.5 gives 11 + 5 = 16.
    return m_symbol.isEmpty() ? 0 : qCeil(m_symbolSize) + symbolSpacing;
}

QSize AccentPillButton::sizeHint() const
{
    const QFontMetrics metrics(font());
    return QSize(symbolWidth() + metrics.horizontalAdvance(text()), metrics.height()).grownBy(m_padding);
}

void AccentPillButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(isEnabled() ? 1.0 : 0.45);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_fill.value_or(AppColor::accent()));
    const QColor ink = m_ink.value_or(QColor(Qt::white));
    // Worked out at each paint, so the ends stay half circles when the height changes.
    const qreal radius = m_radius.value_or(height() / 2.0);
    painter.drawRoundedRect(rect(), radius, radius);
    const int symbol = symbolWidth();
    const int contentWidth = symbol + QFontMetrics(font()).horizontalAdvance(text());
    QRect content((width() - contentWidth) / 2, 0, contentWidth, height());
    if (!m_symbol.isEmpty()) {
        SymbolGlyphs::draw(painter, QRectF(content.left(), 0, m_symbolSize, height()), m_symbol, m_symbolSize, ink);
        // setLeft() keeps the right edge, leaving exactly the text's width.
        content.setLeft(content.left() + symbol);
    }
    painter.setPen(ink);
    painter.setFont(font());
    painter.drawText(content, Qt::AlignVCenter | Qt::AlignLeft, text());
}

} // namespace quillstead
