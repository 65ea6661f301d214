#pragma once

// The catch-up screen's small drawings: the channel tile that marks where a draft came from, and
// the plain icons (inbox, check, skip, plus) the catch-up, tasks, reminders and helpers screens share.

#include "core/Chat/Model/ChatWireEnums.h"

#include <QColor>
#include <QString>
#include <QWidget>

namespace quillstead {

class GlyphIcon;

// A rounded square in the channel's colour with its glyph in white. The channel text is matched
// exactly; "calendar" and any text it does not know draw as mail.
class ChannelSwatch final : public QWidget
{
    Q_OBJECT

public:
    ChannelSwatch(const QString &channel, qreal size, QWidget *parent = nullptr);

    static ThreadChannel resolvedChannel(const QString &channel);
    // The symbol of a channel's glyph; empty for linear, which draws its brand mark.
    static QString glyphSymbol(ThreadChannel channel);

    ThreadChannel channel() const { return m_channel; }
    qreal cornerRadius() const { return 0.18 * m_size; }
    qreal glyphSide() const { return 0.55 * m_size; }
    GlyphIcon *glyph() const { return m_glyph; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    ThreadChannel m_channel;
    qreal m_size;
    GlyphIcon *m_glyph;
};

// Each icon fills a size × size box in the given colour.
namespace CatchupIcons {

GlyphIcon *inbox(qreal size, const QColor &colour, QWidget *parent = nullptr);
GlyphIcon *check(qreal size, const QColor &colour, QWidget *parent = nullptr);
GlyphIcon *skip(qreal size, const QColor &colour, QWidget *parent = nullptr);
GlyphIcon *plus(qreal size, const QColor &colour, QWidget *parent = nullptr);

} // namespace CatchupIcons

} // namespace quillstead
