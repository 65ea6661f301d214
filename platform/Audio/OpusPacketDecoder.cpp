#include "platform/Audio/OpusPacketDecoder.h"

#ifndef QUILLSTEAD_HAVE_OPUS
#define QUILLSTEAD_HAVE_OPUS 0
#endif

#if QUILLSTEAD_HAVE_OPUS
#include <opus.h>
#endif

namespace quillstead {

OpusPacketDecoder::OpusPacketDecoder(void *decoder, int channels)
    : m_decoder(decoder)
    , m_channels(channels)
{
}

OpusPacketDecoder::~OpusPacketDecoder()
{
#if QUILLSTEAD_HAVE_OPUS
    opus_decoder_destroy(static_cast<OpusDecoder *>(m_decoder));
#endif
}

bool OpusPacketDecoder::isAvailable()
{
    return QUILLSTEAD_HAVE_OPUS;
}

std::unique_ptr<OpusPacketDecoder> OpusPacketDecoder::create(int sampleRate, int channels, QString *error)
{
#if QUILLSTEAD_HAVE_OPUS
    int status = OPUS_OK;
    OpusDecoder *decoder = opus_decoder_create(sampleRate, channels, &status);
    if (!decoder || status != OPUS_OK) {
        if (error)
            *error = QString::fromUtf8(opus_strerror(status));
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
    samples.resize(qsizetype(maxFrames) * m_channels);
    const int frames = opus_decode_float(static_cast<OpusDecoder *>(m_decoder),
                                         reinterpret_cast<const unsigned char *>(packet.constData()),
                                         opus_int32(packet.size()), samples.data(), maxFrames, 0);
    if (frames < 0) {
        if (error)
            *error = QString::fromUtf8(opus_strerror(frames));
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
