#include "app/Onboarding/HoldKeycap.h"

#include "app/Onboarding/OnboardingLook.h"
#include "ui/DesignTokens.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace quillstead {

HoldKeycap::HoldKeycap(const QString &glyph, bool holding, bool done, QWidget *parent)
    : QWidget(parent)
    , m_glyph(glyph)
    , m_holding(holding)
    , m_done(done)
{
    setFixedWidth(capWidth);
    setMinimumHeight(capMinHeight);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    setAccessibleName(caption());
}

void HoldKeycap::setState(const QString &glyph, bool holding, bool done)
{
    if (glyph == m_glyph && holding == m_holding && done == m_done)
        return;
    m_glyph = glyph;
    m_holding = holding;
    m_done = done;
    setAccessibleName(caption());
    update();
}

QString HoldKeycap::keyText() const
{
    return m_done ? QStringLiteral("✓") : m_glyph;
}

QString HoldKeycap::caption() const
{
    if (m_done)
        return QStringLiteral("GOT IT");
    return m_holding ? QStringLiteral("LISTENING…") : QStringLiteral("HOLD ME");
}

QSize HoldKeycap::sizeHint() const
{
    return {capWidth, capMinHeight};
}

void HoldKeycap::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QRectF cap = QRectF(rect()).adjusted(2, 2, -2, -12);
    if (m_holding) {
        const QPointF centre = cap.center();
        painter.translate(centre.x(), centre.y() + 2);
        painter.scale(0.98, 0.98);
        painter.translate(-centre.x(), -centre.y());
    }
    QPainterPath shape;
    shape.addRoundedRect(cap, 14, 14);
    const qreal shadowOffset = m_holding ? 4 : 10;
    QPainterPath shadow;
    shadow.addRoundedRect(cap.translated(0, shadowOffset), 14, 14);
    painter.fillPath(shadow, QColor(0, 0, 0, int(255 * (m_holding ? 0.2 : 0.3) / 2)));

    QLinearGradient fill(cap.topLeft(), cap.bottomLeft());
    fill.setColorAt(0, m_done ? QColor(46, 132, 74) : QColor(42, 39, 69));
    fill.setColorAt(1, m_done ? QColor(31, 94, 51) : QColor(20, 18, 42));
    painter.fillPath(shape, fill);
    painter.setPen(QPen(QColor(255, 255, 255, int(255 * (m_done ? 0.14 : 0.08))), 1));
    painter.drawPath(shape);
    if (m_holding) {
        painter.setPen(QPen(OnbColor::accentSoft(), 4));
        painter.drawPath(shape);
    }

    const QColor ink(236, 234, 246);
    const QFont keyFont = OnbFont::mono(26);
    QFont captionFont = OnbFont::mono(8.5);
    captionFont.setLetterSpacing(QFont::AbsoluteSpacing, 0.7);
    const qreal keyHeight = QFontMetricsF(keyFont).height();
    const qreal captionHeight = QFontMetricsF(captionFont).height();
    const qreal top = cap.center().y() - (keyHeight + 3 + captionHeight) / 2;
    painter.setPen(ink);
    painter.setFont(keyFont);
    painter.drawText(QRectF(cap.left(), top, cap.width(), keyHeight), Qt::AlignCenter, keyText());
    QColor captionInk = ink;
    captionInk.setAlphaF(m_done ? 0.75 : 0.55);
    painter.setPen(captionInk);
    painter.setFont(captionFont);
    painter.drawText(QRectF(cap.left(), top + keyHeight + 3, cap.width(), captionHeight), Qt::AlignCenter, caption());
}

} // namespace quillstead
