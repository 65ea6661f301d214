/*
 * Follows the held state of one key through one of two sources and reports each change as a single
 * signal. start() picks the source from the chord: a lone modifier is read by an event filter on
 * the application, anything else from the hub's posts. Both routes end in setHeld(), which drops
 * repeats. stop() undoes whichever route is on, and start() calls it first, so at most one source
 * is listening.
 */
#include "app/Onboarding/GestureHoldTracker.h"

#include "app/Services/Voice/HotkeyKeys.h"
#include "app/Services/Voice/HotkeyService.h"
#include "core/Services/Config/NotificationHub.h"
#include "platform/Input/NativeKeyMap.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPointer>

namespace quillstead {

namespace {

// X11's Lock bit in a key event's state: the state before the event.
constexpr quint32 x11LockMask = 0x2;

} // namespace

ModifierHoldTracker::ModifierHoldTracker(NotificationHub &hub, std::shared_ptr<const NativeKeyMap> keys,
                                         QObject *parent)
    : QObject(parent)
    , m_hub(hub)
    , m_keys(std::move(keys))
{
}

ModifierHoldTracker::~ModifierHoldTracker()
{
    if (m_monitoring && qApp)
        qApp->removeEventFilter(this);
}

void ModifierHoldTracker::start(const KeyChord &keyCode)
{
    stop();
    m_keyCode = keyCode;
    if (!HotkeyKeySpec::isModifierOnly(keyCode)) {
        const QPointer<ModifierHoldTracker> self(this);
        m_grabObserver
            = connect(&m_hub, &NotificationHub::posted, this, [self](const QString &name, const QVariantMap &info) {
                  if (!self || name != HotkeyService::grabHoldChanged)
                      return;
                  const QVariant binding = info.value(QStringLiteral("binding"));
                  const QVariant down = info.value(QStringLiteral("down"));
                  // A post without both values, or for another binding, leaves the held state as
                  // it was.
                  if (!binding.isValid() || !down.isValid() || binding.value<KeyChord>() != self->m_keyCode)
                      return;
                  self->setHeld(down.toBool());
              });
        return;
    }
    if (!m_keys)
        m_keys = NativeKeyMap::create();
    m_monitoring = true;
    qApp->installEventFilter(this);
}

void ModifierHoldTracker::stop()
{
    if (m_monitoring && qApp)
        qApp->removeEventFilter(this);
    m_monitoring = false;
    disconnect(m_grabObserver);
    m_grabObserver = {};
    // A key still down when tracking stops is reported as released, so a listener's picture
    // doesn't stay lit.
    setHeld(false);
}

bool ModifierHoldTracker::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease)
        return QObject::eventFilter(watched, event);
    const auto &key = static_cast<const QKeyEvent &>(*event);
    const auto named = m_keys->key(key.nativeScanCode());
    // The comparison is with a chord without modifiers, since a scan code names a single key.
    // False lets the event go on to its widget.
    if (!named || KeyChord{named->key, {}} != m_keyCode)
        return false;
    // Seen again at each widget the event propagates to: the same answer each time.
    if (m_keyCode.key == HotkeyKeySpec::capsLockKey) {
        // The state is the one before the press: a clear bit means this press turns the lock on,
        // so held is true; the next press finds the bit set and gives false. Releases change
        // nothing.
        if (type == QEvent::KeyPress)
            setHeld((key.nativeModifiers() & x11LockMask) == 0);
    } else if (!key.isAutoRepeat()) {
        // Auto-repeat sends presses and releases while the key stays down; passing them on would
        // make held flicker.
        setHeld(type == QEvent::KeyPress);
    }
    return false;
}

void ModifierHoldTracker::setHeld(bool held)
{
    if (held == m_held)
        return;
    m_held = held;
    Q_EMIT heldChanged(held);
}

} // namespace quillstead
