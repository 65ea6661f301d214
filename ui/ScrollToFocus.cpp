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
        if (!watched->isWidgetType())
            return QObject::eventFilter(watched, event);
        if (event->type() == QEvent::FocusOut) {
            m_left = static_cast<QWidget *>(watched);
        } else if (event->type() == QEvent::FocusIn) {
            // Qt hands the focus of a control that was hidden or switched off to the next one as if
            // by Tab: nobody went there, so the view stays.
            const bool handedOn = m_left && m_left != watched && (!m_left->isVisible() || !m_left->isEnabled());
            m_left.clear();
            if (!handedOn && followsReason(static_cast<QFocusEvent *>(event)->reason()))
                revealLater(static_cast<QWidget *>(watched));
        }
        return QObject::eventFilter(watched, event);
    }

private:
    static void revealLater(QWidget *focused)
    {
        // After the events already queued: a control made by the change that focused it is placed
        // by its layout first.
        QPointer<QWidget> widget = focused;
        QTimer::singleShot(0, widget, [widget] {
            if (widget && widget->hasFocus())
                reveal(widget);
        });
    }

    QPointer<QWidget> m_left;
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
