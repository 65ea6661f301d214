#pragma once

// The catch-up screen's small drawings: the channel tile that marks where a draft came from, and
// the plain icons (inbox, check, skip, plus) the catch-up, tasks, reminders and helpers screens share.

#include "app/Main/Design/ChannelMark.h"
#include "core/Chat/Model/ChatWireEnums.h"

#include <QColor>
#include <QString>

namespace quillstead {

class GlyphIcon;

// A rounded square in the channel's colour with its glyph in white. The channel text is matched
// exactly; "calendar" and any text it does not know draw as mail.
class ChannelSwatch final : public ChannelMark
{
    Q_OBJECT

public:
    ChannelSwatch(const QString &channel, qreal size, QWidget *parent = nullptr);

    static ThreadChannel resolvedChannel(const QString &channel);
    // The symbol of a channel's glyph; empty for linear, which draws its brand mark.
    static QString glyphSymbol(ThreadChannel channel);

    qreal cornerRadius() const { return 0.18 * m_size; }
    qreal glyphSide() const { return 0.55 * m_size; }

private:
    ChannelSwatch(ThreadChannel channel, qreal size, QWidget *parent);

    qreal m_size;
};

// Each icon fills a size × size box in the given colour.
namespace CatchupIcons {

GlyphIcon *inbox(qreal size, const QColor &colour, QWidget *parent = nullptr);
GlyphIcon *check(qreal size, const QColor &colour, QWidget *parent = nullptr);
GlyphIcon *skip(qreal size, const QColor &colour, QWidget *parent = nullptr);
GlyphIcon *plus(qreal size, const QColor &colour, QWidget *parent = nullptr);

} // namespace CatchupIcons

} // namespace quillstead
