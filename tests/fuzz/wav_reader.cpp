// WAV files: chunk sizes of 0, odd, 0xFFFFFFFF and files cut anywhere must give a reason, never a crash.
#include "tests/fuzz/FuzzInput.h"

#include "core/Services/Audio/Resampler.h"
#include "core/Services/Audio/WavFile.h"

using namespace quillstead;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = fuzz::bytes(data, size).toByteArray();
    QString error;
    const auto audio = WavReader::parse(bytes, &error);
    if (!audio) {
        if (error.isEmpty())
            fuzz::fail("a refused file without a reason");
        return 0;
    }
    if (!audio->format.isValid() || audio->data.size() % audio->format.bytesPerFrame() != 0)
        fuzz::fail("an accepted file with a broken format or partial frames", audio->format.description());
    if (audio->data.size() > bytes.size())
        fuzz::fail("more data than the file holds");
    // What the recorder and the transcriber do with an accepted file.
    if (audio->frames() <= 48000) {
        const QList<float> speech = Resampler::toSpeech(audio->data, audio->format);
        for (float v : speech) {
            if (!(v >= -1.0f && v <= 1.0f))
                fuzz::fail("a resampled value outside [-1, 1]");
        }
    }
    // Writing it back reads the same.
    const auto again = WavReader::parse(WavWriter::encode(audio->format, audio->data));
    if (!again || again->data != audio->data || !(again->format == audio->format))
        fuzz::fail("a file written back does not read the same", audio->format.description());
    return 0;
}
