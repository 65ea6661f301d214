#pragma once

// Small helpers the catch-up views share.

#include <QColor>
#include <QFont>
#include <QLabel>
#include <QString>
#include <QWidget>

namespace quillstead {

// Takes a widget out of the tree at once (so lookups and layouts no longer see it) and deletes it
// later, as the control that asked for the rebuild may be inside it and still on the stack.
inline void retireWidget(QWidget *widget)
{
    if (!widget)
        return;
    widget->hide();
    widget->setParent(nullptr);
    widget->deleteLater();
}

// A colour as a style sheet value, its transparency kept.
inline QString cssColour(const QColor &colour)
{
    return colour.alpha() == 255 ? colour.name()
                                 : QStringLiteral("rgba(%1,%2,%3,%4)")
                                       .arg(colour.red())
                                       .arg(colour.green())
                                       .arg(colour.blue())
                                       .arg(colour.alphaF());
}

inline QColor withAlpha(QColor colour, qreal alpha)
{
    colour.setAlphaF(alpha);
    return colour;
}

// Plain text in a font and colour on no ground of its own.
inline QLabel *styledLabel(const QString &text, const QFont &font, const QColor &colour, QWidget *parent,
                           bool wrap = false)
{
    auto *label = new QLabel(text, parent); // parent: the block
    label->setFont(font);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(wrap);
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(cssColour(colour)));
    return label;
}

} // namespace quillstead
