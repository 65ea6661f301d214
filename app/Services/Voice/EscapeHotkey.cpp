#include "app/Services/Voice/EscapeHotkey.h"

#include "core/Services/Async/Clock.h"
#include "core/Services/Diagnostics/Logger.h"
#include "platform/Input/GlobalKeySource.h"

namespace quillstead {

namespace {

const char *printed(EscapeHotkey::DeliveryPath path)
{
    return path == EscapeHotkey::DeliveryPath::carbonHotKey ? "carbonHotKey" : "eventMonitor";
}

bool holdsCommandAndOption(quint32 maskOrFlags, quint32 command, quint32 option)
{
    return (maskOrFlags & command) && (maskOrFlags & option);
}

} // namespace

EscapeHotkey::EscapeHotkey(GlobalKeySource &keys, Clock &clock, QObject *parent)
    : QObject(parent)
    , m_keys(keys)
    , m_clock(clock)
{
    // Both paths report only while armed: the grabs exist only then and the monitor checks its flag.
    connect(&m_keys, &GlobalKeySource::hotKey, this, [this](quint32 owner, quint32, bool pressed) {
        // Other owners' grabs are theirs.
        if (owner == signature && pressed)
            deliver(DeliveryPath::carbonHotKey);
    });
    connect(&m_keys, &GlobalKeySource::keyDown, this, [this](quint16 keyCode, quint32 flags) {
        if (!m_monitorsInstalled || keyCode != escapeKeyCode
            || holdsCommandAndOption(flags, GlobalKeySource::command, GlobalKeySource::option))
            return;
        deliver(DeliveryPath::eventMonitor);
    });
}

EscapeHotkey::~EscapeHotkey()
{
    unregisterKey();
}

bool EscapeHotkey::registerKey()
{
    if (m_isRegistered)
        return m_didGrabAnyMask;
    installEventMonitors();
    m_arbiter.lastAcceptedAt.reset();
    for (std::size_t i = 0; i < HudCancelPolicy::escapeModifierMasks.size(); ++i) {
        const quint16 mask = HudCancelPolicy::escapeModifierMasks[i];
        if (holdsCommandAndOption(mask, GlobalKeySource::commandMask, GlobalKeySource::optionMask))
            continue;
        const quint32 id = quint32(i + 1);
        const int status = m_keys.registerHotKey(signature, id, escapeKeyCode, mask);
        if (status == GlobalKeySource::ok)
            m_hotKeyRefs.push_back(id);
        else
            qCInfo(Log::hotkey, "Esc hotkey mask %u unavailable (status=%d)", unsigned(mask), status);
    }
    m_isRegistered = true;
    m_didGrabAnyMask = !m_hotKeyRefs.empty();
    if (!m_didGrabAnyMask) {
        qCCritical(Log::hotkey, "Esc hotkey registration failed for every modifier mask; monitor-only fallback");
        return false;
    }
    return true;
}

void EscapeHotkey::unregisterKey()
{
    for (const quint32 id : m_hotKeyRefs)
        m_keys.unregisterHotKey(signature, id);
    m_hotKeyRefs.clear();
    removeEventMonitors();
    m_isRegistered = false;
    m_didGrabAnyMask = false;
}

void EscapeHotkey::installEventMonitors()
{
    if (m_monitorsInstalled)
        return;
    m_monitorsInstalled = true;
    m_keys.setKeyMonitored(escapeKeyCode, true);
}

void EscapeHotkey::removeEventMonitors()
{
    if (!m_monitorsInstalled)
        return;
    m_monitorsInstalled = false;
    m_keys.setKeyMonitored(escapeKeyCode, false);
}

bool EscapeHotkey::deliver(DeliveryPath path)
{
    const double now = double(m_clock.monotonicMs()) / 1000.0;
    if (m_arbiter.lastAcceptedAt && now - *m_arbiter.lastAcceptedAt < EscapeCancelArbiter::window) {
        qCInfo(Log::hotkey, "Esc via %s coalesced (duplicate of the other path)", printed(path));
        return false;
    }
    m_arbiter.lastAcceptedAt = now;
    const bool cancelled = onPress ? onPress() : false;
    qCInfo(Log::hotkey, "Esc via %s → cancelled=%s", printed(path), cancelled ? "true" : "false");
    return cancelled;
}

} // namespace quillstead
