#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <optional>

namespace quillstead {

class AudioInput;
class Clock;
class Defaults;

// A microphone: `id` is what a capture is prepared on, `uid` what the saved choice names. With Qt
// Multimedia both are QAudioDevice::id(), which survives reconnects.
struct InputDevice
{
    QByteArray id;
    QString uid;
    QString name;
    bool operator==(const InputDevice &) const = default;
};

// Which device a capture uses: `forced` absent follows the system default.
struct InputDeviceResolution
{
    std::optional<InputDevice> forced;
    std::optional<QString> displayName;
    bool fellBack = false;
    bool operator==(const InputDeviceResolution &) const = default;
};

namespace MicrophonePolicy {

inline const QString uidKey = QStringLiteral("Quillstead.audio.inputDeviceUID");
inline const QString nameKey = QStringLiteral("Quillstead.audio.inputDeviceName");

// The saved UID; an empty string counts as none.
std::optional<QString> loadSavedUID(const Defaults &defaults);
// A device stores its uid and name; none removes both keys.
void save(const std::optional<InputDevice> &device, Defaults &defaults);
// Later duplicates of a uid dropped, then a stable, case-insensitive, locale-aware sort by name.
QList<InputDevice> normalizedList(const QList<InputDevice> &devices);
InputDeviceResolution resolve(const std::optional<QString> &savedUID, const QList<InputDevice> &available,
                              const std::optional<InputDevice> &systemDefault);

} // namespace MicrophonePolicy

// The microphones of this computer, the system default and the saved choice. Main thread; follows the
// audio input's change signal.
class MicrophoneStore : public QObject
{
    Q_OBJECT
public:
    MicrophoneStore(AudioInput &input, Defaults &defaults, QObject *parent = nullptr);

    const QList<InputDevice> &devices() const;
    const std::optional<InputDevice> &systemDefault() const;
    const std::optional<QString> &selectedUID() const { return m_selectedUID; }
    void setSelectedUID(const std::optional<QString> &uid);
    const std::optional<QString> &activeName() const { return m_activeName; }

    // Re-reads the list and the default; publishes only what changed.
    void refresh();
    InputDeviceResolution resolution() const;
    // The saved name while the saved device is missing.
    std::optional<QString> missingSavedName() const;
    void noteActive(const std::optional<QString> &name);

    AudioInput &input() { return m_input; }

Q_SIGNALS:
    void devicesChanged();
    void systemDefaultChanged();
    void activeNameChanged();
    void selectedUIDChanged();

private:
    void listOnce() const;

    AudioInput &m_input;
    Defaults &m_defaults;
    // Read when first asked for: listing opens the sound server, which a start that records nothing
    // never needs.
    mutable bool m_listed = false;
    mutable QList<InputDevice> m_devices;
    mutable std::optional<InputDevice> m_systemDefault;
    std::optional<QString> m_selectedUID;
    std::optional<QString> m_activeName;
};

// The live level during a capture and the microphone check: does the microphone hear speech-level
// sound (0.25, about -37.5 dBFS) within 3 s?
class MicLiveLevel : public QObject
{
    Q_OBJECT
public:
    enum class CheckState { waiting, hearing, notHearing };

    explicit MicLiveLevel(Clock &clock, QObject *parent = nullptr);

    float level() const { return m_level; }
    bool capturing() const { return m_capturing; }
    CheckState checkState() const { return m_checkState; }

    void begin();
    void ingest(float level);
    void tick();
    void end();

Q_SIGNALS:
    void levelChanged();
    void capturingChanged();
    void checkStateChanged();

private:
    struct Check
    {
        qint64 startedAtMs = 0;
        bool heard = false;
    };
    Clock &m_clock;
    float m_level = 0;
    bool m_capturing = false;
    CheckState m_checkState = CheckState::waiting;
    std::optional<Check> m_check;
    QTimer m_ticker;
};

} // namespace quillstead
