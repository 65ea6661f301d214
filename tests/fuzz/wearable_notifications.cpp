// The wearable's notifications as any device could send them: each piece of the input is one
// notification, read as a codec, button, battery or candidate-button value, as pcm8 samples and as an
// Opus fragment. Reassembly loses and invents no byte, pcm8 gives one sample in range per byte, and a
// decoded Opus packet never exceeds one 20 ms frame of finite samples.
#include "tests/fuzz/FuzzInput.h"

#include "core/Services/Dictation/OmiDeviceProtocol.h"
#if QUILLSTEAD_HAVE_OPUS
#include "platform/Audio/OpusPacketDecoder.h"
#endif

#include <cmath>
#include <memory>

using namespace quillstead;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const QUuid characteristics[] = {OmiGatt::audioCodec(), OmiGatt::buttonTrigger(), OmiGatt::batteryLevel(),
                                            QUuid(QStringLiteral("23ba7926-0000-1000-7450-346eac492e92"))};
#if QUILLSTEAD_HAVE_OPUS
    static std::unique_ptr<OpusPacketDecoder> decoder = OpusPacketDecoder::create(16000, 1);
#endif
    OmiOpusReassembler reassembler;
    qsizetype fragmentBytes = 0;
    qsizetype completedBytes = 0;
    int index = 0;
    for (const QByteArrayView piece : fuzz::pieces(data, size)) {
        const QByteArray notification = piece.toByteArray();
        const QUuid &characteristic = characteristics[index++ % 4];
        const auto outcome = OmiDeviceProtocol::valueOutcome(characteristic, OmiGatt::buttonService(), notification);
        if (outcome.battery && (*outcome.battery < 0 || *outcome.battery > 255))
            fuzz::fail("a battery level outside a byte");
        if (outcome.button && !omiButtonEventFromRaw(quint8(*outcome.button)))
            fuzz::fail("a button event without a raw value");
        const QString hex = OmiDeviceProtocol::hexShort(notification);
        if (hex.size() < 2 * qMin<qsizetype>(notification.size(), 16))
            fuzz::fail("hexShort dropped bytes", hex);

        const QList<float> samples = OmiPcm8::samples(notification);
        if (samples.size() != notification.size())
            fuzz::fail("pcm8 is not one sample per byte");
        for (float s : samples) {
            if (!(s >= -1.008f && s <= 1.0f))
                fuzz::fail("a pcm8 sample out of range");
        }

        if (notification.size() >= OmiOpusReassembler::headerBytes)
            fragmentBytes += notification.size() - OmiOpusReassembler::headerBytes;
        if (const std::optional<QByteArray> packet = reassembler.reassemble(notification)) {
            completedBytes += packet->size();
#if QUILLSTEAD_HAVE_OPUS
            if (decoder) {
                const QList<float> decoded = decoder->decode(*packet, 320);
                if (decoded.size() > 320)
                    fuzz::fail("more than one frame from one packet");
                for (float s : decoded) {
                    if (!std::isfinite(s))
                        fuzz::fail("a decoded sample that is not finite");
                }
            }
#endif
        }
    }
    // What is still being assembled is the rest: flushing it with a new id accounts for every byte.
    const quint16 next = reassembler.currentPacketId().value_or(0) + 1;
    const char header[3] = {char(next & 0xff), char(next >> 8), 0};
    if (const std::optional<QByteArray> rest = reassembler.reassemble(QByteArray(header, 3)))
        completedBytes += rest->size();
    if (completedBytes != fragmentBytes)
        fuzz::fail("reassembly lost or invented bytes");
    return 0;
}
