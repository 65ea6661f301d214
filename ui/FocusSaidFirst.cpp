#include "ui/FocusSaidFirst.h"

#include <QAccessible>
#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace quillstead::FocusSaidFirst {

namespace {

// Set only between a control's focus-in and the focus told of it, on the GUI thread.
QAccessible::UpdateHandler g_previous = nullptr;
QPointer<QObject> g_taking;
bool g_holding = false;

void hold(QAccessibleEvent *event);

void release()
{
    if (!g_holding)
        return;
    g_holding = false;
    g_taking.clear();
    QAccessible::installUpdateHandler(g_previous);
}

void pass(QAccessibleEvent *event)
{
    if (g_previous) {
        g_previous(event);
        return;
    }
    // With no handler Qt hands the event to the platform's bridge.
    const bool holding = g_holding;
    QAccessible::installUpdateHandler(nullptr);
    QAccessible::updateAccessibility(event);
    if (holding)
        QAccessible::installUpdateHandler(hold);
}

void hold(QAccessibleEvent *event)
{
    const QAccessible::Event type = event->type();
    if ((type == QAccessible::TextCaretMoved || type == QAccessible::TextSelectionChanged)
        && event->object() == g_taking)
        return;
    if (type == QAccessible::Focus)
        release();
    pass(event);
}

class Watch final : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::FocusIn || g_holding || !QAccessible::isActive() || !watched->isWidgetType()
            || watched != QApplication::focusWidget())
            return false;
        g_holding = true;
        g_taking = watched;
        g_previous = QAccessible::installUpdateHandler(hold);
        // A focus Qt does not tell of (a menu's) holds nothing back for longer than this turn.
        QTimer::singleShot(0, this, [] { release(); });
        return false;
    }
};

} // namespace

void install(QApplication &app)
{
    app.installEventFilter(new Watch(&app));
}

} // namespace quillstead::FocusSaidFirst
