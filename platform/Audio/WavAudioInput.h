#pragma once

#include "core/Services/Audio/WavFile.h"
#include "platform/Audio/AudioInput.h"

#include <QMutex>
#include <QWaitCondition>

#include <thread>

namespace quillstead {

// Microphones that play recordings: each prepared session delivers the queued WAV's frames in
// buffers of 1024 frames on a thread of its own, as a capture thread would, then goes quiet until
// stopped. Scripted failures stand in for a misbehaving backend. For tests and the end-to-end run.
class WavAudioInput final : public AudioInput
{
    Q_OBJECT
public:
    // What a prepared session does wrong, consumed by the next prepare() in order.
    enum class Fault { none, prepareThrowsForeign, invalidFormat, startThrowsOrdinary, startThrowsForeign };

    using AudioInput::AudioInput;
    ~WavAudioInput() override;

    void setDevices(const QList<AudioInputDevice> &devices, const std::optional<QByteArray> &defaultId);
    // The audio every later session plays; without one a session delivers nothing.
    void setRecording(const std::optional<WavAudio> &audio);
    void queueFault(Fault fault);

    QList<AudioInputDevice> inputDevices() const override;
    std::optional<QByteArray> defaultInputId() const override;
    std::unique_ptr<AudioCaptureSession> prepare(const QByteArray &deviceId) override;

    // How many times the device list was read.
    int listings() const { return m_listings; }
    // How many sessions prepare() made, and the device ids asked for (empty: the default).
    int sessionsPrepared() const { return m_prepared; }
    QList<QByteArray> preparedIds() const { return m_preparedIds; }
    // Blocks until every running session has delivered its whole recording.
    void waitUntilDelivered();

private:
    friend class WavCaptureSession;
    void deliveryStarted();
    void deliveryEnded();

    QList<AudioInputDevice> m_list;
    std::optional<QByteArray> m_default;
    std::optional<WavAudio> m_audio;
    QList<Fault> m_faults;
    mutable int m_listings = 0;
    int m_prepared = 0;
    QList<QByteArray> m_preparedIds;
    QMutex m_mutex;
    QWaitCondition m_idle;
    int m_delivering = 0;
};

} // namespace quillstead
