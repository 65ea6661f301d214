#pragma once

// Small pieces the list screens share: a capsule of text on a tint of its own colour, and the
// rgba() text a style sheet takes for a colour.

#include <QColor>
#include <QFont>
#include <QString>

class QLabel;
class QWidget;

namespace quillstead::TintedPill {

QString css(const QColor &colour);
// Text in `colour` on a capsule filled with `fill`, padded horizontal/vertical.
QLabel *pill(const QString &text, const QFont &font, const QColor &colour, const QColor &fill, int horizontal,
             int vertical, const QString &objectName, QWidget *parent = nullptr);
void restylePill(QLabel *label, const QColor &colour, const QColor &fill, int horizontal, int vertical);

} // namespace quillstead::TintedPill
