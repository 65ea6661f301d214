/*
 * Translates Qt's mouse, wheel, key and input-method events into calls on the handlers given at
 * construction. Mouse events meet in pointer(), which settles the button and passes the position
 * along with the widget's current size, so the receiver can scale it. Key presses go through
 * handleKey(), where the Escape handler comes first and intentOf() then decides between a page
 * key, text and nothing. The same intentOf() decides beforehand, in event(), which chords are
 * withheld from application shortcuts. Each handler may be unset.
 */
#include "app/Main/Thread/Cards/HandoffInputSurface.h"

#include "ui/HandoffKeyEvents.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <QWheelEvent>

namespace quillstead {

namespace {

QString buttonName(Qt::MouseButton button)
{
    // Anything but right counts as left; pointer() has filtered out other buttons by then.
    return button == Qt::RightButton ? QStringLiteral("right") : QStringLiteral("left");
}

} // namespace

HandoffInputSurface::HandoffInputSurface(Handlers handlers, bool autoFocus, int resignToken, QWidget *parent)
    : QWidget(parent)
    , m_handlers(std::move(handlers))
    , m_autoFocus(autoFocus)
    , m_lastResignToken(resignToken)
{
    setObjectName(QStringLiteral("handoffInputSurface"));
    setAccessibleName(QStringLiteral("Remote browser page"));
    setFocusPolicy(Qt::ClickFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    setAttribute(Qt::WA_NoSystemBackground);
    // Without tracking, Qt sends moves only while a button is held.
    setMouseTracking(false);
}

void HandoffInputSurface::setResignToken(int token)
{
    if (token == m_lastResignToken)
        return;
    // Noted even without focus, so the same token cannot take away a focus gained later.
    m_lastResignToken = token;
    if (hasFocus())
        clearFocus();
}

void HandoffInputSurface::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_autoFocus)
        return;
    QPointer<HandoffInputSurface> self(this);
    QWidget *shownIn = window();
    // Waits for the next turn of the event loop. By then the widget may have been hidden or moved
    // to another window, and must not take the focus there.
    QTimer::singleShot(0, this, [self, shownIn] {
        if (self && self->window() == shownIn && self->isVisible())
            self->setFocus(Qt::OtherFocusReason);
    });
}

void HandoffInputSurface::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    if (m_handlers.onFocusChange)
        m_handlers.onFocusChange(true);
}

void HandoffInputSurface::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    if (m_handlers.onFocusChange)
        m_handlers.onFocusChange(false);
}

bool HandoffInputSurface::focusNextPrevChild(bool)
{
    // Tab and Shift+Tab belong to the page.
    return false;
}

void HandoffInputSurface::pointer(HandoffInputForwarder::Phase phase, QMouseEvent *event)
{
    // A move event names no button of its own, so a drag reads the held ones: right only when left
    // is not held too.
    const Qt::MouseButton button = phase == HandoffInputForwarder::Phase::drag
        ? ((event->buttons() & Qt::RightButton) && !(event->buttons() & Qt::LeftButton) ? Qt::RightButton
                                                                                        : Qt::LeftButton)
        : event->button();
    if (button != Qt::LeftButton && button != Qt::RightButton)
        return;
    if (m_handlers.onPointer)
        m_handlers.onPointer(phase, event->position(), QSizeF(size()), buttonName(button));
    event->accept();
}

void HandoffInputSurface::mousePressEvent(QMouseEvent *event)
{
    setFocus(Qt::MouseFocusReason);
    pointer(HandoffInputForwarder::Phase::down, event);
}

void HandoffInputSurface::mouseMoveEvent(QMouseEvent *event)
{
    // Qt keeps sending moves to the pressed widget when the pointer leaves it, so positions may
    // lie outside its size.
    if (event->buttons() & (Qt::LeftButton | Qt::RightButton))
        pointer(HandoffInputForwarder::Phase::drag, event);
}

void HandoffInputSurface::mouseReleaseEvent(QMouseEvent *event)
{
    pointer(HandoffInputForwarder::Phase::up, event);
}

void HandoffInputSurface::wheelEvent(QWheelEvent *event)
{
    const QPointF deltas = HandoffKeyEvents::webWheelDeltas(*event);
    if (m_handlers.onScroll)
        m_handlers.onScroll(deltas.x(), deltas.y(), event->position(), QSizeF(size()));
    // An ignored wheel event would pass to the parent widgets and could scroll them as well.
    event->accept();
}

std::optional<HandoffKeyIntent> HandoffInputSurface::intentOf(const QKeyEvent &event)
{
    if (std::optional<HandoffKeyIntent> intent = HandoffKeyEvents::fromQtKeyEvent(event))
        return intent;
    // AltGr reported as Ctrl+Alt still types its character.
    const Qt::KeyboardModifiers modifiers = event.modifiers();
    // Tried only when the key map gave nothing. A chord whose key has a code of its own is not
    // taken for text.
    if (modifiers.testFlag(Qt::ControlModifier) && modifiers.testFlag(Qt::AltModifier)
        && BrowserHandoffKeyMap::macKeyCode(event.key()) == BrowserHandoffKeyMap::noKeyCode
        && BrowserHandoffKeyMap::isPrintable(event.text()))
        return HandoffKeyIntent::text(event.text());
    return std::nullopt;
}

bool HandoffInputSurface::handleKey(const QKeyEvent &event)
{
    // When the handler declines, Escape goes on to the key map like other keys.
    if (event.key() == Qt::Key_Escape && m_handlers.onEscape && m_handlers.onEscape())
        return true;
    const std::optional<HandoffKeyIntent> intent = intentOf(event);
    if (!intent)
        return false;
    // The key counts as handled even with no handler set, so it does not reach the parents.
    if (m_handlers.onKey)
        m_handlers.onKey(*intent);
    return true;
}

bool HandoffInputSurface::event(QEvent *event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const std::optional<HandoffKeyIntent> intent = intentOf(*key);
        // Only chords the page gets as keys are kept from the application's shortcuts.
        const bool chord = key->modifiers() & (Qt::ControlModifier | Qt::MetaModifier | Qt::AltModifier);
        // Accepting makes Qt deliver the chord as a normal key press. Nothing is sent from here,
        // since keyPressEvent() will do that.
        if (intent && intent->kind == HandoffKeyIntent::Kind::key && chord) {
            event->accept();
            return true;
        }
    }
    return QWidget::event(event);
}

void HandoffInputSurface::keyPressEvent(QKeyEvent *event)
{
    if (handleKey(*event))
        event->accept();
    else
        QWidget::keyPressEvent(event);
}

void HandoffInputSurface::inputMethodEvent(QInputMethodEvent *event)
{
    // Text still being composed is not forwarded; only the committed string goes out, as one text
    // intent.
    const QString committed = event->commitString();
    if (!committed.isEmpty() && BrowserHandoffKeyMap::isPrintable(committed) && m_handlers.onKey)
        m_handlers.onKey(HandoffKeyIntent::text(committed));
    event->accept();
}

QVariant HandoffInputSurface::inputMethodQuery(Qt::InputMethodQuery query) const
{
    if (query == Qt::ImEnabled)
        return true;
    // The input method gets a one pixel strip down the left edge as its cursor, since the surface
    // draws none.
    if (query == Qt::ImCursorRectangle)
        return QRect(0, 0, 1, height());
    return QWidget::inputMethodQuery(query);
}

} // namespace quillstead
