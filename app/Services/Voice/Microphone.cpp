/*
 * Keeps the list of microphones, resolves the saved choice against it and tracks the sound level
 * of a capture. MicrophoneStore reads the devices when a getter first needs them and again on the
 * input's change signal, passes them through the policy functions and signals the values that
 * differ. MicLiveLevel works apart from the store: begin opens a check, ingest and a timer both
 * advance it through tick, and end stops the timer but keeps the check's last result.
 */
#include "app/Services/Voice/Microphone.h"

#include "core/Services/Async/Clock.h"
#include "core/Services/Config/Defaults.h"
#include "core/Services/Diagnostics/Logger.h"
#include "platform/Audio/AudioInput.h"

#include <QCollator>
#include <QSet>
#include <QSignalBlocker>

#include <algorithm>

namespace quillstead {

namespace MicrophonePolicy {

std::optional<QString> loadSavedUID(const Defaults &defaults)
{
    const auto uid = defaults.string(uidKey);
    if (!uid || uid->isEmpty())
        return std::nullopt;
    return uid;
}

// Touches the settings only. A store already built keeps its selection until setSelectedUID is
// called, and that call writes no settings.
void save(const std::optional<InputDevice> &device, Defaults &defaults)
{
    if (device) {
        defaults.set(uidKey, device->uid);
        defaults.set(nameKey, device->name);
    } else {
        defaults.remove(uidKey);
        defaults.remove(nameKey);
    }
}

QList<InputDevice> normalizedList(const QList<InputDevice> &devices)
{
    QList<InputDevice> out;
    QSet<QString> seen;
    for (const InputDevice &device : devices) {
        // Duplicates go before the sort, so the entry kept is the first in the order the input
        // reported.
        if (seen.contains(device.uid))
            continue;
        seen.insert(device.uid);
        out.append(device);
    }
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(out.begin(), out.end(), [&collator](const InputDevice &a, const InputDevice &b) {
        return collator.compare(a.name, b.name) < 0;
    });
    return out;
}

// The saved name is not consulted, only the uid. With "x" saved and "x" listed, that device is
// forced; with "x" saved but not listed, nothing is forced, the default's name is shown and
// fellBack is true. No saved choice gives the same result with fellBack false.
InputDeviceResolution resolve(const std::optional<QString> &savedUID, const QList<InputDevice> &available,
                              const std::optional<InputDevice> &systemDefault)
{
    const std::optional<QString> defaultName = systemDefault ? std::optional(systemDefault->name) : std::nullopt;
    if (!savedUID || savedUID->isEmpty())
        return {std::nullopt, defaultName, false};
    for (const InputDevice &device : available) {
        if (device.uid == *savedUID)
            return {device, device.name, false};
    }
    return {std::nullopt, defaultName, true};
}

} // namespace MicrophonePolicy

MicrophoneStore::MicrophoneStore(AudioInput &input, Defaults &defaults, QObject *parent)
    : QObject(parent)
    , m_input(input)
    , m_defaults(defaults)
    , m_selectedUID(MicrophonePolicy::loadSavedUID(defaults))
{
    connect(&m_input, &AudioInput::devicesChanged, this, &MicrophoneStore::refresh);
}

const QList<InputDevice> &MicrophoneStore::devices() const
{
    listOnce();
    return m_devices;
}

const std::optional<InputDevice> &MicrophoneStore::systemDefault() const
{
    listOnce();
    return m_systemDefault;
}

void MicrophoneStore::listOnce() const
{
    // The getters are const, yet the first one called has to fill the cached list, hence the cast.
    if (!m_listed)
        const_cast<MicrophoneStore *>(this)->refresh();
}

void MicrophoneStore::setSelectedUID(const std::optional<QString> &uid)
{
    if (m_selectedUID == uid)
        return;
    m_selectedUID = uid;
    Q_EMIT selectedUIDChanged();
}

void MicrophoneStore::refresh()
{
    // The first reading publishes nothing: no one has seen a list before it.
    const QSignalBlocker quiet(m_listed ? nullptr : this);
    // Must stay below the blocker, which reads the old value; set any earlier, the first reading
    // would emit its signals.
    m_listed = true;
    QList<InputDevice> raw;
    for (const AudioInputDevice &device : m_input.inputDevices())
        raw.append({device.id, QString::fromUtf8(device.id), device.name});
    const QList<InputDevice> list = MicrophonePolicy::normalizedList(raw);
    if (list != m_devices) {
        m_devices = list;
        Q_EMIT devicesChanged();
    }
    std::optional<InputDevice> found;
    if (const auto id = m_input.defaultInputId()) {
        // The default is looked up in the normalized list, so an id that is not there leaves the
        // system default empty.
        const auto it = std::find_if(list.begin(), list.end(), [&](const InputDevice &d) { return d.id == *id; });
        if (it != list.end())
            found = *it;
    }
    if (found != m_systemDefault) {
        m_systemDefault = found;
        Q_EMIT systemDefaultChanged();
    }
}

InputDeviceResolution MicrophoneStore::resolution() const
{
    listOnce();
    return MicrophonePolicy::resolve(m_selectedUID, m_devices, m_systemDefault);
}

std::optional<QString> MicrophoneStore::missingSavedName() const
{
    if (!resolution().fellBack)
        return std::nullopt;
    // Can still be empty while the device is missing, when no name was stored beside the uid.
    return m_defaults.string(MicrophonePolicy::nameKey);
}

void MicrophoneStore::noteActive(const std::optional<QString> &name)
{
    if (m_activeName == name)
        return;
    m_activeName = name;
    Q_EMIT activeNameChanged();
}

MicLiveLevel::MicLiveLevel(Clock &clock, QObject *parent)
    : QObject(parent)
    , m_clock(clock)
{
    // The timer lets the check run out even if no level ever arrives; the result then shows up to
    // about 250 ms after the limit.
    m_ticker.setInterval(250);
    connect(&m_ticker, &QTimer::timeout, this, &MicLiveLevel::tick);
}

void MicLiveLevel::begin()
{
    // Each begin starts a fresh check, also during a running capture, and the monotonic clock
    // keeps the 3 s independent of changes to the wall clock.
    m_check = Check{m_clock.monotonicMs(), false};
    m_level = 0;
    Q_EMIT levelChanged();
    if (!m_capturing) {
        m_capturing = true;
        Q_EMIT capturingChanged();
    }
    if (m_checkState != CheckState::waiting) {
        m_checkState = CheckState::waiting;
        Q_EMIT checkStateChanged();
    }
    m_ticker.start();
}

void MicLiveLevel::ingest(float level)
{
    // Levels that arrive after end are dropped, so the level stays at the 0 set there.
    if (!m_capturing)
        return;
    m_level = level;
    Q_EMIT levelChanged();
    // One loud enough sample settles the check; later quiet ones do not clear it.
    if (m_check && level >= 0.25f)
        m_check->heard = true;
    tick();
}

void MicLiveLevel::tick()
{
    if (!m_check)
        return;
    // Being heard outranks the time limit. Begun at 10000 ms with silence, the check turns to
    // notHearing at 13000; a level of 0.3 at 15000 still turns it to hearing.
    CheckState next = CheckState::waiting;
    if (m_check->heard)
        next = CheckState::hearing;
    else if (m_clock.monotonicMs() - m_check->startedAtMs >= 3000)
        next = CheckState::notHearing;
    if (next != m_checkState) {
        m_checkState = next;
        Q_EMIT checkStateChanged();
    }
}

// The check and its state are left alone, so the result stays readable until the next begin.
void MicLiveLevel::end()
{
    m_ticker.stop();
    if (m_capturing) {
        m_capturing = false;
        Q_EMIT capturingChanged();
    }
    m_level = 0;
    Q_EMIT levelChanged();
}

} // namespace quillstead
