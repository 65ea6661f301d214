#pragma once

#include <QString>

class QHBoxLayout;
class QLabel;
class QWidget;

namespace quillstead {

class GlyphIcon;

// The parts every strip across the top of the main window is made of, so they look and fold alike: a
// row with an icon, a title over a wrapped body, the strip's ground with its hairline, and no height
// at all when it has nothing to say.
namespace BannerStrip {

struct Texts
{
    QLabel *title;
    QLabel *body;
};

QHBoxLayout *row(QWidget *strip);
// An icon of the strip's warning colour, added to the row.
GlyphIcon *addIcon(QHBoxLayout *row, QWidget *strip, const QString &symbol);
// The title over the body, taking the row's spare width; named "<prefix>Title" and "<prefix>Body".
Texts addTexts(QHBoxLayout *row, QWidget *strip, const QString &namePrefix);
void paint(QWidget *strip);
void setFolded(QWidget *strip, bool folded);

} // namespace BannerStrip

} // namespace quillstead
