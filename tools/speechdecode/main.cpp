// Decodes WAV files with the application's default recogniser (PocketSphinx with its installed English
// model) as a final pass does: each file read and brought to 16 kHz mono, one decode. The files are
// decoded in turn by one pipeline, as the application keeps one across its turns. Prints one JSON
// object a file: {"file": ..., "text": ..., "decodeMs": ..., "loadMs": ..., "audioSeconds": ...}; the
// model's load is timed apart because the application loads it before the first turn.
//   quillstead-speech-decode <file.wav>...   exit 0: decoded, 2: usage, 1: failed (the reason on stderr)

#include "core/Services/Audio/Resampler.h"
#include "core/Services/Audio/WavFile.h"
#include "platform/Speech/PocketSphinxRuntime.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>

using namespace quillstead;

namespace {

int fail(const QString &reason)
{
    std::fprintf(stderr, "quillstead-speech-decode: %s\n", qPrintable(reason));
    return 1;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    const QStringList files = QCoreApplication::arguments().mid(1);
    if (files.isEmpty()) {
        std::fprintf(stderr, "usage: quillstead-speech-decode <file.wav>...\n");
        return 2;
    }
    const auto runtime = makePocketSphinxRuntime();
    if (const auto reason = runtime->unavailableReason())
        return fail(*reason);
    try {
        QElapsedTimer timer;
        timer.start();
        const auto pipeline = runtime->build({});
        const double loadMs = double(timer.nsecsElapsed()) / 1e6;
        for (const QString &file : files) {
            QString error;
            const auto wav = WavReader::readFile(file, &error);
            if (!wav)
                return fail(error);
            const QList<float> samples = Resampler::toSpeech(wav->data, wav->format);
            timer.restart();
            const QStringList segments = pipeline->transcribe(samples, std::nullopt, {});
            const double decodeMs = double(timer.nsecsElapsed()) / 1e6;
            const QJsonObject result{{QStringLiteral("file"), file},
                                     {QStringLiteral("text"), segments.join(QLatin1Char(' ')).trimmed()},
                                     {QStringLiteral("decodeMs"), decodeMs},
                                     {QStringLiteral("loadMs"), loadMs},
                                     {QStringLiteral("audioSeconds"), wav->seconds()}};
            std::fputs(QJsonDocument(result).toJson(QJsonDocument::Compact).append('\n').constData(), stdout);
        }
        return 0;
    } catch (const SpeechRuntimeError &failure) {
        return fail(failure.message);
    }
}
