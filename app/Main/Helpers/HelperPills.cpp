/*
 * Paints a rounded shape behind a text label and behind a symbol button, both through the one
 * paintPillShape(). Each paint handler draws the shape over the whole widget first and then lets
 * its base class draw the content on top. Padding is set as contents margins, so the shape reaches
 * the widget's edge while the content stays inside.
 */
#include "app/Main/Helpers/HelperPills.h"

#include "ui/DesignTokens.h"
#include "ui/TextLabel.h"

#include <QPainter>
#include <QPainterPath>

namespace quillstead {

QLabel *captionLabel(const QString &text, qreal size, qreal spacing, const QColor &colour, const QString &name,
                     QWidget *parent)
{
    QFont font = AppFont::geistMono(size);
    font.setLetterSpacing(QFont::AbsoluteSpacing, spacing);
    return textLabel(text, font, colour, name, parent);
}

void paintPillShape(QPainter &painter, const QRectF &rect, const PillShape &shape)
{
    const QRectF inner = rect.adjusted(0.5, 0.5, -0.5, -0.5);
    // A rect 20 px high shrinks to 19, so a negative radius gives 9.5, a half circle at each end;
    // a radius of 0 or more is used as given.
    const qreal radius = shape.radius < 0 ? inner.height() / 2 : shape.radius;
    painter.setRenderHint(QPainter::Antialiasing);
    // An invalid colour, such as OutlinePill's default border, counts as no border.
    painter.setPen(shape.border && shape.border->isValid() ? QPen(*shape.border, 1) : QPen(Qt::NoPen));
    painter.setBrush(shape.fill);
    painter.drawRoundedRect(inner, radius, radius);
}

OutlinePill::OutlinePill(const QString &text, const QFont &font, const QColor &colour, QMargins padding,
                         QWidget *parent, PillShape shape)
    : QLabel(text, parent)
    , m_shape(std::move(shape))
{
    setTextFormat(Qt::PlainText);
    setFont(font);
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, colour);
    setPalette(palette);
    setContentsMargins(padding);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void OutlinePill::paintEvent(QPaintEvent *event)
{
    {
        // This painter must end before the base class opens its own on the same widget, hence the
        // inner scope.
        QPainter painter(this);
        paintPillShape(painter, rect(), m_shape);
    }
    QLabel::paintEvent(event);
}

FramedSymbolButton::FramedSymbolButton(Look look, PillShape shape, QMargins padding, QWidget *parent)
    : SymbolTextButton(std::move(look), parent)
    , m_shape(std::move(shape))
{
    setContentsMargins(padding);
}

void FramedSymbolButton::setShape(PillShape shape)
{
    m_shape = std::move(shape);
    update();
}

void FramedSymbolButton::paintEvent(QPaintEvent *event)
{
    {
        QPainter painter(this);
        if (!isEnabled())
            painter.setOpacity(0.5);
        paintPillShape(painter, rect(), m_shape);
    }
    SymbolTextButton::paintEvent(event);
}

} // namespace quillstead
