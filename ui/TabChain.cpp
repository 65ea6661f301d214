#include "ui/TabChain.h"

#include <QWidget>

namespace quillstead::TabChain {

namespace {

bool isTabStop(const QWidget *widget)
{
    // A widget with a proxy hands its focus on; the proxy stands in the chain for it.
    return (widget->focusPolicy() & Qt::TabFocus) && !widget->focusProxy();
}

} // namespace

void asIfMadeNow(QWidget &stop)
{
    QWidget *window = stop.window();
    for (QWidget *widget = window->previousInFocusChain(); widget && widget != window;
         widget = widget->previousInFocusChain()) {
        if (widget != &stop && isTabStop(widget) && !stop.isAncestorOf(widget)) {
            QWidget::setTabOrder(widget, &stop);
            return;
        }
    }
}

} // namespace quillstead::TabChain
