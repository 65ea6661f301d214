/*
 * Records one turn from a capture session into a WAV file while collecting live samples and a peak
 * level. start() gets a session from preparedEngine(), stores the file path in the shared TapState
 * and starts the session with a callback that runs on the capture thread and opens the file at the
 * first buffer. stop() halts the session before taking the writer out, and leaves the session
 * cached for the next start() unless its teardown raised. An outURL with a value marks a capture
 * as under way.
 */
#include "app/Services/Voice/RecorderService.h"

#include "app/Services/Voice/Microphone.h"
#include "core/Services/Audio/ObjCException.h"
#include "core/Services/Audio/RecordingsFolder.h"
#include "core/Services/Audio/Resampler.h"
#include "core/Services/Audio/WavFile.h"
#include "core/Services/Diagnostics/Logger.h"
#include "platform/Audio/AudioInput.h"

#include <QFile>
#include <QMutex>
#include <QPointer>

#include <fcntl.h>
#include <unistd.h>

namespace quillstead {

// The service owns this and the capture callback holds a weak pointer, so a buffer that arrives
// after the service is gone is ignored. Each lock guards the fields declared beneath it, up to the
// next lock.
struct RecorderService::TapState
{
    mutable QMutex outFileLock;
    std::unique_ptr<WavWriter> outFile;
    // Absent when no capture is under way, empty when no recording path was obtained. In the empty
    // case the callback still fills the live samples and level but writes no file.
    std::optional<QString> outURL;

    mutable QMutex peakLevelLock;
    float peakLevel = 0;

    mutable QMutex liveSamplesLock;
    std::shared_ptr<Resampler> liveConverter;
    QList<float> liveSamples;
};

RecorderService::RecorderService(MicrophoneStore &microphones, MicLiveLevel &meter, QObject *parent)
    : QObject(parent)
    , m_microphones(microphones)
    , m_meter(meter)
    , m_tap(std::make_shared<TapState>())
{
    connect(&microphones.input(), &AudioInput::devicesChanged, this, &RecorderService::configurationChanged);
}

RecorderService::~RecorderService()
{
    // The session's stop() returns only once its thread no longer runs the sink.
    if (m_engine) {
        // An exception leaving a destructor would end the program, so a failing stop is swallowed
        // here.
        try {
            ObjCException::catching([&] { m_engine->stop(); });
        } catch (const std::exception &) {
        }
    }
    cleanupTempFile();
}

void RecorderService::start()
{
    qCInfo(Log::recorder, "start: preparing engine");
    const std::optional<Prepared> prepared = preparedEngine();
    if (!prepared) {
        qCCritical(Log::recorder, "start: no usable input format — aborting capture (no tap installed)");
        if (onStartFailed)
            onStartFailed(CaptureFailureCause::noInputFormat);
        return;
    }
    const PcmFormat format = prepared->format;
    qCInfo(Log::recorder, "start: prepared; input bus format=%s", qUtf8Printable(format.description()));

    const QString path = RecordingsFolder::newRecordingPath(QStringLiteral("delegation-"));
    {
        // Set before the session starts, because the callback creates the file only when it finds
        // a path here.
        QMutexLocker lock(&m_tap->outFileLock);
        m_tap->outURL = path;
    }
    if (!path.isEmpty()) {
        // Creates the file empty and readable by its owner only, before any audio exists; the mode
        // applies only when the call creates the file. The descriptor is closed at once because
        // the writer is later given the path.
        const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd >= 0)
            ::close(fd);
    }

    try {
        // A cached session that still runs is stopped before the fields below are reset, so no
        // buffer of the earlier run lands among the new samples.
        ObjCException::catching([&] {
            if (m_engine->isRunning())
                m_engine->stop();
        });
        qCInfo(Log::recorder, "start: installing tap with format=%s", qUtf8Printable(format.description()));
        {
            QMutexLocker lock(&m_tap->liveSamplesLock);
            m_tap->liveSamples.clear();
            // A converter is tied to one sample rate and channel count, which may differ this
            // time, so the first buffer that needs one builds it anew.
            m_tap->liveConverter.reset();
        }
        {
            QMutexLocker lock(&m_tap->peakLevelLock);
            m_tap->peakLevel = 0;
        }
        std::weak_ptr<TapState> weakTap = m_tap;
        QPointer<RecorderService> self(this);
        // A copy, so the capture thread does not read the member; assigning onLevel during a
        // capture takes effect at the next start().
        auto levelCallback = onLevel;
        ObjCException::catching([&] {
            m_engine->start([weakTap, self, levelCallback, format](const QByteArray &bytes) {
                const std::shared_ptr<TapState> tap = weakTap.lock();
                if (!tap)
                    return;
                {
                    QMutexLocker lock(&tap->outFileLock);
                    // The file is opened by the first buffer, so a missing writer tells stop()
                    // that nothing was captured. Once stop() has taken outURL, this condition also
                    // keeps a file from being created again.
                    if (!tap->outFile && tap->outURL && !tap->outURL->isEmpty()) {
                        qCInfo(Log::recorder, "first buffer: %s frames=%lld", qUtf8Printable(format.description()),
                               qlonglong(bytes.size() / std::max(format.bytesPerFrame(), 1)));
                        QString error;
                        tap->outFile = WavWriter::create(*tap->outURL, format, &error);
                        // Leaving here skips the live samples and level for this buffer as well;
                        // the next buffer tries to create the file again.
                        if (!tap->outFile) {
                            qCCritical(Log::recorder, "recording file init failed: %s", qUtf8Printable(error));
                            return;
                        }
                    }
                    if (tap->outFile)
                        tap->outFile->append(bytes);
                }
                // Decoded once: a mono buffer is its own first channel.
                const QList<float> interleaved = PcmSamples::toFloat(bytes, format);
                appendLiveSamples(*tap, interleaved, format);
                const QList<float> channel
                    = format.channels == 1 ? interleaved : PcmSamples::firstChannel(bytes, format);
                const float level = InputLevel::fromSamples(channel.constData(), channel.size());
                {
                    QMutexLocker lock(&tap->peakLevelLock);
                    tap->peakLevel = std::max(tap->peakLevel, level);
                }
                if (levelCallback && self) {
                    // Queued to the service's thread, so the capture thread neither runs the
                    // callback nor waits for it.
                    QMetaObject::invokeMethod(
                        self.data(), [levelCallback, level] { levelCallback(level); }, Qt::QueuedConnection);
                }
            });
        });
    } catch (const std::exception &error) {
        const bool foreign = dynamic_cast<const ObjCExceptionError *>(&error) != nullptr;
        qCCritical(Log::recorder, "Recorder start failed: %s", error.what());
        // The file and the session are both gone before onStartFailed runs, so a callback that
        // calls start() again begins with a new session and no leftover path.
        cleanupTempFile();
        retireEngine();
        if (onStartFailed)
            onStartFailed(foreign ? CaptureFailureCause::objcException : CaptureFailureCause::startFailed);
        return;
    }
    m_meter.begin();
    qCInfo(Log::recorder, "engine.start() OK; isRunning=%d", int(m_engine && m_engine->isRunning()));
}

void RecorderService::appendLiveSamples(TapState &tap, const QList<float> &interleaved, const PcmFormat &format)
{
    QList<float> samples;
    if (format == PcmFormat::speech()) {
        samples = interleaved;
    } else {
        // The pointer is copied under the lock and the resampling runs without it, so
        // liveSamplesSnapshot() does not wait for a conversion. The copy also keeps the converter
        // alive if the member is reset meanwhile.
        std::shared_ptr<Resampler> converter;
        {
            QMutexLocker lock(&tap.liveSamplesLock);
            if (!tap.liveConverter)
                tap.liveConverter = std::make_shared<Resampler>(format.sampleRate, format.channels, 16000);
            converter = tap.liveConverter;
        }
        // Outside the lock: only this capture thread feeds the converter.
        samples = converter->process(interleaved);
        if (samples.isEmpty())
            return;
    }
    QMutexLocker lock(&tap.liveSamplesLock);
    tap.liveSamples.append(samples);
    // Trims from the front, so the oldest samples go first: 319000 held plus 1600 new makes
    // 320600, and the first 600 are removed.
    if (tap.liveSamples.size() > maxLiveSamples)
        tap.liveSamples.remove(0, tap.liveSamples.size() - maxLiveSamples);
}

// Makes at most two attempts, and only the first may reuse the cached session. An invalid format
// gives up the forced device, so the second attempt builds on the system default; an exception
// keeps the choice, so the same device is tried again unless it was already found unavailable.
// After two failures no session stays cached.
std::optional<RecorderService::Prepared> RecorderService::preparedEngine()
{
    m_microphones.refresh();
    const InputDeviceResolution resolution = m_microphones.resolution();
    std::optional<InputDevice> forced = resolution.forced;
    std::optional<QString> displayName = resolution.displayName;
    const auto defaultName = [this]() -> std::optional<QString> {
        const auto &device = m_microphones.systemDefault();
        return device ? std::optional(device->name) : std::nullopt;
    };

    for (int attempt = 0; attempt < 2; ++attempt) {
        // An absent m_engineDeviceID matches only when no device is forced. After a fallback to
        // the default it is absent, so the next start() with a device still forced rebuilds and
        // tries that device again.
        const bool matches = (!m_engineDeviceID && !forced) || (forced && m_engineDeviceID == forced->id);
        const bool reuse = attempt == 0 && m_engine && matches;
        if (reuse)
            qCInfo(Log::recorder, "start: reusing existing engine");
        const char *ending = attempt == 0 ? "rebuilding engine" : "giving up";
        PcmFormat format;
        try {
            ObjCException::catching([&] {
                if (!reuse) {
                    // The old session is stopped before a new one is prepared, and if preparing
                    // raises, m_engine stays empty.
                    retireEngine();
                    std::unique_ptr<AudioCaptureSession> session;
                    if (forced) {
                        session = m_microphones.input().prepare(forced->id);
                        if (!session) {
                            qCCritical(Log::recorder,
                                       "set input device failed (%s not available) — staying on system default",
                                       qUtf8Printable(forced->uid));
                            forced.reset();
                            displayName = defaultName();
                        }
                    }
                    if (!session)
                        session = m_microphones.input().prepare(QByteArray());
                    m_engine = std::move(session);
                    m_engineDeviceID = forced ? std::optional(forced->id) : std::nullopt;
                    qCInfo(Log::recorder, "start: built new engine (attempt %d)", attempt);
                }
                if (m_engine)
                    format = m_engine->format();
            });
        } catch (const std::exception &error) {
            qCCritical(Log::recorder, "start: engine prepare raised (%s) — %s", error.what(), ending);
            continue;
        }
        if (format.isValid()) {
            // displayName already reflects a fallback, so the store and the callback hear the
            // device in use and not the one asked for.
            m_microphones.noteActive(displayName);
            if (onInputDevice)
                onInputDevice(displayName);
            return Prepared{m_engine, format};
        }
        if (forced) {
            forced.reset();
            displayName = defaultName();
        }
        qCCritical(Log::recorder, "start: invalid bus format (%s) — %s", qUtf8Printable(format.description()), ending);
    }
    retireEngine();
    return std::nullopt;
}

void RecorderService::retireEngine()
{
    if (!m_engine)
        return;
    // The members are cleared before stop(), so the session counts as gone even when its teardown
    // raises.
    std::shared_ptr<AudioCaptureSession> engine = std::move(m_engine);
    m_engine.reset();
    m_engineDeviceID.reset();
    try {
        ObjCException::catching([&] { engine->stop(); });
    } catch (const std::exception &error) {
        qCCritical(Log::recorder, "retireEngine: teardown raised (%s) — retiring anyway", error.what());
    }
    ++m_retired;
    // The reference is handed over for a delayed release instead of being dropped here.
    m_engineRetirement.retire(std::move(engine));
}

void RecorderService::configurationChanged()
{
    if (!m_engine)
        return;
    qCInfo(Log::recorder, "audio configuration changed — invalidating cached engine");
    bool capturing = false;
    {
        QMutexLocker lock(&m_tap->outFileLock);
        capturing = m_tap->outURL.has_value();
    }
    // Retiring would stop the session and cut off the recording, so a capture under way keeps it.
    if (!capturing)
        retireEngine();
}

std::optional<QString> RecorderService::stop()
{
    m_meter.end();
    {
        QMutexLocker lock(&m_tap->outFileLock);
        qCInfo(Log::recorder, "stop: capturedFile=%d", int(m_tap->outFile != nullptr));
    }
    // The session stops first, so the callback no longer appends when the writer is taken below.
    // One that raises while stopping is not reused.
    if (m_engine) {
        try {
            ObjCException::catching([&] { m_engine->stop(); });
        } catch (const std::exception &error) {
            qCCritical(Log::recorder, "stop: engine teardown raised (%s) — retiring engine", error.what());
            retireEngine();
        }
    }
    std::optional<QString> url;
    std::unique_ptr<WavWriter> file;
    {
        QMutexLocker lock(&m_tap->outFileLock);
        // Taking the path also ends the capture as configurationChanged() sees it, so later device
        // changes can retire the session again.
        url = std::exchange(m_tap->outURL, std::nullopt);
        file = std::move(m_tap->outFile);
    }
    if (file) {
        // A failed close is only logged; the caller still receives the path.
        if (!file->close())
            qCCritical(Log::recorder, "stop: closing the recording failed; its sizes may be wrong");
        return url;
    }
    // start() created the file in advance, so a turn without buffers leaves an empty one to
    // delete.
    if (url && !url->isEmpty())
        QFile::remove(*url);
    return std::nullopt;
}

void RecorderService::cleanupTempFile()
{
    std::optional<QString> url;
    {
        QMutexLocker lock(&m_tap->outFileLock);
        url = std::exchange(m_tap->outURL, std::nullopt);
        // The writer is destroyed before the file is removed, so it no longer has the recording
        // open.
        m_tap->outFile.reset();
    }
    if (url && !url->isEmpty())
        QFile::remove(*url);
}

void RecorderService::discard(const QString &audioPath)
{
    QFile::remove(audioPath);
}

QList<float> RecorderService::liveSamplesSnapshot() const
{
    QMutexLocker lock(&m_tap->liveSamplesLock);
    // QList is implicitly shared, so the lock covers only a cheap copy; a later append by the
    // capture thread detaches from the snapshot.
    return m_tap->liveSamples;
}

float RecorderService::peakLevelSinceStart() const
{
    // The value outlives stop() and is reset by the next start() that gets a usable session.
    QMutexLocker lock(&m_tap->peakLevelLock);
    return m_tap->peakLevel;
}

} // namespace quillstead
