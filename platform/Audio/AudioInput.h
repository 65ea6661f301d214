#pragma once

#include "core/Services/Audio/PcmFormat.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace quillstead {

// A microphone as the system lists it. The id is stable across reconnects and is also what the
// saved choice names.
struct AudioInputDevice
{
    QByteArray id;
    QString name;
    bool operator==(const AudioInputDevice &) const = default;
};

// One prepared capture on one device: the cached "engine" of the recorder. Its calls run on the
// main thread and may throw (AudioEngineError for ordinary failures, anything else for a backend's
// own exceptions); the sink runs on the capture thread.
class AudioCaptureSession
{
public:
    virtual ~AudioCaptureSession() = default;
    // The device it records from; empty for the system default.
    virtual QByteArray deviceId() const = 0;
    // The bus format frames arrive in; invalid when the device offers none.
    virtual PcmFormat format() const = 0;
    // Interleaved frames in format(), one call per captured buffer.
    using Sink = std::function<void(const QByteArray &frames)>;
    virtual void start(Sink sink) = 0;
    // Stops delivery: when it returns, the sink is not running and will not run again.
    virtual void stop() = 0;
    virtual bool isRunning() const = 0;
};

// The microphones of this computer and the captures on them.
class AudioInput : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    virtual QList<AudioInputDevice> inputDevices() const = 0;
    virtual std::optional<QByteArray> defaultInputId() const = 0;
    // A capture on the device, or on the system default for an empty id. Nothing when the device is
    // not there (the caller then falls back to the default). May throw as the session's calls do.
    virtual std::unique_ptr<AudioCaptureSession> prepare(const QByteArray &deviceId) = 0;

    // Qt Multimedia through the media module, opened on the first call (with no devices it behaves as
    // the null input; without the module it is the null input).
    static std::unique_ptr<AudioInput> create();

Q_SIGNALS:
    // The device list or the default device changed: a prepared session may be stale.
    void devicesChanged();
};

// No microphones: every capture fails for want of an input format.
class NullAudioInput final : public AudioInput
{
public:
    using AudioInput::AudioInput;
    QList<AudioInputDevice> inputDevices() const override { return {}; }
    std::optional<QByteArray> defaultInputId() const override { return std::nullopt; }
    std::unique_ptr<AudioCaptureSession> prepare(const QByteArray &) override { return nullptr; }
};

} // namespace quillstead
