/*
 * Paints a square keycap for one chord, with most measures taken as fractions of the given size.
 * The chord supplies the centre text and the accessible name, while the size alone fixes the
 * widget's extent, so a new chord needs a repaint but no new layout.
 */
#include "app/Onboarding/HotkeyKeycap.h"

#include "app/Onboarding/OnboardingLook.h"
#include "app/Services/Voice/HotkeyKeys.h"
#include "ui/DesignTokens.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace quillstead {

QFont KeycapLook::face(qreal size)
{
    return OnbFont::mono(size);
}

HotkeyKeycap::HotkeyKeycap(const KeyChord &keyCode, qreal size, QWidget *parent)
    : QWidget(parent)
    , m_keyCode(keyCode)
    , m_size(size)
{
    setFixedSize(sizeHint());
    setAccessibleName(HotkeyKeySpec::label(keyCode));
}

void HotkeyKeycap::setKeyCode(const KeyChord &keyCode)
{
    m_keyCode = keyCode;
    setAccessibleName(HotkeyKeySpec::label(keyCode));
    update();
}

std::optional<QString> HotkeyKeycap::symbol() const
{
    return HotkeyKeySpec::symbol(m_keyCode);
}

QString HotkeyKeycap::centreText() const
{
    // Every key shows the word PC keyboards print on it: Fn reads "fn", not the globe of other keyboards.
    return HotkeyHints::keycap(HotkeyKeySpec::label(m_keyCode));
}

QSize HotkeyKeycap::sizeHint() const
{
    // Room below for the key's base (0.14 s deep), or it is cut flat.
    const int edge = qRound(m_size);
    // At size 120 the base reaches 16.8 further down, so the height is 120 + 17 + 1 = 138.
    return {edge, edge + int(std::ceil(m_size * 0.14)) + 1};
}

void HotkeyKeycap::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal s = m_size;
    const QRectF cap(0.5, 0.5, s - 1, s - 1);
    QPainterPath shape;
    shape.addRoundedRect(cap, 22, 22);

    // Painted first, so the cap covers all of it but the strip below.
    QPainterPath base;
    base.addRoundedRect(cap.translated(0, s * 0.14), 22, 22);
    painter.fillPath(base, KeycapLook::base(KeycapLook::bottom()));

    QLinearGradient fill(cap.topLeft(), cap.bottomLeft());
    fill.setColorAt(0, KeycapLook::top());
    fill.setColorAt(1, KeycapLook::bottom());
    painter.fillPath(shape, fill);
    painter.setPen(QPen(QColor(255, 255, 255, int(255 * 0.08)), 1));
    painter.drawPath(shape);

    const QColor ink(236, 234, 246);
    painter.setPen(ink);
    // A glyph large, a modifier's word smaller, a label as before; each only as wide as fits.
    const QString text = centreText();
    // At size 120 a single character gets 50.4, a modifier's word 31.2 and another label 21.6.
    const qreal size = text.size() == 1 ? s * 0.42 : symbol() ? s * 0.26 : s * 0.18;
    QFont font = KeycapLook::face(size);
    const qreal room = cap.width() * 0.8;
    // At size 120 the room is 95.2: a text measuring 119 is scaled by 0.8, and one that fits keeps
    // its size.
    if (const qreal wide = QFontMetricsF(font).horizontalAdvance(text); wide > room)
        font.setPointSizeF(std::max<qreal>(1, font.pointSizeF() * room / wide));
    painter.setFont(font);
    painter.drawText(cap, Qt::AlignCenter, text);

    const qreal inset = s * 0.108;
    const qreal outer = s * 0.17;
    const qreal dot = s * 0.108;
    // Set in from the cap's bottom right corner by the inset plus the disc's radius, 12.96 + 10.2
    // at size 120. The smaller accent dot shares this centre, which leaves a dark rim around it.
    const QPointF centre(cap.right() - inset - outer / 2, cap.bottom() - inset - outer / 2);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, int(255 * 0.55)));
    painter.drawEllipse(centre, outer / 2, outer / 2);
    painter.setBrush(OnbColor::accent());
    painter.drawEllipse(centre, dot / 2, dot / 2);
}

} // namespace quillstead
