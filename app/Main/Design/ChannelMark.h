#pragma once

#include "core/Chat/Model/ChatWireEnums.h"

#include <QWidget>

namespace quillstead {

class GlyphIcon;

// A channel's badge: a circle in the channel's colour with its glyph in white.
class ChannelMark : public QWidget
{
    Q_OBJECT

public:
    ChannelMark(ThreadChannel channel, qreal size, QWidget *parent = nullptr);

    // The symbol drawn for a channel; empty for linear, which draws its brand glyph.
    static QString symbolFor(ThreadChannel channel);

    ThreadChannel channel() const { return m_channel; }
    GlyphIcon *glyph() const { return m_glyph; }

protected:
    // Another look of the same badge: a rounded square, or another glyph and size for it.
    struct Look
    {
        qreal cornerRadius = -1; // below zero: a circle
        QString symbol;
        qreal glyphSide = 0;
    };
    ChannelMark(ThreadChannel channel, qreal size, const Look &look, QWidget *parent);

    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    ThreadChannel m_channel;
    qreal m_size;
    qreal m_cornerRadius;
    GlyphIcon *m_glyph;
};

} // namespace quillstead
