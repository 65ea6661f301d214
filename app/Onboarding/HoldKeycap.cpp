/*
 * Paints one keycap that sinks while held and turns green once done. Two fractions from 0 to 1,
 * m_pressed and m_success, carry the look: setState starts an animation towards a new target, each
 * animation step writes its fraction and requests a repaint, and paintEvent derives geometry and
 * colours from them. The words follow the m_holding and m_done flags instead, so they switch at
 * once while the colours are still moving.
 */
#include "app/Onboarding/HoldKeycap.h"

#include "app/Onboarding/HotkeyKeycap.h"
#include "app/Onboarding/OnboardingLook.h"
#include "ui/DesignTokens.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

namespace quillstead {

namespace {

// Blends per channel: t = 0 gives from, t = 1 gives to. Alpha is not carried over, so the result
// is opaque.
QColor mix(const QColor &from, const QColor &to, qreal t)
{
    return QColor::fromRgbF(from.redF() + (to.redF() - from.redF()) * t,
                            from.greenF() + (to.greenF() - from.greenF()) * t,
                            from.blueF() + (to.blueF() - from.blueF()) * t);
}

// The animation writes through value on each step, so value must live as long as owner; here it
// points at owner's own members. Owner is both parent and connection context, which ends the
// writes with the widget.
QVariantAnimation *easing(int ms, QWidget *owner, qreal *value)
{
    auto *animation = new QVariantAnimation(owner);
    animation->setDuration(ms);
    animation->setEasingCurve(QEasingCurve::OutCubic);
    QObject::connect(animation, &QVariantAnimation::valueChanged, owner, [owner, value](const QVariant &v) {
        *value = v.toReal();
        owner->update();
    });
    return animation;
}

void easeTo(QVariantAnimation *animation, qreal from, qreal to)
{
    // Starting a running animation does nothing, so without the stop a reversal midway would not
    // begin a fresh run.
    animation->stop();
    animation->setStartValue(from);
    animation->setEndValue(to);
    animation->start();
}

} // namespace

// The fractions start at their end values, so a cap created as held or done appears that way
// without animating.
HoldKeycap::HoldKeycap(const QString &glyph, bool holding, bool done, QWidget *parent)
    : QWidget(parent)
    , m_glyph(glyph)
    , m_holding(holding)
    , m_done(done)
    , m_pressed(holding ? 1 : 0)
    , m_success(done ? 1 : 0)
    , m_pressAnimation(easing(120, this, &m_pressed))
    , m_successAnimation(easing(250, this, &m_success))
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
    // Compared before the fields are overwritten below. Easing starts from the current fraction,
    // so a release at 0.6 runs from 0.6 to 0 without a jump.
    if (holding != m_holding)
        easeTo(m_pressAnimation, m_pressed, holding ? 1 : 0);
    if (done != m_done)
        easeTo(m_successAnimation, m_success, done ? 1 : 0);
    m_glyph = glyph;
    m_holding = holding;
    m_done = done;
    // Must follow the assignments, as caption() reads the new flags.
    setAccessibleName(caption());
    update();
}

QString HoldKeycap::keyText() const
{
    // Done outranks holding, here and in caption().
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
    // The 2 px margin fits the outer half of the 4 px ring; the 12 px below leaves room for the
    // shadow's 10 px offset.
    QRectF cap = QRectF(rect()).adjusted(2, 2, -2, -12);
    if (m_pressed > 0) {
        const QPointF centre = cap.center();
        const qreal scale = 1 - 0.02 * m_pressed;
        // Scales about the cap's centre, so it shrinks evenly while sinking up to 2 px.
        painter.translate(centre.x(), centre.y() + 2 * m_pressed);
        painter.scale(scale, scale);
        painter.translate(-centre.x(), -centre.y());
    }
    QPainterPath shape;
    shape.addRoundedRect(cap, 14, 14);
    // The shadow shortens from 10 px at rest to 4 px fully pressed, which reads as depth.
    const qreal shadowOffset = 10 - 6 * m_pressed;
    QPainterPath shadow;
    shadow.addRoundedRect(cap.translated(0, shadowOffset), 14, 14);
    const QColor keyBottom = mix(KeycapLook::bottom(), QColor(31, 94, 51), m_success);
    painter.fillPath(shadow, KeycapLook::base(keyBottom));

    QLinearGradient fill(cap.topLeft(), cap.bottomLeft());
    fill.setColorAt(0, mix(KeycapLook::top(), QColor(46, 132, 74), m_success));
    fill.setColorAt(1, keyBottom);
    painter.fillPath(shape, fill);
    painter.setPen(QPen(QColor(255, 255, 255, int(255 * (0.08 + 0.06 * m_success))), 1));
    painter.drawPath(shape);
    if (m_pressed > 0) {
        painter.setPen(QPen(OnbColor::accentSoft(), 4 * m_pressed));
        painter.drawPath(shape);
    }

    const QColor ink(236, 234, 246);
    // A key word ("Super") or a combo narrows the type to fit the cap.
    QFont keyFont = KeycapLook::face(26);
    // Shrinks in proportion: text 120 wide with 60 available gets 26 * 60 / 120 = 13. The floor of
    // 9 means very long text can still overflow.
    if (const qreal wide = QFontMetricsF(keyFont).horizontalAdvance(keyText()); wide > cap.width() - 12)
        keyFont = KeycapLook::face(std::max<qreal>(9, 26 * (cap.width() - 12) / wide));
    QFont captionFont = KeycapLook::face(8.5);
    captionFont.setLetterSpacing(QFont::AbsoluteSpacing, 0.7);
    const qreal keyHeight = QFontMetricsF(keyFont).height();
    const qreal captionHeight = QFontMetricsF(captionFont).height();
    // Centres key text, 3 px gap and caption as one block.
    const qreal top = cap.center().y() - (keyHeight + 3 + captionHeight) / 2;
    painter.setPen(ink);
    painter.setFont(keyFont);
    painter.drawText(QRectF(cap.left(), top, cap.width(), keyHeight), Qt::AlignCenter, keyText());
    QColor captionInk = ink;
    captionInk.setAlphaF(m_done ? 0.88 : 0.55);
    painter.setPen(captionInk);
    painter.setFont(captionFont);
    painter.drawText(QRectF(cap.left(), top + keyHeight + 3, cap.width(), captionHeight), Qt::AlignCenter, caption());
}

} // namespace quillstead
