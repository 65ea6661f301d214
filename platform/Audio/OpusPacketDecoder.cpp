#include "platform/Audio/OpusPacketDecoder.h"

#ifndef QUILLSTEAD_HAVE_OPUS
#define QUILLSTEAD_HAVE_OPUS 0
#endif

#if QUILLSTEAD_HAVE_OPUS
#include "core/Services/Libraries/SharedLibrary.h"

#include <opus.h>
#endif

namespace quillstead {

#if QUILLSTEAD_HAVE_OPUS
namespace {

// Opened with the first decoder, not linked: only the wearable's audio needs it, and few starts do.
struct OpusLibrary
{
    decltype(&opus_decoder_create) create = nullptr;
    decltype(&opus_decoder_destroy) destroy = nullptr;
    decltype(&opus_decode_float) decode = nullptr;
    decltype(&opus_strerror) describe = nullptr;
};

std::optional<OpusLibrary> loadOpus()
{
    const SharedLibrary shared(QUILLSTEAD_OPUS_LIBRARY);
    OpusLibrary library;
    const bool complete = shared.isOpen() && shared.resolve(library.create, "opus_decoder_create")
        && shared.resolve(library.destroy, "opus_decoder_destroy")
        && shared.resolve(library.decode, "opus_decode_float") && shared.resolve(library.describe, "opus_strerror");
    return complete ? std::optional(library) : std::nullopt;
}

const OpusLibrary *opus()
{
    return loadedOnce<OpusLibrary, &loadOpus>();
}

} // namespace
#endif

OpusPacketDecoder::OpusPacketDecoder(void *decoder, int channels)
    : m_decoder(decoder)
    , m_channels(channels)
{
}

OpusPacketDecoder::~OpusPacketDecoder()
{
#if QUILLSTEAD_HAVE_OPUS
    // A decoder exists only where the library opened.
    opus()->destroy(static_cast<OpusDecoder *>(m_decoder));
#endif
}

bool OpusPacketDecoder::isAvailable()
{
#if QUILLSTEAD_HAVE_OPUS
    return opus() != nullptr;
#else
    return false;
#endif
}

std::unique_ptr<OpusPacketDecoder> OpusPacketDecoder::create(int sampleRate, int channels, QString *error)
{
#if QUILLSTEAD_HAVE_OPUS
    const OpusLibrary *library = opus();
    if (!library) {
        if (error)
            *error = QStringLiteral("libopus (%1) did not open").arg(QLatin1StringView(QUILLSTEAD_OPUS_LIBRARY));
        return nullptr;
    }
    int status = OPUS_OK;
    OpusDecoder *decoder = library->create(sampleRate, channels, &status);
    if (!decoder || status != OPUS_OK) {
        if (error)
            *error = QString::fromUtf8(library->describe(status));
        return nullptr;
    }
    return std::unique_ptr<OpusPacketDecoder>(new OpusPacketDecoder(decoder, channels));
#else
    Q_UNUSED(sampleRate)
    Q_UNUSED(channels)
    if (error)
        *error = QStringLiteral("built without libopus");
    return nullptr;
#endif
}

QList<float> OpusPacketDecoder::decode(const QByteArray &packet, int maxFrames, QString *error)
{
    QList<float> samples;
#if QUILLSTEAD_HAVE_OPUS
    if (packet.isEmpty() || maxFrames <= 0) {
        // An empty packet asks libopus to conceal a loss; a device's empty packet is not a loss.
        if (error)
            *error = QStringLiteral("empty packet");
        return samples;
    }
    const OpusLibrary *library = opus();
    samples.resize(qsizetype(maxFrames) * m_channels);
    const int frames = library->decode(static_cast<OpusDecoder *>(m_decoder),
                                       reinterpret_cast<const unsigned char *>(packet.constData()),
                                       opus_int32(packet.size()), samples.data(), maxFrames, 0);
    if (frames < 0) {
        if (error)
            *error = QString::fromUtf8(library->describe(frames));
        samples.clear();
        return samples;
    }
    samples.resize(qsizetype(frames) * m_channels);
#else
    Q_UNUSED(packet)
    Q_UNUSED(maxFrames)
    if (error)
        *error = QStringLiteral("built without libopus");
#endif
    return samples;
}

} // namespace quillstead
