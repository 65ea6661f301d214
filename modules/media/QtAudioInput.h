#pragma once

#include "platform/Audio/AudioInput.h"

class QMediaDevices;

namespace quillstead {

// Microphones through Qt Multimedia: QMediaDevices lists them (QAudioDevice::id() is both id and
// saved choice), a QAudioSource on a capture thread of its own records. A session asks for 16 kHz
// mono float and takes the device's preferred format when that is refused.
class QtAudioInput final : public AudioInput
{
    Q_OBJECT
public:
    explicit QtAudioInput(QObject *parent = nullptr);
    ~QtAudioInput() override;
    QList<AudioInputDevice> inputDevices() const override;
    std::optional<QByteArray> defaultInputId() const override;
    std::unique_ptr<AudioCaptureSession> prepare(const QByteArray &deviceId) override;

private:
    QMediaDevices *m_devices; // parent: this
};

} // namespace quillstead
