// Sentences made by espeak-ng at test time and decoded by PocketSphinx with its installed English model.
// Skipped where espeak-ng, sox or the model is missing.
#include "platform/Speech/PocketSphinxRuntime.h"

#include "core/Services/Audio/Resampler.h"
#include "core/Services/Audio/WavFile.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/SpokenAudio.h"
#include "tests/support/TempFixtures.h"

#include <gtest/gtest.h>

using namespace quillstead;

namespace {

struct Sentence
{
    const char *name;
    QString text;
    QString voice;
    QStringList keyWords; // heard in every decode of this voice, so a broken fixture shows as such
};

// Voices and phrasings this model hears reliably; espeak-ng's default voice comes back as other words.
const Sentence sentences[] = {
    {"weather",
     QStringLiteral("what is the weather like today"),
     QStringLiteral("en-us+klatt2"),
     {QStringLiteral("what"), QStringLiteral("weather")}},
    {"meeting",
     QStringLiteral("schedule a meeting on monday"),
     QStringLiteral("en-us+edward"),
     {QStringLiteral("schedule"), QStringLiteral("meeting"), QStringLiteral("monday")}},
    {"dinner",
     QStringLiteral("book a table for dinner"),
     QStringLiteral("en-us+edward"),
     {QStringLiteral("table"), QStringLiteral("dinner")}},
};
constexpr qsizetype sentenceCount = std::size(sentences);

QString decode(SpeechPipeline &pipeline, const QList<float> &samples, const std::function<bool()> &keepGoing = {})
{
    return pipeline.transcribe(samples, std::nullopt, keepGoing).join(QLatin1Char(' ')).trimmed();
}

struct PocketSphinxDecodes : ::testing::Test
{
    void SetUp() override
    {
        if (const auto reason = runtime->unavailableReason())
            GTEST_SKIP() << qPrintable(*reason);
        if (!test::canSpeak())
            GTEST_SKIP() << "espeak-ng or sox is missing";
        for (const Sentence &sentence : sentences) {
            const QString raw = dir.filePath(QStringLiteral("raw.wav"));
            const QString wav = dir.filePath(QString::fromLatin1(sentence.name) + QStringLiteral(".wav"));
            // At 16 kHz with silence around the words, as a held key records them.
            ASSERT_TRUE(test::speak(sentence.text, sentence.voice, 170, raw));
            ASSERT_TRUE(test::runTool(QStringLiteral("sox"),
                                      {raw, QStringLiteral("-r"), QStringLiteral("16000"), QStringLiteral("-c"),
                                       QStringLiteral("1"), QStringLiteral("-b"), QStringLiteral("16"), wav,
                                       QStringLiteral("pad"), QStringLiteral("0.4"), QStringLiteral("0.6")}));
            const auto audio = WavReader::readFile(wav);
            ASSERT_TRUE(audio);
            spoken.append(Resampler::toSpeech(audio->data, audio->format));
        }
    }

    test::TempDir dir;
    std::unique_ptr<SpeechRuntime> runtime = makePocketSphinxRuntime();
    QList<QList<float>> spoken;
};

} // namespace

// One pipeline serves every turn and the live previews while the key is held; what it decoded before
// must not change what it hears now.
TEST_F(PocketSphinxDecodes, EachDecodeHearsItsAudioAsAFreshDecoderDoes)
{
    QStringList alone;
    for (qsizetype i = 0; i < sentenceCount; ++i) {
        alone.append(decode(*runtime->build({}), spoken[i]));
        for (const QString &word : sentences[i].keyWords)
            ASSERT_TRUE(alone.last().split(QLatin1Char(' ')).contains(word))
                << sentences[i].name << " heard alone as: " << qPrintable(alone.last());
    }

    const struct
    {
        const char *name;
        std::function<void(SpeechPipeline &, qsizetype target)> before;
    } rows[] = {
        {"afterAnotherSentence",
         [this](SpeechPipeline &pipeline, qsizetype target) {
             decode(pipeline, spoken[(target + 1) % sentenceCount]);
         }},
        {"afterItsOwnLivePreviews",
         [this](SpeechPipeline &pipeline, qsizetype target) {
             decode(pipeline, spoken[target].mid(0, 16000));
             decode(pipeline, spoken[target].mid(0, 32000));
         }},
        {"afterAStoppedDecode",
         [this](SpeechPipeline &pipeline, qsizetype target) {
             int chunks = 0;
             EXPECT_THROW(decode(pipeline, spoken[(target + 2) % sentenceCount], [&chunks] { return ++chunks < 3; }),
                          SpeechDecodeStopped);
         }},
        {"afterSilence", [](SpeechPipeline &pipeline, qsizetype) { decode(pipeline, QList<float>(32000, 0.0f)); }},
    };
    const auto shared = runtime->build({});
    for (const auto &row : rows) {
        for (qsizetype i = 0; i < sentenceCount; ++i) {
            row.before(*shared, i);
            EXPECT_EQ(decode(*shared, spoken[i]), alone[i]) << row.name << ", " << sentences[i].name;
        }
    }
}
