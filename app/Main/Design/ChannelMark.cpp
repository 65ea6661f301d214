/*
 * Paints a badge in a channel's colour and keeps a white GlyphIcon child centred on it. The public
 * constructor forwards a default Look to the protected one, whose corner radius below zero makes
 * paintEvent() draw a circle. The glyph is placed in resizeEvent(), apart from the painting.
 */
#include "app/Main/Design/ChannelMark.h"

#include "app/Main/Design/BrandGlyphs.h"
#include "ui/DesignTokens.h"

#include <QPainter>

#include <cmath>

namespace quillstead {

QString ChannelMark::symbolFor(ThreadChannel channel)
{
    switch (channel) {
    case ThreadChannel::assistant:
        return QStringLiteral("sparkles");
    case ThreadChannel::slack:
        return QStringLiteral("number");
    case ThreadChannel::imessage:
        return QStringLiteral("message.fill");
    case ThreadChannel::email:
    case ThreadChannel::outlook:
        return QStringLiteral("envelope.fill");
    case ThreadChannel::sms:
        return QStringLiteral("text.bubble.fill");
    case ThreadChannel::teams:
        return QStringLiteral("person.2.fill");
    case ThreadChannel::linear:
        return {};
    case ThreadChannel::notion:
        return QStringLiteral("doc.fill");
    case ThreadChannel::project:
        return QStringLiteral("rectangle.stack.fill");
    }
    // Reached by a value that matches no case, which then has no symbol.
    return {};
}

// The default glyph takes 0.55 of the badge: 11 in a badge of 20.
ChannelMark::ChannelMark(ThreadChannel channel, qreal size, QWidget *parent)
    : ChannelMark(channel, size, Look{-1, symbolFor(channel), 0.55 * size}, parent)
{
}

ChannelMark::ChannelMark(ThreadChannel channel, qreal size, const Look &look, QWidget *parent)
    : QWidget(parent)
    , m_channel(channel)
    , m_size(size)
    , m_cornerRadius(look.cornerRadius)
{
    // Widgets have whole sizes, so a badge of 22.5 gets a widget of 23, while the shape is still
    // painted 22.5 wide from the top left corner.
    const int side = int(std::ceil(size));
    setFixedSize(side, side);
    setAttribute(Qt::WA_TranslucentBackground);
    setAccessibleName(ChannelColor::name(channel));
    const std::optional<BrandGlyph> brand
        = channel == ThreadChannel::linear ? std::optional(BrandGlyph::linear) : std::nullopt;
    m_glyph = new GlyphIcon(brand, look.symbol, look.glyphSide, QFont::DemiBold, QColor(Qt::white), this);
}

void ChannelMark::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Integer division drops a half: a glyph 11 wide in a badge of 20 goes to x 4.
    m_glyph->move((width() - m_glyph->width()) / 2, (height() - m_glyph->height()) / 2);
}

void ChannelMark::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(ChannelColor::bg(m_channel));
    const QRectF box(0, 0, m_size, m_size);
    if (m_cornerRadius < 0)
        painter.drawEllipse(box);
    else
        painter.drawRoundedRect(box, m_cornerRadius, m_cornerRadius);
}

} // namespace quillstead
