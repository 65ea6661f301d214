#include "platform/Audio/AudioInput.h"

#include "platform/Media/MediaModule.h"

namespace quillstead {

namespace {

// The media module's input, made when first used: making it loads Qt Multimedia and connects to the
// sound server, which a start that records nothing never needs.
class DeferredAudioInput final : public AudioInput
{
public:
    QList<AudioInputDevice> inputDevices() const override { return real().inputDevices(); }
    std::optional<QByteArray> defaultInputId() const override { return real().defaultInputId(); }
    std::unique_ptr<AudioCaptureSession> prepare(const QByteArray &deviceId) override
    {
        return real().prepare(deviceId);
    }

private:
    AudioInput &real() const
    {
        if (!m_real) {
            const MediaModule *media = MediaModule::get();
            m_real.reset(media ? media->audioInput() : new NullAudioInput());
            auto *self = const_cast<DeferredAudioInput *>(this);
            connect(m_real.get(), &AudioInput::devicesChanged, self, &AudioInput::devicesChanged);
        }
        return *m_real;
    }

    mutable std::unique_ptr<AudioInput> m_real;
};

} // namespace

std::unique_ptr<AudioInput> AudioInput::create()
{
    return std::make_unique<DeferredAudioInput>();
}

} // namespace quillstead
