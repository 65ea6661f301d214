/*
 * Makes text capsules and restyles them in place through a style sheet, with css() writing the
 * colours.
 */
#include "app/Main/Design/TintedPill.h"

#include <QLabel>

namespace quillstead::TintedPill {

QString css(const QColor &colour)
{
    // Three decimals keep faint tints apart: an alpha of 0.16 becomes 0.160.
    return QStringLiteral("rgba(%1,%2,%3,%4)")
        .arg(colour.red())
        .arg(colour.green())
        .arg(colour.blue())
        .arg(QString::number(colour.alphaF(), 'f', 3));
}

void restylePill(QLabel *label, const QColor &colour, const QColor &fill, int horizontal, int vertical)
{
    // Measured from the label's current font, so set the font before calling. A 14 pixel line with
    // `vertical` 3 gives 20, hence a radius of 10.
    const int height = label->fontMetrics().height() + 2 * vertical;
    label->setStyleSheet(
        QStringLiteral("QLabel { color: %1; background: %2; border-radius: %3px; padding: %4px %5px; }")
            .arg(css(colour), css(fill))
            .arg(height / 2)
            .arg(vertical)
            .arg(horizontal));
}

QLabel *pill(const QString &text, const QFont &font, const QColor &colour, const QColor &fill, int horizontal,
             int vertical, const QString &objectName, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setObjectName(objectName);
    label->setFont(font);
    restylePill(label, colour, fill, horizontal, vertical);
    return label;
}

} // namespace quillstead::TintedPill
