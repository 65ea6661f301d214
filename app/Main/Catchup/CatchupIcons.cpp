#include "app/Main/Catchup/CatchupIcons.h"

#include "app/Main/Design/BrandGlyphs.h"
#include "core/Chat/Payloads/CatchupDraftPayload.h"
#include "ui/DesignTokens.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace quillstead {

namespace {

// A brand glyph fills 1.15 × the size GlyphIcon is given; the tile wants it inside its glyph square.
constexpr qreal brandFill = 1.15;

GlyphIcon *icon(const char *symbol, qreal size, const QColor &colour, QWidget *parent)
{
    auto *glyph = new GlyphIcon(std::nullopt, QString::fromLatin1(symbol), size, QFont::DemiBold, colour, parent);
    const int side = int(std::ceil(size));
    glyph->setFixedSize(side, side);
    return glyph;
}

} // namespace

ThreadChannel ChannelSwatch::resolvedChannel(const QString &channel)
{
    CatchupDraftPayload probe;
    probe.channel = channel;
    return probe.resolvedChannel();
}

QString ChannelSwatch::glyphSymbol(ThreadChannel channel)
{
    switch (channel) {
    case ThreadChannel::assistant:
        return QStringLiteral("sparkles");
    case ThreadChannel::slack:
        return QStringLiteral("number");
    case ThreadChannel::imessage:
    case ThreadChannel::sms:
        return QStringLiteral("bubble.left.fill");
    case ThreadChannel::email:
    case ThreadChannel::outlook:
        return QStringLiteral("envelope.fill");
    case ThreadChannel::teams:
        return QStringLiteral("person.2.fill");
    case ThreadChannel::linear:
        return {};
    case ThreadChannel::notion:
        return QStringLiteral("book.fill");
    case ThreadChannel::project:
        return QStringLiteral("rectangle.stack.fill");
    }
    return {};
}

ChannelSwatch::ChannelSwatch(const QString &channel, qreal size, QWidget *parent)
    : QWidget(parent)
    , m_channel(resolvedChannel(channel))
    , m_size(size)
{
    const int side = int(std::ceil(size));
    setFixedSize(side, side);
    setAttribute(Qt::WA_TranslucentBackground);
    setAccessibleName(ChannelColor::name(m_channel));
    const bool linear = m_channel == ThreadChannel::linear;
    m_glyph = new GlyphIcon(linear ? std::optional(BrandGlyph::linear) : std::nullopt, glyphSymbol(m_channel),
                            linear ? glyphSide() / brandFill : glyphSide(), QFont::DemiBold, QColor(Qt::white), this);
}

void ChannelSwatch::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_glyph->move((width() - m_glyph->width()) / 2, (height() - m_glyph->height()) / 2);
}

void ChannelSwatch::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(ChannelColor::bg(m_channel));
    painter.drawRoundedRect(QRectF(0, 0, m_size, m_size), cornerRadius(), cornerRadius());
}

namespace CatchupIcons {

GlyphIcon *inbox(qreal size, const QColor &colour, QWidget *parent)
{
    return icon("tray", size, colour, parent);
}

GlyphIcon *check(qreal size, const QColor &colour, QWidget *parent)
{
    return icon("checkmark", size, colour, parent);
}

GlyphIcon *skip(qreal size, const QColor &colour, QWidget *parent)
{
    return icon("xmark", size, colour, parent);
}

GlyphIcon *plus(qreal size, const QColor &colour, QWidget *parent)
{
    return icon("plus", size, colour, parent);
}

} // namespace CatchupIcons

} // namespace quillstead
