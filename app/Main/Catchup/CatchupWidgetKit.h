#pragma once

// Small helpers the catch-up views share.

#include "app/Main/Design/TintedPill.h"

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

// Plain text in a font and colour on no ground of its own.
inline QLabel *styledLabel(const QString &text, const QFont &font, const QColor &colour, QWidget *parent,
                           bool wrap = false)
{
    auto *label = new QLabel(text, parent); // parent: the block
    label->setFont(font);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(wrap);
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(TintedPill::css(colour)));
    return label;
}

} // namespace quillstead
