#include "app/Services/Voice/SpeechModels.h"

#include "core/Services/Async/OffThread.h"
#include "core/Services/Audio/ModelManifest.h"
#include "core/Services/Config/AppConfig.h"
#include "core/Services/Config/AppPaths.h"
#include "core/Services/Diagnostics/Logger.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <algorithm>

namespace quillstead {

namespace {

const QString fullModelName = QStringLiteral("whisper-full");
const QString lightModelName = QStringLiteral("whisper-light");
const QString pocketSphinxModelName = QStringLiteral("pocketsphinx-en-us");

const QString lightModelServes = QStringLiteral("the light model serves");
const QString fullModelServes = QStringLiteral("the full model serves");

// "<tier> model unavailable (<short reason>); <what serves>".
QString noteFor(TranscriptionModelTier passedOver, const QString &reason, const QString &serving)
{
    return rawValue(passedOver) + QStringLiteral(" model unavailable (") + TranscriptionFailureText::shortText(reason)
        + QStringLiteral("); ") + serving;
}

} // namespace

const QStringList SpeechModels::whisperFiles{QStringLiteral("encoder.onnx"), QStringLiteral("decoder.onnx"),
                                             QStringLiteral("tokens.txt")};

namespace {

bool holdsWhisperFiles(const QString &folder)
{
    const QDir dir(folder);
    return std::all_of(SpeechModels::whisperFiles.begin(), SpeechModels::whisperFiles.end(),
                       [&dir](const QString &name) { return QFile::exists(dir.filePath(name)); });
}

} // namespace

SpeechModelConfig::ComputeUnits computeUnits(TranscriptionComputePath path)
{
    switch (path) {
    case TranscriptionComputePath::cpuOnly:
        return SpeechModelConfig::ComputeUnits::cpuOnly;
    case TranscriptionComputePath::cpuAndGPU:
        return SpeechModelConfig::ComputeUnits::cpuAndGPU;
    case TranscriptionComputePath::neuralEngine:
        break;
    }
    return SpeechModelConfig::ComputeUnits::cpuAndNeuralEngine;
}

SpeechModels::SpeechModels(QString modelsFolder, SpeechRuntime &whisper, SpeechRuntime &pocketSphinx)
    : m_folder(std::move(modelsFolder))
    , m_whisper(whisper)
    , m_pocketSphinx(pocketSphinx)
{
    m_pool.setMaxThreadCount(1); // builds run one after another
    m_pool.setObjectName(QStringLiteral("speech-model-builds"));
}

QString SpeechModels::configuredFolder()
{
    if (const auto configured = AppConfig::shared().value(QStringLiteral("SPEECH_MODELS_DIR")))
        return *configured;
    return AppPaths::applicationSupport() + QStringLiteral("/SpeechModels");
}

QString SpeechModels::fallbackNote(TranscriptionModelTier passedOver, const QString &reason,
                                   TranscriptionModelTier serving)
{
    return noteFor(passedOver, reason, serving == TranscriptionModelTier::light ? lightModelServes : fullModelServes);
}

QString SpeechModels::fullFolder() const
{
    return m_folder + QStringLiteral("/full");
}

QString SpeechModels::lightFolder() const
{
    return m_folder + QStringLiteral("/light");
}

std::optional<SpeechModelConfig> SpeechModels::bundledModelConfig(TranscriptionComputePath path) const
{
    if (!holdsWhisperFiles(fullFolder()))
        return std::nullopt;
    return SpeechModelConfig{fullModelName, fullFolder(), computeUnits(path)};
}

bool SpeechModels::lightModelCached() const
{
    return holdsWhisperFiles(lightFolder());
}

QCoro::Task<std::shared_ptr<SpeechPipeline>> SpeechModels::buildWhisper(SpeechModelConfig config)
{
    SpeechRuntime *runtime = &m_whisper;
    // Named, not a temporary of the awaited expression: GCC 12 destroys such a temporary's captures twice.
    const std::function<std::shared_ptr<SpeechPipeline>()> work = [runtime, config] {
        if (const auto reason = runtime->unavailableReason())
            throw SpeechModelRefused(*reason);
        // Checked here, on the build thread, right before the runtime opens the files.
        // The diagnostics say what a person can act on; which file failed is for the log.
        if (const auto mismatch = ModelManifest::verifyFolder(config.modelFolder, SpeechModels::whisperFiles)) {
            qCWarning(Log::app, "TranscriptionService: model check failed in %s: %s",
                      qUtf8Printable(config.modelFolder), qUtf8Printable(*mismatch));
            throw SpeechModelRefused(QStringLiteral("its files are damaged or incomplete"));
        }
        return runtime->build(config);
    };
    co_return co_await runOffThread<std::shared_ptr<SpeechPipeline>>(m_pool, work);
}

QCoro::Task<std::shared_ptr<SpeechPipeline>> SpeechModels::buildPocketSphinx(TranscriptionComputePath path)
{
    SpeechRuntime *runtime = &m_pocketSphinx;
    const SpeechModelConfig config{pocketSphinxModelName, QString(), computeUnits(path)};
    const std::function<std::shared_ptr<SpeechPipeline>()> work = [runtime, config] {
        if (const auto reason = runtime->unavailableReason())
            throw SpeechRuntimeError(*reason);
        return runtime->build(config);
    };
    co_return co_await runOffThread<std::shared_ptr<SpeechPipeline>>(m_pool, work);
}

QCoro::Task<LoadedPipe> SpeechModels::makePipe(TranscriptionComputePath path, TranscriptionModelTier tier)
{
    QElapsedTimer timer;
    timer.start();
    const auto loaded = [&](TranscriptionModelTier built) {
        qCInfo(Log::app, "TranscriptionService: loaded %s model on %s in %fs", qUtf8Printable(rawValue(built)),
               qUtf8Printable(rawValue(path)), double(timer.elapsed()) / 1000.0);
    };
    if (tier == TranscriptionModelTier::light) {
        std::optional<LoadedPipe> light;
        std::optional<SpeechModelConfig> fallback;
        QString lightError;
        try {
            light = co_await makeLightPipe(path);
        } catch (const std::exception &error) {
            fallback = bundledModelConfig(path);
            if (!fallback)
                throw;
            lightError = QString::fromUtf8(error.what());
        }
        if (light) {
            loaded(TranscriptionModelTier::light);
            co_return *light;
        }
        qCCritical(Log::app,
                   "TranscriptionService: light model unavailable (%s) — falling back to the bundled full model for "
                   "this session",
                   lightError.left(200).toUtf8().constData());
        const std::shared_ptr<SpeechPipeline> pipe = co_await buildWhisper(*fallback);
        loaded(TranscriptionModelTier::full);
        co_return LoadedPipe{pipe, TranscriptionModelTier::full,
                             fallbackNote(TranscriptionModelTier::light, lightError, TranscriptionModelTier::full),
                             SpeechRecogniser::whisper};
    }
    QString passedOver = QStringLiteral("bundled model not found");
    if (const auto config = bundledModelConfig(path)) {
        qCInfo(Log::app, "TranscriptionService: loading BUNDLED model on %s (offline, no network)",
               qUtf8Printable(rawValue(path)));
        std::shared_ptr<SpeechPipeline> pipe;
        QString refusal;
        try {
            pipe = co_await buildWhisper(*config);
        } catch (const SpeechModelRefused &error) {
            // A refused model counts as missing. The Neural Engine load exists to bring the full model; the light one is the fast path's.
            if (path == TranscriptionComputePath::neuralEngine)
                throw;
            refusal = QString::fromUtf8(error.what());
        }
        if (pipe) {
            loaded(TranscriptionModelTier::full);
            co_return LoadedPipe{pipe, TranscriptionModelTier::full, std::nullopt, SpeechRecogniser::whisper};
        }
        qCCritical(Log::app, "TranscriptionService: bundled model refused (%s) — falling back to %s",
                   refusal.left(200).toUtf8().constData(), qUtf8Printable(pocketSphinxModelName));
        passedOver = refusal;
    } else {
        qCCritical(Log::app, "TranscriptionService: bundled model NOT found — falling back to %s",
                   qUtf8Printable(pocketSphinxModelName));
    }
    LoadedPipe light = co_await makeLightPipe(path);
    loaded(TranscriptionModelTier::light);
    light.fallback = fallbackNote(TranscriptionModelTier::full, passedOver, TranscriptionModelTier::light);
    co_return light;
}

QCoro::Task<LoadedPipe> SpeechModels::makeLightPipe(TranscriptionComputePath path)
{
    // Not a coroutine itself: the load it starts holds its own copy of what it needs.
    const std::function<QCoro::Task<LoadedPipe>()> body = [this, path] { return loadLightPipe(path); };
    co_return co_await m_lightModelLoads.run<LoadedPipe>(body);
}

QCoro::Task<LoadedPipe> SpeechModels::loadLightPipe(TranscriptionComputePath path)
{
    const bool cached = lightModelCached();
    qCInfo(Log::app, "TranscriptionService: loading light model %s (%s)",
           qUtf8Printable(cached ? lightModelName : pocketSphinxModelName), cached ? "cached, offline" : "installed");
    if (!cached) {
        const std::shared_ptr<SpeechPipeline> installed = co_await buildPocketSphinx(path);
        co_return LoadedPipe{installed, TranscriptionModelTier::light, std::nullopt, SpeechRecogniser::pocketSphinx};
    }
    std::shared_ptr<SpeechPipeline> pipe;
    QString failure;
    const SpeechModelConfig config{lightModelName, lightFolder(), computeUnits(path)};
    try {
        pipe = co_await buildWhisper(config);
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    }
    if (pipe)
        co_return LoadedPipe{pipe, TranscriptionModelTier::light, std::nullopt, SpeechRecogniser::whisper};
    qCCritical(Log::app, "TranscriptionService: cached light model failed to load (%s) — falling back to %s once",
               failure.left(200).toUtf8().constData(), qUtf8Printable(pocketSphinxModelName));
    const std::shared_ptr<SpeechPipeline> installed = co_await buildPocketSphinx(path);
    co_return LoadedPipe{installed, TranscriptionModelTier::light,
                         noteFor(TranscriptionModelTier::light, failure, QStringLiteral("PocketSphinx serves")),
                         SpeechRecogniser::pocketSphinx};
}

} // namespace quillstead
