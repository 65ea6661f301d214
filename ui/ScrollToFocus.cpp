#include "ui/ScrollToFocus.h"

#include <QApplication>
#include <QFocusEvent>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>

namespace quillstead::ScrollToFocus {

namespace {

// Room kept between the control and the viewport's edge, so what surrounds it shows too.
constexpr int margin = 24;

bool followsReason(Qt::FocusReason reason)
{
    switch (reason) {
    case Qt::MouseFocusReason:
    case Qt::PopupFocusReason:
    case Qt::ActiveWindowFocusReason:
        return false;
    default:
        return true;
    }
}

class FocusWatcher : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::FocusIn && watched->isWidgetType()
            && followsReason(static_cast<QFocusEvent *>(event)->reason())) {
            // After the events already queued: a control made by the change that focused it is
            // placed by its layout first.
            QPointer<QWidget> widget = static_cast<QWidget *>(watched);
            QTimer::singleShot(0, widget, [widget] {
                if (widget && widget->hasFocus())
                    reveal(widget);
            });
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

void install()
{
    static QPointer<FocusWatcher> watcher;
    if (watcher || !qApp)
        return;
    watcher = new FocusWatcher(qApp); // parent: the application
    qApp->installEventFilter(watcher);
}

void reveal(QWidget *widget)
{
    if (!widget)
        return;
    for (QWidget *up = widget->parentWidget(); up && !up->isWindow(); up = up->parentWidget()) {
        auto *area = qobject_cast<QScrollArea *>(up);
        if (area && area->widget() && area->widget()->isAncestorOf(widget))
            area->ensureWidgetVisible(widget, margin, margin);
    }
}

} // namespace quillstead::ScrollToFocus
