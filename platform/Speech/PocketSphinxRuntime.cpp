#include "platform/Speech/PocketSphinxRuntime.h"

#include "core/Services/Audio/PcmFormat.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <optional>
#include <vector>

#ifdef QUILLSTEAD_HAVE_POCKETSPHINX
#include "core/Services/Libraries/SharedLibrary.h"

#include <pocketsphinx.h>
#endif

namespace quillstead {

#ifdef QUILLSTEAD_HAVE_POCKETSPHINX

namespace {

// Samples fed per call: 0.256 s, the step at which a pass whose caller gave up stops.
constexpr qsizetype feedChunk = 4096;

// Opened when the first decoder is built, not linked: PocketSphinx brings LAPACK and the Fortran
// runtime, which every start would otherwise load and relocate before the first window. Kept open
// for the life of the process; its sphinxbase comes with it.
struct PocketSphinxLibrary
{
    decltype(&cmd_ln_init) configInit = nullptr;
    decltype(&cmd_ln_free_r) configFree = nullptr;
    decltype(&ps_args) args = nullptr;
    decltype(&ps_init) init = nullptr;
    decltype(&ps_free) free = nullptr;
    decltype(&ps_get_feat) features = nullptr;
    decltype(&ps_start_stream) startStream = nullptr;
    decltype(&ps_start_utt) startUtterance = nullptr;
    decltype(&ps_process_raw) processRaw = nullptr;
    decltype(&ps_end_utt) endUtterance = nullptr;
    decltype(&ps_get_hyp) hypothesis = nullptr;

    // Throws SpeechRuntimeError when the library or one of its functions is missing.
    static const PocketSphinxLibrary &get()
    {
        static const std::optional<PocketSphinxLibrary> library = load();
        if (!library)
            throw SpeechRuntimeError(
                QStringLiteral("PocketSphinx (%1) did not open").arg(QStringLiteral(QUILLSTEAD_POCKETSPHINX_LIBRARY)));
        return *library;
    }

private:
    static std::optional<PocketSphinxLibrary> load()
    {
        const SharedLibrary shared(QUILLSTEAD_POCKETSPHINX_LIBRARY);
        if (!shared.isOpen())
            return std::nullopt;
        PocketSphinxLibrary library;
        bool complete = true;
        const auto resolve = [&shared, &complete](auto &function, const char *name) {
            complete = shared.resolve(function, name) && complete;
        };
        resolve(library.configInit, "cmd_ln_init");
        resolve(library.configFree, "cmd_ln_free_r");
        resolve(library.args, "ps_args");
        resolve(library.init, "ps_init");
        resolve(library.free, "ps_free");
        resolve(library.features, "ps_get_feat");
        resolve(library.startStream, "ps_start_stream");
        resolve(library.startUtterance, "ps_start_utt");
        resolve(library.processRaw, "ps_process_raw");
        resolve(library.endUtterance, "ps_end_utt");
        resolve(library.hypothesis, "ps_get_hyp");
        return complete ? std::optional(library) : std::nullopt;
    }
};

// The running cepstral mean as a fresh decoder holds it. Live normalisation carries the mean of every
// utterance into the next, so a turn decoded after another one, or after the previews of its own
// beginning, was heard through the earlier audio's mean and came back as other words.
class CepstralMeanStart
{
public:
    explicit CepstralMeanStart(cmn_t *cmn)
        : m_cmn(cmn)
    {
        if (!m_cmn)
            return;
        m_mean.assign(m_cmn->cmn_mean, m_cmn->cmn_mean + m_cmn->veclen);
        m_sum.assign(m_cmn->sum, m_cmn->sum + m_cmn->veclen);
        m_frames = m_cmn->nframe;
    }

    void restore() const
    {
        if (!m_cmn)
            return;
        std::copy(m_mean.begin(), m_mean.end(), m_cmn->cmn_mean);
        std::copy(m_sum.begin(), m_sum.end(), m_cmn->sum);
        m_cmn->nframe = m_frames;
    }

private:
    cmn_t *m_cmn;
    std::vector<mfcc_t> m_mean;
    std::vector<mfcc_t> m_sum;
    int32 m_frames = 0;
};

class PocketSphinxPipeline final : public SpeechPipeline
{
public:
    PocketSphinxPipeline(const PocketSphinxLibrary &library, ps_decoder_t *decoder, cmd_ln_t *config)
        : m_library(library)
        , m_decoder(decoder)
        , m_config(config)
        , m_meanStart(library.features(decoder)->cmn_struct)
    {
    }
    ~PocketSphinxPipeline() override
    {
        m_library.free(m_decoder);
        m_library.configFree(m_config);
    }

    QStringList transcribe(const QList<float> &samples, const std::optional<SpeechDecodingOptions> &,
                           const std::function<bool()> &keepGoing) override
    {
        const QByteArray pcm = PcmSamples::toInt16(samples);
        const auto *data = reinterpret_cast<const int16 *>(pcm.constData());
        const qsizetype count = pcm.size() / 2;
        // Each decode as the first one: the noise estimate of a new stream and the model's initial mean.
        m_library.startStream(m_decoder);
        m_meanStart.restore();
        if (m_library.startUtterance(m_decoder) < 0)
            throw SpeechRuntimeError(QStringLiteral("PocketSphinx refused to start an utterance"));
        for (qsizetype at = 0; at < count; at += feedChunk) {
            if (keepGoing && !keepGoing()) {
                m_library.endUtterance(m_decoder);
                throw SpeechDecodeStopped();
            }
            if (m_library.processRaw(m_decoder, data + at, size_t(std::min(feedChunk, count - at)), FALSE, FALSE) < 0) {
                m_library.endUtterance(m_decoder);
                throw SpeechRuntimeError(QStringLiteral("PocketSphinx failed while decoding"));
            }
        }
        m_library.endUtterance(m_decoder);
        int32 score = 0;
        const char *hypothesis = m_library.hypothesis(m_decoder, &score);
        const QString text = hypothesis ? QString::fromUtf8(hypothesis).trimmed() : QString();
        return text.isEmpty() ? QStringList() : QStringList{text};
    }

    const SpeechTokenizer *tokenizer() const override { return nullptr; }

private:
    const PocketSphinxLibrary &m_library;
    ps_decoder_t *m_decoder;
    cmd_ln_t *m_config;
    CepstralMeanStart m_meanStart;
};

class PocketSphinxRuntime final : public SpeechRuntime
{
public:
    QString name() const override { return QStringLiteral("PocketSphinx"); }

    std::optional<QString> unavailableReason() const override
    {
        if (!QFile::exists(modelDir() + QStringLiteral("/en-us/mdef")))
            return QStringLiteral("PocketSphinx's English model is not installed (pocketsphinx-en-us)");
        return std::nullopt;
    }

    std::shared_ptr<SpeechPipeline> build(const SpeechModelConfig &) override
    {
        if (const auto reason = unavailableReason())
            throw SpeechRuntimeError(*reason);
        const QByteArray base = QFile::encodeName(modelDir());
        const QByteArray hmm = base + "/en-us";
        const QByteArray lm = base + "/en-us.lm.bin";
        const QByteArray dict = base + "/cmudict-en-us.dict";
        const PocketSphinxLibrary &library = PocketSphinxLibrary::get();
        cmd_ln_t *config
            = library.configInit(nullptr, library.args(), TRUE, "-hmm", hmm.constData(), "-lm", lm.constData(), "-dict",
                                 dict.constData(), "-logfn", "/dev/null", nullptr);
        if (!config)
            throw SpeechRuntimeError(QStringLiteral("PocketSphinx refused its configuration"));
        ps_decoder_t *decoder = library.init(config);
        if (!decoder) {
            library.configFree(config);
            throw SpeechRuntimeError(QStringLiteral("PocketSphinx could not load its model"));
        }
        return std::make_shared<PocketSphinxPipeline>(library, decoder, config);
    }

private:
    // The US English acoustic model, its language model and dictionary, as pocketsphinx-en-us lays them out.
    static QString modelDir() { return QStringLiteral(QUILLSTEAD_POCKETSPHINX_MODELDIR "/en-us"); }
};

} // namespace

std::unique_ptr<SpeechRuntime> makePocketSphinxRuntime()
{
    return std::make_unique<PocketSphinxRuntime>();
}

#else

std::unique_ptr<SpeechRuntime> makePocketSphinxRuntime()
{
    return std::make_unique<NullSpeechRuntime>(QStringLiteral("this build has no PocketSphinx (libpocketsphinx-dev)"));
}

#endif

} // namespace quillstead
