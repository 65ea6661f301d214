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

bool holdsSuperAndAlt(KeyModifiers modifiers)
{
    return modifiers.contains(KeyModifiers::super) && modifiers.contains(KeyModifiers::alt);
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
        if (owner == signature && pressed && m_isRegistered)
            deliver(DeliveryPath::carbonHotKey);
    });
    connect(&m_keys, &GlobalKeySource::grabAnswered, this, &EscapeHotkey::handleGrabAnswer);
    connect(&m_keys, &GlobalKeySource::keyDown, this, [this](Keysym key, KeyModifiers held) {
        if (!m_monitorsInstalled || key != escapeKeyCode || holdsSuperAndAlt(held))
            return;
        deliver(DeliveryPath::eventMonitor);
    });
}

EscapeHotkey::~EscapeHotkey()
{
    unregisterKey();
}

void EscapeHotkey::registerKey()
{
    if (m_isRegistered)
        return;
    installEventMonitors();
    m_arbiter.lastAcceptedAt.reset();
    for (std::size_t i = 0; i < HudCancelPolicy::escapeModifierMasks.size(); ++i) {
        const KeyModifiers mask = HudCancelPolicy::escapeModifierMasks[i];
        if (holdsSuperAndAlt(mask))
            continue;
        const quint32 id = quint32(i + 1);
        m_hotKeyRefs.push_back(id);
        m_unanswered.insert(id);
        // A group of its own: armed with each turn, it must not make the hold keys again mid-hold.
        m_keys.describeHotKey(signature, id,
                              {QStringLiteral("stop"), QStringLiteral("Stop Ondi"), QStringLiteral("stop"),
                               QStringLiteral("Ondi: Escape")});
        m_keys.registerHotKey(signature, id, escapeKeyCode, mask);
    }
    m_isRegistered = true;
}

void EscapeHotkey::handleGrabAnswer(quint32 owner, quint32 id, int status)
{
    if (owner != signature || !m_unanswered.erase(id))
        return;
    if (status == GlobalKeySource::ok)
        m_didGrabAnyMask = true;
    else
        qCInfo(Log::hotkey, "Esc hotkey mask %u unavailable (status=%d)",
               unsigned(HudCancelPolicy::escapeModifierMasks[id - 1].bits), status);
    if (m_unanswered.empty() && !m_didGrabAnyMask)
        qCCritical(Log::hotkey, "Esc hotkey registration failed for every modifier mask; monitor-only fallback");
}

void EscapeHotkey::unregisterKey()
{
    for (const quint32 id : m_hotKeyRefs)
        m_keys.unregisterHotKey(signature, id);
    m_hotKeyRefs.clear();
    m_unanswered.clear();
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
