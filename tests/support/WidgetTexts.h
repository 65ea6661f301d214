#pragma once

// What a view shows as text, for tests that read it back. Header-only.

#include "ui/LineLimitedText.h"

#include <QLabel>
#include <QStringList>
#include <QWidget>

namespace quillstead::test {

// The texts of the widget's labels of that object name (every label when the name is empty), in
// creation order.
inline QStringList labelTexts(const QWidget &widget, const QString &name = {})
{
    QStringList texts;
    for (const QLabel *label : widget.findChildren<QLabel *>(name))
        texts << label->text();
    return texts;
}

// The same for the widget's line-limited text views.
inline QStringList lineTexts(const QWidget &widget, const QString &name = {})
{
    QStringList texts;
    for (const LineLimitedText *lines : widget.findChildren<LineLimitedText *>(name))
        texts << lines->text();
    return texts;
}

} // namespace quillstead::test
