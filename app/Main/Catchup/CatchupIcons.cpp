#include "app/Main/Catchup/CatchupIcons.h"

#include "app/Main/Design/BrandGlyphs.h"
#include "core/Chat/Payloads/CatchupDraftPayload.h"
#include "ui/DesignTokens.h"

#include <cmath>

namespace quillstead {

namespace {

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
    // The tile draws texts and pages with glyphs of its own; every other channel as its badge does.
    switch (channel) {
    case ThreadChannel::imessage:
    case ThreadChannel::sms:
        return QStringLiteral("bubble.left.fill");
    case ThreadChannel::notion:
        return QStringLiteral("book.fill");
    default:
        return ChannelMark::symbolFor(channel);
    }
}

ChannelSwatch::ChannelSwatch(const QString &channel, qreal size, QWidget *parent)
    : ChannelSwatch(resolvedChannel(channel), size, parent)
{
}

ChannelSwatch::ChannelSwatch(ThreadChannel channel, qreal size, QWidget *parent)
    // A brand glyph fills 1.15 × the size it is given; the tile wants it inside its glyph square.
    : ChannelMark(
        channel, size,
        Look{0.18 * size, glyphSymbol(channel), channel == ThreadChannel::linear ? 0.55 * size / 1.15 : 0.55 * size},
        parent)
    , m_size(size)
{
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
