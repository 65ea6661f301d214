#pragma once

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

} // namespace quillstead
