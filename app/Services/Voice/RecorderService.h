#pragma once

#include "app/Services/Voice/CaptureFailureCause.h"
#include "app/Services/Voice/DeferredRelease.h"
#include "core/Services/Audio/PcmFormat.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace quillstead {

class AudioCaptureSession;
class MicLiveLevel;
class MicrophoneStore;

// Records the microphone for one voice turn at a time: every captured buffer goes to a WAV file in
// the captured format (in the private recordings folder, 0600), a rolling buffer keeps the last 20 s
// as 16 kHz mono float, and each buffer reports its input level. The capture session is cached
// between turns and rebuilt when the device or the device list changes or when it misbehaves. Main
// thread; the capture thread touches only the tap state, under three locks never held together.
class RecorderService : public QObject
{
    Q_OBJECT
public:
    static constexpr qsizetype maxLiveSamples = 320000;

    RecorderService(MicrophoneStore &microphones, MicLiveLevel &meter, QObject *parent = nullptr);
    ~RecorderService() override;

    // Reports a failure through onStartFailed before it returns.
    void start();
    // The finished recording, or nothing when no buffer reached it (the empty file is gone then).
    std::optional<QString> stop();
    static void discard(const QString &audioPath);
    QList<float> liveSamplesSnapshot() const;
    float peakLevelSinceStart() const;

    std::function<void(const std::optional<QString> &name)> onInputDevice;
    std::function<void(CaptureFailureCause)> onStartFailed;
    std::function<void(float level)> onLevel;

    // For tests: how many sessions were retired, and whether one is cached.
    int retiredEngines() const { return m_retired; }
    bool hasCachedEngine() const { return static_cast<bool>(m_engine); }

private:
    struct TapState;
    struct Prepared
    {
        std::shared_ptr<AudioCaptureSession> engine;
        PcmFormat format;
    };
    std::optional<Prepared> preparedEngine();
    void retireEngine();
    void configurationChanged();
    void cleanupTempFile();
    static void appendLiveSamples(TapState &tap, const QList<float> &interleaved, const PcmFormat &format);

    MicrophoneStore &m_microphones;
    MicLiveLevel &m_meter;
    std::shared_ptr<AudioCaptureSession> m_engine;
    std::optional<QByteArray> m_engineDeviceID; // absent: the engine follows the system default
    DeferredRelease m_engineRetirement{5.0};
    std::shared_ptr<TapState> m_tap;
    int m_retired = 0;
};

} // namespace quillstead
