/*
 * Turns the application's key events into hot-key outcomes for one handler at a time. start()
 * installs the event filter, pauses the hot-key service and numbers the capture; handleKey() then
 * feeds key changes to the HotkeyCaptureMachine. Refusals go straight to the handler, while a
 * proposed chord first waits for the service's trial if there is a service. stop() undoes what
 * start() did and is also called by the destructor.
 */
#include "app/Onboarding/HotkeyCaptureMonitor.h"

#include "app/Services/Voice/HotkeyService.h"
#include "core/Services/Config/SharedInstance.h"
#include "core/Services/Diagnostics/Logger.h"
#include "platform/Input/NativeKeyMap.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QThread>

namespace quillstead {

namespace {

// Qt under X11 and Wayland calls Super Meta.
KeyModifiers modifiersOf(Qt::KeyboardModifiers qt)
{
    KeyModifiers out;
    if (qt & Qt::MetaModifier)
        out = out | KeyModifiers::super;
    if (qt & Qt::ShiftModifier)
        out = out | KeyModifiers::shift;
    if (qt & Qt::AltModifier)
        out = out | KeyModifiers::alt;
    if (qt & Qt::ControlModifier)
        out = out | KeyModifiers::control;
    return out;
}

} // namespace

HotkeyCaptureMonitor::HotkeyCaptureMonitor(QObject *parent)
    : QObject(parent)
    , m_useRegisteredService(true)
{
}

HotkeyCaptureMonitor::HotkeyCaptureMonitor(std::shared_ptr<const NativeKeyMap> keys, HotkeyService *hotkeys,
                                           QObject *parent)
    : QObject(parent)
    , m_keys(std::move(keys))
    , m_hotkeys(hotkeys)
    , m_useRegisteredService(false)
{
}

HotkeyCaptureMonitor::~HotkeyCaptureMonitor()
{
    stop();
}

QString HotkeyCaptureMonitor::takenMessage(const KeyChord &chord)
{
    return HotkeyKeySpec::label(chord) + QStringLiteral(" is taken by another app — pick another.");
}

void HotkeyCaptureMonitor::start(Handler handler)
{
    // Stopping first ends an earlier pause before m_hotkeys may be looked up anew, so
    // beginCapture() and endCapture() stay paired on the same service.
    stop();
    if (!m_keys)
        m_keys = NativeKeyMap::create();
    // Looked up at each start, so a service registered since the last capture is found.
    if (m_useRegisteredService)
        m_hotkeys = SharedInstance<HotkeyService>::find();
    m_handler = std::move(handler);
    m_open = true;
    ++m_captureNumber;
    qApp->installEventFilter(this);
    if (m_hotkeys) {
        m_hotkeys->beginCapture();
        m_pausedService = true;
    }
}

// qApp is null once the application object is gone. m_pausedService records that this capture
// paused the service, and the QPointer covers a service deleted meanwhile.
void HotkeyCaptureMonitor::stop()
{
    if (m_open && qApp)
        qApp->removeEventFilter(this);
    m_open = false;
    m_handler = nullptr;
    m_machine = HotkeyCaptureMachine{};
    m_lastModifierEvent = {};
    if (m_pausedService && m_hotkeys)
        m_hotkeys->endCapture();
    m_pausedService = false;
}

bool HotkeyCaptureMonitor::eventFilter(QObject *watched, QEvent *event)
{
    if (!m_open)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
        return handleKey(static_cast<QKeyEvent &>(*event));
    default:
        return false;
    }
}

bool HotkeyCaptureMonitor::handleKey(QKeyEvent &event)
{
    const std::optional<NativeKeyMap::Key> key = m_keys->key(event.nativeScanCode());
    const bool isModifier = key && HotkeyKeySpec::isModifierKeyCode(key->key);
    const bool typesText = key && key->shiftsLevel;
    // Qt sends ShortcutOverride ahead of the press. A modifier is left to the press itself, so the
    // machine is not fed twice.
    if (event.type() == QEvent::ShortcutOverride) {
        if (isModifier)
            return false;
        // Claimed, so no shortcut fires; the press that follows is swallowed below.
        event.accept();
        return true;
    }
    if (!isModifier) {
        if (event.type() == QEvent::KeyRelease)
            return false;
        event.accept();
        // Repeats of a held key are swallowed too, but only the first press is delivered.
        if (!event.isAutoRepeat()) {
            const HotkeyCaptureOutcome outcome
                = keyPressed(key ? std::optional(key->key) : std::nullopt, modifiersOf(event.modifiers()), typesText);
            deliver(outcome);
        }
        return true;
    }
    if (event.isAutoRepeat())
        return false;
    // The timestamp is compared as well because a later event can sit at the same address as an
    // earlier one.
    const Seen seen{&event, int(event.type()), event.nativeScanCode(), event.timestamp()};
    if (seen == m_lastModifierEvent)
        return false;
    m_lastModifierEvent = seen;
    const bool down = event.type() == QEvent::KeyPress;
    if (typesText) {
        // AltGr and compose type text: refused, and counted as another key while others are held.
        if (down)
            deliver(keyPressed(key->key, modifiersOf(event.modifiers()), true));
        return false;
    }
    if (const std::optional<HotkeyCaptureOutcome> outcome = m_machine.modifierChanged(key->key, down))
        deliver(*outcome);
    return false;
}

HotkeyCaptureOutcome HotkeyCaptureMonitor::keyPressed(std::optional<Keysym> key, KeyModifiers modifiers, bool typesText)
{
    // A key the US layout leaves unnamed is judged as a typing key.
    const Keysym judged = typesText || !key ? HotkeyKeySpec::escapeKey : *key;
    return m_machine.otherKeyDown(judged, modifiers);
}

void HotkeyCaptureMonitor::deliver(HotkeyCaptureOutcome outcome)
{
    const auto *binding = std::get_if<HotkeyKeySpec::Binding>(&outcome);
    if (!binding || !m_hotkeys) {
        handOver(outcome);
        return;
    }
    // The display answers the trial grab later: a capture closed or opened again meanwhile gets nothing.
    const KeyChord chord = binding->chord;
    // Say the trial began in capture 4. After a reopening the number is 5 and the answer is
    // dropped; after a plain stop() it is still 4, which is why m_open is checked too.
    m_hotkeys->heldByAnotherApp(chord, [self = QPointer(this), capture = m_captureNumber, outcome, chord](bool taken) {
        if (!self || self->m_captureNumber != capture || !self->m_open)
            return;
        self->handOver(taken ? HotkeyCaptureOutcome(HotkeyKeySpec::Reject{takenMessage(chord)}) : outcome);
    });
}

void HotkeyCaptureMonitor::handOver(const HotkeyCaptureOutcome &outcome)
{
    qCInfo(Log::hotkey, "capture: %s",
           std::holds_alternative<HotkeyKeySpec::Binding>(outcome)
               ? qPrintable(HotkeyKeySpec::label(std::get<HotkeyKeySpec::Binding>(outcome).chord))
               : "refused");
    // The copy keeps the closure alive when the handler calls stop(), which empties m_handler.
    Handler handler = m_handler;
    if (!handler)
        return;
    if (QThread::currentThread() == thread()) {
        handler(outcome);
        return;
    }
    // An answer arriving on another thread is queued to the monitor's own, and Qt drops the call
    // if the monitor is destroyed first.
    QMetaObject::invokeMethod(
        this, [handler, outcome] { handler(outcome); }, Qt::QueuedConnection);
}

} // namespace quillstead
