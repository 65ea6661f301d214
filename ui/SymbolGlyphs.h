#pragma once

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QIcon;
class QPainter;

namespace quillstead::SymbolGlyphs {

// System symbols are drawn as text of the Material Icons font; this table is the one place that
// maps the symbol names views ask for to that font's code points.
std::optional<char16_t> codePoint(QStringView symbol);

// Every name the table knows, in its order.
QStringList names();

// The symbol font at a layout size in device-independent pixels.
QFont font(qreal size);

// Draws the symbol centred in the rectangle in the given colour. An unknown name draws nothing and
// is logged once per name.
void draw(QPainter &painter, const QRectF &rect, QStringView symbol, qreal size, const QColor &colour);

// Told of every symbol draw() is asked for, known or not: the painter (its device is what is being
// painted), the rectangle in the painter's coordinates, the name and the colour; false leaves it
// undrawn. The gallery's check finds each symbol a view shows this way and the ink it adds. None by
// default; set it on the GUI thread while nothing else draws.
using DrawWatch = std::function<bool(QPainter &painter, const QRectF &rect, QStringView symbol, const QColor &colour)>;
void setDrawWatch(DrawWatch watch);

// The symbol as text (one code point), or empty for an unknown name (logged once per name).
QString text(QStringView symbol);

// The symbol drawn for menus and buttons that take an icon, at 1x and 2x; a null icon for an
// unknown name (logged once per name).
QIcon icon(QStringView symbol, qreal size, const QColor &colour);
// The symbol as a menu item's icon, in the menu text's soft colour.
QIcon menuIcon(QStringView symbol);

inline constexpr char fontFamily[] = "Material Icons";

} // namespace quillstead::SymbolGlyphs
