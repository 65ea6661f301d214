/*
 * Exercises the sherpa-onnx wrapper from refusal to real use. The first two tests run against
 * temporary folders and small fake libraries, checking the exact refusal text and the sharing of
 * instances. The last one needs the installed library and is skipped with the wrapper's own reason
 * when that is unavailable. It fills configuration structs with probe values, hands them to the C
 * functions and compares what the library prints with what was written, so a struct layout that
 * disagrees with the library shows up as wrong text.
 */
#include "platform/Speech/SherpaOnnxLibrary.h"
#include "platform/Speech/SherpaOnnxApi.h"
#include "tests/support/TempFixtures.h"

#include <QFile>
#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

using namespace quillstead;

TEST(SherpaOnnxLibrary, ALibraryItCannotServeIsRefusedWithItsReason)
{
    test::TempDir empty;
    const QString fakes = QStringLiteral(QUILLSTEAD_FAKE_SHERPA_DIR);
    // The rows go from no library at all, through a wrong version, to the right version with
    // functions absent. The last fake exports nothing but the version function, so its expected
    // reason also fixes which absent function is reported.
    const struct
    {
        const char *name;
        QString folder;
        QString reason;
    } rows[] = {
        {"notInstalled", empty.path(), QStringLiteral("sherpa-onnx is not installed (scripts/install-deps.sh)")},
        {"anotherVersion", fakes + QStringLiteral("/older"),
         QStringLiteral("sherpa-onnx 1.12.0 refused: this build needs 1.13.4")},
        {"functionMissing", fakes + QStringLiteral("/partial"),
         QStringLiteral("sherpa-onnx lacks SherpaOnnxCreateOfflineRecognizer")},
    };
    for (const auto &row : rows) {
        SherpaOnnxLibrary library(row.folder);
        EXPECT_EQ(library.unavailableReason(), row.reason) << row.name;
        EXPECT_EQ(library.api(), nullptr) << row.name;
    }
}

TEST(SherpaOnnxLibrary, OneInstancePerFolder)
{
    test::TempDir dir;
    // A trailing slash must not lead to a second instance for the same folder.
    EXPECT_EQ(SherpaOnnxLibrary::at(dir.path()), SherpaOnnxLibrary::at(dir.path() + QStringLiteral("/")));
    EXPECT_EQ(SherpaOnnxLibrary::at(dir.path())->sileroModelPath(), dir.path() + QStringLiteral("/silero_vad_v5.onnx"));
}

namespace {

// What the library writes to the standard error while `call` runs.
template <typename Call>
QByteArray standardErrorOf(Call call)
{
    test::TempDir dir;
    const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("stderr")));
    // Text already buffered goes out first, or it would land in the captured output.
    std::fflush(stderr);
    // Keeps the real standard error reachable, since the first dup2 below replaces descriptor 2.
    const int saved = dup(2);
    const int file = open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // Redirecting the descriptor rather than a C++ stream also catches what a loaded library
    // writes itself.
    dup2(file, 2);
    call();
    // Must come before descriptor 2 is restored; otherwise text still buffered would miss the
    // file.
    std::fflush(stderr);
    dup2(saved, 2);
    close(saved);
    close(file);
    QFile out(QString::fromLocal8Bit(path));
    // An unreadable file gives an empty array, which makes the callers' contains checks fail
    // rather than pass unnoticed.
    return out.open(QIODevice::ReadOnly) ? out.readAll() : QByteArray();
}

} // namespace

// The library prints a configuration it was given when asked to debug: what it read at each of our
// offsets. The model files do not exist, so nothing loads.
TEST(SherpaOnnxLibrary, TheInstalledLibraryReadsTheDeclaredFieldsWhereTheyAreWritten)
{
    const auto library = SherpaOnnxLibrary::at(SherpaOnnxLibrary::configuredFolder());
    if (const auto reason = library->unavailableReason())
        GTEST_SKIP() << qPrintable(*reason);
    // Dereferenced only after the reason check, because a refused library has a null api().
    const sherpa::Api &api = *library->api();

    sherpa::ConfigBlock<sherpa::OfflineRecognizerConfig> recognizer;
    // The numbers differ from one another and each string names its field, so a value read at a
    // neighbour's offset changes the printed text.
    recognizer->sample_rate = 16000;
    recognizer->feature_dim = 80;
    recognizer->whisper.encoder = "probe-encoder";
    recognizer->whisper.decoder = "probe-decoder";
    recognizer->whisper.language = "probe-language";
    recognizer->whisper.task = "probe-task";
    recognizer->whisper.tail_paddings = -7;
    recognizer->tokens = "probe-tokens";
    recognizer->num_threads = 3;
    // Both a probe and the switch for the printing that this test depends on.
    recognizer->debug = 1;
    recognizer->provider = "cpu";
    const sherpa::OfflineRecognizer *created = nullptr;
    const QByteArray printed = standardErrorOf([&] { created = api.CreateOfflineRecognizer(recognizer.data()); });
    EXPECT_EQ(created, nullptr);
    // No decoding method is assigned in this test, so the greedy_search text checks a default
    // rather than a probe.
    for (const char *expected :
         {"sampling_rate=16000, feature_dim=80",
          "whisper=OfflineWhisperModelConfig(encoder=\"probe-encoder\", decoder=\"probe-decoder\", "
          "language=\"probe-language\", task=\"probe-task\", tail_paddings=-7",
          "tokens=\"probe-tokens\", num_threads=3, debug=True, provider=\"cpu\"", "decoding_method=\"greedy_search\""})
        EXPECT_TRUE(printed.contains(expected)) << expected << "\nprinted: " << printed.constData();

    sherpa::ConfigBlock<sherpa::VadModelConfig> vad;
    vad->silero_vad.model = "probe-silero";
    // 0.75 and 0.125 are exact in binary, and 0.85f still prints as 0.85 at a stream's usual six
    // digits, so the text can be compared literally.
    vad->silero_vad.threshold = 0.85f;
    vad->silero_vad.min_silence_duration = 0.75f;
    vad->silero_vad.min_speech_duration = 0.125f;
    vad->silero_vad.window_size = 512;
    vad->silero_vad.max_speech_duration = 12.0f;
    vad->sample_rate = 16000;
    vad->num_threads = 2;
    vad->provider = "cpu";
    vad->debug = 1;
    const sherpa::VoiceActivityDetector *detector = nullptr;
    const QByteArray vadPrinted
        = standardErrorOf([&] { detector = api.CreateVoiceActivityDetector(vad.data(), 30.0f); });
    EXPECT_EQ(detector, nullptr);
    // The text follows the library's print order, with max_speech_duration ahead of window_size,
    // not the order of the assignments above.
    for (const char *expected :
         {"SileroVadModelConfig(model=\"probe-silero\", threshold=0.85, min_silence_duration=0.75, "
          "min_speech_duration=0.125, max_speech_duration=12, window_size=512",
          "sample_rate=16000, num_threads=2, provider=\"cpu\", debug=True"})
        EXPECT_TRUE(vadPrinted.contains(expected)) << expected << "\nprinted: " << vadPrinted.constData();
}
