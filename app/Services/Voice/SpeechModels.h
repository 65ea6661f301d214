#pragma once

#include "app/Services/Voice/PipelineLoading.h"
#include "app/Services/Voice/TranscriptionModel.h"
#include "platform/Speech/SpeechRuntime.h"

#include <QString>
#include <QStringList>
#include <QThreadPool>

#include <memory>
#include <optional>

namespace quillstead {

// A pipeline and the tier it was actually built for (a fallback changes it).
struct LoadedPipe
{
    std::shared_ptr<SpeechPipeline> pipe;
    TranscriptionModelTier tier = TranscriptionModelTier::full;
    // Why this is not the model that was asked for, for the diagnostics: "full model unavailable
    // (<reason>); the light model serves". None when the asked-for model serves.
    std::optional<QString> fallback;
    SpeechRecogniser recogniser = SpeechRecogniser::whisper;
};

// Builds speech pipelines from the models folder. The full tier is a Whisper export in
// <models>/full; the light tier a Whisper export in <models>/light when one is there, else
// PocketSphinx's installed English model, which is also what a light model that fails to load falls
// back to once. Every file of a Whisper folder is checked against its SHA256SUMS before the runtime
// opens it; a folder that fails the check counts as missing, with the check's reason.
class SpeechModels
{
public:
    // The files a Whisper model folder must hold (sherpa-onnx's export names).
    static const QStringList whisperFiles;

    SpeechModels(QString modelsFolder, SpeechRuntime &whisper, SpeechRuntime &pocketSphinx);

    const QString &modelsFolder() const { return m_folder; }
    QString fullFolder() const;
    QString lightFolder() const;
    // The full model's configuration when its folder holds the model files; nothing reads them.
    std::optional<SpeechModelConfig> bundledModelConfig(TranscriptionComputePath path) const;
    // Every model file of <models>/light exists.
    bool lightModelCached() const;

    QCoro::Task<LoadedPipe> makePipe(TranscriptionComputePath path, TranscriptionModelTier tier);
    QCoro::Task<LoadedPipe> makeLightPipe(TranscriptionComputePath path);

    NeuralEngineCompileQueue &lightModelLoads() { return m_lightModelLoads; }
    QThreadPool &pool() { return m_pool; }

    // <data folder>/SpeechModels unless AppConfig's SPEECH_MODELS_DIR names another.
    static QString configuredFolder();
    // The diagnostics' note when a tier cannot serve: "full model unavailable (<short reason>); the
    // light model serves".
    static QString fallbackNote(TranscriptionModelTier passedOver, const QString &reason,
                                TranscriptionModelTier serving);

private:
    QCoro::Task<std::shared_ptr<SpeechPipeline>> buildWhisper(SpeechModelConfig config);
    // The light tier's load (one at a time, through makeLightPipe).
    QCoro::Task<LoadedPipe> loadLightPipe(TranscriptionComputePath path);
    QCoro::Task<std::shared_ptr<SpeechPipeline>> buildPocketSphinx(TranscriptionComputePath path);

    QString m_folder;
    SpeechRuntime &m_whisper;
    SpeechRuntime &m_pocketSphinx;
    NeuralEngineCompileQueue m_lightModelLoads;
    QThreadPool m_pool;
};

SpeechModelConfig::ComputeUnits computeUnits(TranscriptionComputePath path);

} // namespace quillstead
