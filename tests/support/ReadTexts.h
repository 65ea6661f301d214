#pragma once

// Everything of a widget tree a person reads or a screen reader speaks. Header-only.

#include <QAbstractButton>
#include <QLabel>
#include <QStringList>
#include <QWidget>

namespace quillstead::test {

inline QStringList readTexts(const QWidget &root)
{
    QStringList texts{root.accessibleName(), root.toolTip()};
    for (const QWidget *widget : root.findChildren<QWidget *>()) {
        texts << widget->accessibleName() << widget->toolTip();
        if (const auto *label = qobject_cast<const QLabel *>(widget))
            texts << label->text();
        if (const auto *button = qobject_cast<const QAbstractButton *>(widget))
            texts << button->text();
    }
    texts.removeAll(QString());
    return texts;
}

} // namespace quillstead::test
