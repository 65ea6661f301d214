#include "platform/Audio/WavAudioInput.h"

#include "core/Services/Audio/ObjCException.h"

#include <atomic>
#include <stdexcept>

namespace quillstead {

class WavCaptureSession final : public AudioCaptureSession
{
public:
    WavCaptureSession(WavAudioInput *input, QByteArray id, PcmFormat format, std::optional<WavAudio> audio,
                      WavAudioInput::Fault fault)
        : m_input(input)
        , m_id(std::move(id))
        , m_format(format)
        , m_audio(std::move(audio))
        , m_fault(fault)
    {
    }
    ~WavCaptureSession() override { stop(); }

    QByteArray deviceId() const override { return m_id; }
    PcmFormat format() const override { return m_format; }
    bool isRunning() const override { return m_thread.joinable(); }

    void start(Sink sink) override
    {
        if (m_fault == WavAudioInput::Fault::startThrowsOrdinary)
            throw AudioEngineError(QStringLiteral("the scripted source refused to start"));
        if (m_fault == WavAudioInput::Fault::startThrowsForeign)
            throw std::runtime_error("scripted backend fault");
        stop();
        m_stopping = false;
        if (!m_audio)
            return;
        m_input->deliveryStarted();
        m_thread = std::thread([this, sink = std::move(sink), bytes = m_audio->data] {
            const qsizetype chunk = qsizetype(1024) * m_format.bytesPerFrame();
            for (qsizetype at = 0; at < bytes.size() && !m_stopping; at += chunk)
                sink(bytes.mid(at, chunk));
            m_input->deliveryEnded();
        });
    }

    void stop() override
    {
        m_stopping = true;
        if (m_thread.joinable())
            m_thread.join();
    }

private:
    WavAudioInput *m_input;
    QByteArray m_id;
    PcmFormat m_format;
    std::optional<WavAudio> m_audio;
    WavAudioInput::Fault m_fault;
    std::thread m_thread;
    std::atomic<bool> m_stopping{false};
};

WavAudioInput::~WavAudioInput() = default;

void WavAudioInput::setDevices(const QList<AudioInputDevice> &devices, const std::optional<QByteArray> &defaultId)
{
    m_list = devices;
    m_default = defaultId;
    Q_EMIT devicesChanged();
}

void WavAudioInput::setRecording(const std::optional<WavAudio> &audio)
{
    m_audio = audio;
}

void WavAudioInput::queueFault(Fault fault)
{
    m_faults.append(fault);
}

QList<AudioInputDevice> WavAudioInput::inputDevices() const
{
    ++m_listings;
    return m_list;
}

std::optional<QByteArray> WavAudioInput::defaultInputId() const
{
    return m_default;
}

std::unique_ptr<AudioCaptureSession> WavAudioInput::prepare(const QByteArray &deviceId)
{
    const QByteArray id = deviceId.isEmpty() ? m_default.value_or(QByteArray()) : deviceId;
    bool present = false;
    for (const AudioInputDevice &device : m_list)
        present = present || device.id == id;
    if (!present)
        return nullptr;
    ++m_prepared;
    m_preparedIds.append(deviceId);
    const Fault fault = m_faults.isEmpty() ? Fault::none : m_faults.takeFirst();
    if (fault == Fault::prepareThrowsForeign)
        throw std::runtime_error("scripted prepare fault");
    PcmFormat format = m_audio ? m_audio->format : PcmFormat::speech();
    if (fault == Fault::invalidFormat)
        format = {};
    return std::make_unique<WavCaptureSession>(this, deviceId, format, m_audio, fault);
}

void WavAudioInput::deliveryStarted()
{
    QMutexLocker lock(&m_mutex);
    ++m_delivering;
}

void WavAudioInput::deliveryEnded()
{
    QMutexLocker lock(&m_mutex);
    --m_delivering;
    m_idle.wakeAll();
}

void WavAudioInput::waitUntilDelivered()
{
    QMutexLocker lock(&m_mutex);
    while (m_delivering > 0)
        m_idle.wait(&m_mutex);
}

} // namespace quillstead
