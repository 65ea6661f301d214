#pragma once

// Small pieces the account panels (vault, scheduled helpers, voice profile, catch-up filters) share.

#include <QColor>
#include <QString>

class QLabel;
class QWidget;

namespace quillstead {

class GlyphButton;

namespace PanelPieces {

// An upper-case heading in the small monospaced style (10.5, tracking 0.6, muted).
QLabel *heading(const QString &text, const QString &objectName, QWidget *parent = nullptr);
// Plain text that wraps onto as many lines as it needs.
QLabel *wrapped(const QString &text, qreal size, const QColor &colour, const QString &objectName,
                QWidget *parent = nullptr);
// The circular icon button: the symbol in medium weight, muted, 6 points in, on a soft circle.
GlyphButton *circleButton(const QString &symbol, qreal symbolSize, const QString &accessibleName,
                          const QString &objectName, QWidget *parent = nullptr);

} // namespace PanelPieces

} // namespace quillstead
