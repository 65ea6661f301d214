#include "platform/Speech/PocketSphinxRuntime.h"

#include "core/Services/Audio/PcmFormat.h"

#include <QDir>
#include <QFile>

#ifdef QUILLSTEAD_HAVE_POCKETSPHINX
#include <pocketsphinx.h>
#endif

namespace quillstead {

#ifdef QUILLSTEAD_HAVE_POCKETSPHINX

namespace {

// Samples fed per call: 0.256 s, the step at which a pass whose caller gave up stops.
constexpr qsizetype feedChunk = 4096;

class PocketSphinxPipeline final : public SpeechPipeline
{
public:
    explicit PocketSphinxPipeline(ps_decoder_t *decoder, cmd_ln_t *config)
        : m_decoder(decoder)
        , m_config(config)
    {
    }
    ~PocketSphinxPipeline() override
    {
        ps_free(m_decoder);
        cmd_ln_free_r(m_config);
    }

    QStringList transcribe(const QList<float> &samples, const std::optional<SpeechDecodingOptions> &,
                           const std::function<bool()> &keepGoing) override
    {
        const QByteArray pcm = PcmSamples::toInt16(samples);
        const auto *data = reinterpret_cast<const int16 *>(pcm.constData());
        const qsizetype count = pcm.size() / 2;
        if (ps_start_utt(m_decoder) < 0)
            throw SpeechRuntimeError(QStringLiteral("PocketSphinx refused to start an utterance"));
        for (qsizetype at = 0; at < count; at += feedChunk) {
            if (keepGoing && !keepGoing()) {
                ps_end_utt(m_decoder);
                throw SpeechDecodeStopped();
            }
            if (ps_process_raw(m_decoder, data + at, size_t(std::min(feedChunk, count - at)), FALSE, FALSE) < 0) {
                ps_end_utt(m_decoder);
                throw SpeechRuntimeError(QStringLiteral("PocketSphinx failed while decoding"));
            }
        }
        ps_end_utt(m_decoder);
        int32 score = 0;
        const char *hypothesis = ps_get_hyp(m_decoder, &score);
        const QString text = hypothesis ? QString::fromUtf8(hypothesis).trimmed() : QString();
        return text.isEmpty() ? QStringList() : QStringList{text};
    }

    const SpeechTokenizer *tokenizer() const override { return nullptr; }

private:
    ps_decoder_t *m_decoder;
    cmd_ln_t *m_config;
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
        cmd_ln_t *config = cmd_ln_init(nullptr, ps_args(), TRUE, "-hmm", hmm.constData(), "-lm", lm.constData(),
                                       "-dict", dict.constData(), "-logfn", "/dev/null", nullptr);
        if (!config)
            throw SpeechRuntimeError(QStringLiteral("PocketSphinx refused its configuration"));
        ps_decoder_t *decoder = ps_init(config);
        if (!decoder) {
            cmd_ln_free_r(config);
            throw SpeechRuntimeError(QStringLiteral("PocketSphinx could not load its model"));
        }
        return std::make_shared<PocketSphinxPipeline>(decoder, config);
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
