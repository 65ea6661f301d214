#include "app/Onboarding/HotkeyKeycap.h"

#include "app/Onboarding/OnboardingLook.h"
#include "app/Services/Voice/HotkeyKeys.h"
#include "ui/DesignTokens.h"
#include "ui/SymbolGlyphs.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace quillstead {

namespace {

// The modifier symbols as the key glyphs themselves: the symbol font has none of them.
QString glyphOf(const QString &symbol)
{
    if (symbol == u"command")
        return QStringLiteral("⌘");
    if (symbol == u"option")
        return QStringLiteral("⌥");
    if (symbol == u"shift")
        return QStringLiteral("⇧");
    if (symbol == u"capslock")
        return QStringLiteral("⇪");
    if (symbol == u"control")
        return QStringLiteral("⌃");
    return {};
}

} // namespace

HotkeyKeycap::HotkeyKeycap(quint16 keyCode, qreal size, QWidget *parent)
    : QWidget(parent)
    , m_keyCode(keyCode)
    , m_size(size)
{
    setFixedSize(sizeHint());
    setAccessibleName(HotkeyKeySpec::label(keyCode));
}

void HotkeyKeycap::setKeyCode(quint16 keyCode)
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
    if (const auto name = symbol()) {
        const QString glyph = glyphOf(*name);
        return glyph.isEmpty() ? SymbolGlyphs::text(*name) : glyph;
    }
    return HotkeyKeySpec::label(m_keyCode);
}

QSize HotkeyKeycap::sizeHint() const
{
    // Room below for the shadow (offset 0.14 s, radius 0.23 s).
    const int edge = qRound(m_size);
    return {edge, edge};
}

void HotkeyKeycap::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal s = m_size;
    const QRectF cap(0.5, 0.5, s - 1, s - 1);
    QPainterPath shape;
    shape.addRoundedRect(cap, 22, 22);

    // The drop shadow, softened in a few rings.
    for (int ring = 3; ring >= 1; --ring) {
        QPainterPath halo;
        const qreal grow = s * 0.23 * ring / 3.0;
        halo.addRoundedRect(cap.translated(0, s * 0.14).adjusted(-grow / 4, -grow / 4, grow / 4, grow / 4), 22, 22);
        painter.fillPath(halo, QColor(0, 0, 0, int(255 * 0.35 / 3)));
    }

    QLinearGradient fill(cap.topLeft(), cap.bottomLeft());
    fill.setColorAt(0, QColor(42, 39, 69));
    fill.setColorAt(1, QColor(20, 18, 42));
    painter.fillPath(shape, fill);
    painter.setPen(QPen(QColor(255, 255, 255, int(255 * 0.08)), 1));
    painter.drawPath(shape);

    const QColor ink(236, 234, 246);
    painter.setPen(ink);
    if (const auto name = symbol(); name && glyphOf(*name).isEmpty()) {
        SymbolGlyphs::draw(painter, cap, *name, s * 0.42, ink);
    } else {
        QFont font = AppFont::system(name ? s * 0.42 : s * 0.18, QFont::Medium);
        painter.setFont(font);
        painter.drawText(cap, Qt::AlignCenter, centreText());
    }

    const qreal inset = s * 0.108;
    const qreal outer = s * 0.17;
    const qreal dot = s * 0.108;
    const QPointF centre(cap.right() - inset - outer / 2, cap.bottom() - inset - outer / 2);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, int(255 * 0.55)));
    painter.drawEllipse(centre, outer / 2, outer / 2);
    painter.setBrush(OnbColor::accent());
    painter.drawEllipse(centre, dot / 2, dot / 2);
}

} // namespace quillstead
