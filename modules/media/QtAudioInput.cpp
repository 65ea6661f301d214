/*
 * Lists the audio inputs and records from one of them on a dedicated thread. prepare() resolves an
 * id to a device and builds a session, which settles its format at once but opens nothing until
 * start(). From then on the session's thread reads the device and calls the sink there, while
 * start() and stop() block their caller until that thread has done the work. For this reason
 * neither they nor the session's destructor may run from inside the sink: the blocking hop would
 * wait on its own thread.
 */
#include "modules/media/QtAudioInput.h"

#include "core/Services/Audio/ObjCException.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSource>
#include <QMediaDevices>
#include <QThread>

#include <atomic>

namespace quillstead {

namespace {

std::optional<PcmFormat::Encoding> encodingOf(QAudioFormat::SampleFormat format)
{
    switch (format) {
    case QAudioFormat::UInt8:
        return PcmFormat::Encoding::uint8;
    case QAudioFormat::Int16:
        return PcmFormat::Encoding::int16;
    case QAudioFormat::Int32:
        return PcmFormat::Encoding::int32;
    case QAudioFormat::Float:
        return PcmFormat::Encoding::float32;
    default:
        return std::nullopt;
    }
}

QAudioDevice findInput(const QByteArray &id)
{
    // An empty id selects the system default, while an id that matches no present device yields a
    // null device instead of falling back to the default.
    if (id.isEmpty())
        return QMediaDevices::defaultAudioInput();
    for (const QAudioDevice &device : QMediaDevices::audioInputs()) {
        if (device.id() == id)
            return device;
    }
    return {};
}

// The source lives on the capture thread; the session's calls reach it through blocking hops, so
// they return only when the thread has done the work.
class QtCaptureSession final : public AudioCaptureSession
{
public:
    QtCaptureSession(const QAudioDevice &device, bool explicitDevice)
        : m_device(device)
        , m_explicit(explicitDevice)
    {
        QAudioFormat wanted;
        wanted.setSampleRate(16000);
        wanted.setChannelCount(1);
        wanted.setSampleFormat(QAudioFormat::Float);
        m_qformat = device.isFormatSupported(wanted) ? wanted : device.preferredFormat();
        const auto encoding = encodingOf(m_qformat.sampleFormat());
        // When the sample format has no matching encoding, m_format stays default-constructed;
        // start() checks it and throws, so construction itself does not fail.
        if (encoding && m_qformat.sampleRate() > 0 && m_qformat.channelCount() > 0)
            m_format = {m_qformat.sampleRate(), m_qformat.channelCount(), *encoding};
        m_thread.setObjectName(QStringLiteral("audio-capture"));
    }

    ~QtCaptureSession() override
    {
        // The source must be destroyed on its own thread while that event loop still runs, so
        // stop() comes before quit(). After wait() the thread has ended, and m_context can be
        // destroyed from here.
        stop();
        m_thread.quit();
        m_thread.wait();
    }

    // Empty for a session on the default device, mirroring the empty id that prepare() was given.
    QByteArray deviceId() const override { return m_explicit ? m_device.id() : QByteArray(); }
    PcmFormat format() const override { return m_format; }
    bool isRunning() const override { return m_running; }

    void start(Sink sink) override
    {
        if (!m_format.isValid())
            throw AudioEngineError(QStringLiteral("the device offers no usable format"));
        // The thread and its context object outlive stop(), so a later start() reuses them and
        // only the source is made anew.
        if (!m_thread.isRunning()) {
            m_thread.start();
            m_context = std::make_unique<QObject>();
            m_context->moveToThread(&m_thread);
        }
        QString error;
        QMetaObject::invokeMethod(
            m_context.get(),
            [this, &error, sink = std::move(sink)] {
                // Built inside the hop so that the source belongs to the capture thread, whose
                // event loop then delivers readyRead.
                m_source = std::make_unique<QAudioSource>(m_device, m_qformat);
                // Room for 4096 frames: in 16 kHz mono float, 4 bytes a frame, that is 16384 bytes
                // or 256 ms of sound.
                m_source->setBufferSize(m_format.bytesPerFrame() * 4096);
                QIODevice *io = m_source->start();
                if (!io || m_source->error() != QAudio::NoError) {
                    error = QStringLiteral("the audio source did not start (error %1)").arg(int(m_source->error()));
                    m_source.reset();
                    return;
                }
                QObject::connect(io, &QIODevice::readyRead, m_context.get(), [io, sink] {
                    const QByteArray bytes = io->readAll();
                    if (!bytes.isEmpty())
                        sink(bytes);
                });
            },
            Qt::BlockingQueuedConnection);
        // The failure is carried back in `error` and thrown here, on the caller's thread, because
        // an exception must not pass through Qt's event loop. The blocking call is also what makes
        // capturing that local by reference valid.
        if (!error.isEmpty())
            throw AudioEngineError(error);
        m_running = true;
    }

    void stop() override
    {
        // No context means start() never got as far as the thread, so there is nothing to stop; a
        // repeated stop() finds m_source empty and does no harm.
        if (!m_context)
            return;
        QMetaObject::invokeMethod(
            m_context.get(),
            [this] {
                if (m_source) {
                    m_source->stop();
                    m_source.reset();
                }
            },
            Qt::BlockingQueuedConnection);
        m_running = false;
    }

private:
    QAudioDevice m_device;
    bool m_explicit;
    QAudioFormat m_qformat;
    PcmFormat m_format;
    QThread m_thread;
    std::unique_ptr<QObject> m_context;     // lives on m_thread
    std::unique_ptr<QAudioSource> m_source; // touched on m_thread only
    std::atomic<bool> m_running{false};
};

} // namespace

QtAudioInput::QtAudioInput(QObject *parent)
    : AudioInput(parent)
    , m_devices(new QMediaDevices(this))
{
    connect(m_devices, &QMediaDevices::audioInputsChanged, this, &AudioInput::devicesChanged);
}

QtAudioInput::~QtAudioInput() = default;

QList<AudioInputDevice> QtAudioInput::inputDevices() const
{
    QList<AudioInputDevice> out;
    for (const QAudioDevice &device : QMediaDevices::audioInputs())
        out.append({device.id(), device.description()});
    return out;
}

std::optional<QByteArray> QtAudioInput::defaultInputId() const
{
    const QAudioDevice device = QMediaDevices::defaultAudioInput();
    if (device.isNull())
        return std::nullopt;
    return device.id();
}

std::unique_ptr<AudioCaptureSession> QtAudioInput::prepare(const QByteArray &deviceId)
{
    const QAudioDevice device = findInput(deviceId);
    if (device.isNull())
        return nullptr;
    // The device is fixed here: a session on the default input keeps this one even if the system
    // default changes later.
    return std::make_unique<QtCaptureSession>(device, !deviceId.isEmpty());
}

} // namespace quillstead
