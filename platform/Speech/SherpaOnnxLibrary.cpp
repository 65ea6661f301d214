/*
 * Loads the sherpa-onnx shared library at run time and hands out a table of its functions, with
 * one shared instance per folder from at(). Constructing an instance loads nothing: the first
 * unavailableReason() or api() call runs open(), once per instance. That either fills m_api or
 * sets m_reason, so an empty m_reason means the table is complete. A failure is kept as well, and
 * installing the library later does not change the answer of an existing instance.
 */
#include "platform/Speech/SherpaOnnxLibrary.h"

#include "core/Services/Diagnostics/Logger.h"

#include <QDir>
#include <QFile>
#include <QHash>

#include <dlfcn.h>

namespace quillstead {

QString SherpaOnnxLibrary::configuredFolder()
{
    return QStringLiteral(QUILLSTEAD_SHERPA_ONNX_DIR);
}

std::shared_ptr<SherpaOnnxLibrary> SherpaOnnxLibrary::at(const QString &folder)
{
    static std::mutex mutex;
    static QHash<QString, std::shared_ptr<SherpaOnnxLibrary>> opened;
    std::lock_guard lock(mutex);
    // The cleaned path is the key, so "/opt/x/" and "/opt/x" share one instance. A new key yields
    // a null pointer, which is filled through this reference while the lock is held.
    std::shared_ptr<SherpaOnnxLibrary> &library = opened[QDir::cleanPath(folder)];
    if (!library)
        library = std::make_shared<SherpaOnnxLibrary>(QDir::cleanPath(folder));
    return library;
}

SherpaOnnxLibrary::SherpaOnnxLibrary(QString folder)
    : m_folder(std::move(folder))
{
}

QString SherpaOnnxLibrary::sileroModelPath() const
{
    return QDir(m_folder).filePath(sileroFileName);
}

std::optional<QString> SherpaOnnxLibrary::unavailableReason() const
{
    // Concurrent first callers wait here until open() has finished. Nothing writes m_reason or
    // m_api after that, so they are read without a lock.
    std::call_once(m_opened, [this] { open(); });
    return m_reason;
}

const sherpa::Api *SherpaOnnxLibrary::api() const
{
    // Asks for the reason first because that call triggers the loading.
    return unavailableReason() ? nullptr : &m_api;
}

void SherpaOnnxLibrary::open() const
{
    const QString path = QDir(m_folder).filePath(libraryName);
    if (!QFile::exists(path)) {
        m_reason = QStringLiteral("sherpa-onnx is not installed (scripts/install-deps.sh)");
        qCInfo(Log::app, "SherpaOnnxLibrary: %s missing — Whisper models and Silero stay off", qUtf8Printable(path));
        return;
    }
    // Local symbols: onnxruntime's names stay out of the global namespace. The library finds its
    // onnxruntime beside it through its own $ORIGIN run path. Never closed: onnxruntime does not
    // expect to be unloaded, and a refused library costs only its mapping.
    void *handle = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        // dlerror() describes the latest failure only, so it is read before any other dl call.
        m_reason = QStringLiteral("sherpa-onnx could not be loaded: %1").arg(QString::fromLocal8Bit(dlerror()));
        qCCritical(Log::app, "SherpaOnnxLibrary: %s", qUtf8Printable(*m_reason));
        return;
    }
    // The first failure sticks: later calls return at once, and m_reason names the first missing
    // symbol.
    const auto resolve = [&](auto &slot, const char *name) {
        if (m_reason)
            return;
        const QByteArray symbol = QByteArrayLiteral("SherpaOnnx") + name;
        void *address = dlsym(handle, symbol.constData());
        if (!address)
            m_reason = QStringLiteral("sherpa-onnx lacks %1").arg(QString::fromLatin1(symbol));
        else
            slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(address);
    };
    resolve(m_api.GetVersionStr, "GetVersionStr");
    // Checked before the other functions are looked up, so another release is refused by its
    // version rather than by a missing symbol. The configuration structs passed to the library
    // match the layout of this one version only.
    if (!m_reason) {
        const QString found = QString::fromUtf8(m_api.GetVersionStr());
        if (found != QLatin1String(sherpa::version))
            m_reason = QStringLiteral("sherpa-onnx %1 refused: this build needs %2")
                           .arg(found, QLatin1String(sherpa::version));
    }
    resolve(m_api.CreateOfflineRecognizer, "CreateOfflineRecognizer");
    resolve(m_api.DestroyOfflineRecognizer, "DestroyOfflineRecognizer");
    resolve(m_api.CreateOfflineStream, "CreateOfflineStream");
    resolve(m_api.DestroyOfflineStream, "DestroyOfflineStream");
    resolve(m_api.AcceptWaveformOffline, "AcceptWaveformOffline");
    resolve(m_api.DecodeOfflineStream, "DecodeOfflineStream");
    resolve(m_api.GetOfflineStreamResult, "GetOfflineStreamResult");
    resolve(m_api.DestroyOfflineRecognizerResult, "DestroyOfflineRecognizerResult");
    resolve(m_api.CreateVoiceActivityDetector, "CreateVoiceActivityDetector");
    resolve(m_api.DestroyVoiceActivityDetector, "DestroyVoiceActivityDetector");
    resolve(m_api.VoiceActivityDetectorAcceptWaveform, "VoiceActivityDetectorAcceptWaveform");
    resolve(m_api.VoiceActivityDetectorEmpty, "VoiceActivityDetectorEmpty");
    resolve(m_api.VoiceActivityDetectorDetected, "VoiceActivityDetectorDetected");
    resolve(m_api.VoiceActivityDetectorClear, "VoiceActivityDetectorClear");
    resolve(m_api.VoiceActivityDetectorReset, "VoiceActivityDetectorReset");
    if (m_reason) {
        // Drops the pointers resolved before the failure, so no half-filled table remains.
        m_api = {};
        qCCritical(Log::app, "SherpaOnnxLibrary: %s", qUtf8Printable(*m_reason));
        return;
    }
    qCInfo(Log::app, "SherpaOnnxLibrary: sherpa-onnx %s loaded from %s", sherpa::version, qUtf8Printable(m_folder));
}

} // namespace quillstead
