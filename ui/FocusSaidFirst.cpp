#include "ui/FocusSaidFirst.h"

#include <QAccessible>
#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace quillstead::FocusSaidFirst {

namespace {

// All on the GUI thread. The handler that was in place before this one's (none: the platform's bridge).
QAccessible::UpdateHandler g_previous = nullptr;
// Set only between a control's focus-in and the focus told of it.
QPointer<QObject> g_taking;
bool g_holding = false;

// A caret or selection a control told while it had no focus, held to the end of the loop's turn.
struct Early
{
    QPointer<QObject> object;
    QAccessible::Event type;
};
QList<Early> g_early;

void guard(QAccessibleEvent *event);

void release()
{
    g_holding = false;
    g_taking.clear();
}

void pass(QAccessibleEvent *event)
{
    if (g_previous) {
        g_previous(event);
        return;
    }
    // With no handler Qt hands the event to the platform's bridge.
    const QAccessible::UpdateHandler own = QAccessible::installUpdateHandler(nullptr);
    QAccessible::updateAccessibility(event);
    QAccessible::installUpdateHandler(own);
}

// Told anew, as the control stands now, unless it took the focus meanwhile (its focus told it all).
void tellEarly()
{
    const QList<Early> early = std::exchange(g_early, {});
    for (const Early &told : early) {
        QObject *object = told.object;
        if (!object || object == QApplication::focusWidget())
            continue;
        QAccessibleInterface *face = QAccessible::queryAccessibleInterface(object);
        QAccessibleTextInterface *text = face ? face->textInterface() : nullptr;
        if (!text)
            continue;
        if (told.type == QAccessible::TextCaretMoved) {
            QAccessibleTextCursorEvent caret(object, text->cursorPosition());
            pass(&caret);
        } else {
            int start = 0;
            int end = 0;
            text->selection(0, &start, &end);
            QAccessibleTextSelectionEvent selection(object, start, end);
            pass(&selection);
        }
    }
}

void guard(QAccessibleEvent *event)
{
    const QAccessible::Event type = event->type();
    QObject *object = event->object();
    if (type == QAccessible::TextCaretMoved || type == QAccessible::TextSelectionChanged) {
        if (g_holding && object == g_taking)
            return;
        // A field filled just before it takes the focus tells its caret first too.
        if (object && object->isWidgetType() && object != QApplication::focusWidget()) {
            const bool known = std::any_of(g_early.cbegin(), g_early.cend(), [&](const Early &told) {
                return told.object == object && told.type == type;
            });
            if (!known) {
                if (g_early.isEmpty())
                    QTimer::singleShot(0, qApp, &tellEarly);
                g_early.append({object, type});
            }
            return;
        }
    }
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
        // A focus Qt does not tell of (a menu's) holds nothing back for longer than this turn.
        QTimer::singleShot(0, this, [] { release(); });
        return false;
    }
};

} // namespace

void install(QApplication &app)
{
    g_previous = QAccessible::installUpdateHandler(guard);
    app.installEventFilter(new Watch(&app));
}

} // namespace quillstead::FocusSaidFirst
