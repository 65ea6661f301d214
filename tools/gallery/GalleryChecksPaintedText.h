#pragma once

#include <QColor>
#include <QFont>
#include <QPainterPath>
#include <QRectF>
#include <QString>

#include <vector>

class QWidget;

namespace quillstead::gallery {

// One run of words as a widget painted it: the widget whose paint event (or whose style) drew it, the
// pen's colour with the painter's opacity in its alpha, the font, the run's box (ascent to descent) in the
// root's coordinates, cut to the painter's clip, and the outline of its glyphs there (laid out anew from
// the words and the font: near enough to tell the glyphs' pixels from the ground's).
struct PaintedText
{
    const QWidget *widget;
    QString words;
    QColor colour;
    QFont font;
    QRectF box;
    QPainterPath glyphs;
};

// Every run of words the widgets of root paint (root included), drawn as for the screen through
// QWidget::render, so every paint event and every stock widget's style draws it. A graphics effect first
// draws its widget into a picture of its own, out of reach: the effects are turned off while the text is
// read, and laying their fades on is the caller's part. Words drawn into a picture first are not read.
std::vector<PaintedText> paintedTexts(QWidget &root);

} // namespace quillstead::gallery
