#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>

namespace quillstead {

// One Opus decoder (libopus) for a stream of packets: its state runs on from packet to packet, so one
// instance serves a device for its whole life. Without libopus in the build, create() gives nothing.
class OpusPacketDecoder
{
public:
    ~OpusPacketDecoder();
    OpusPacketDecoder(const OpusPacketDecoder &) = delete;
    OpusPacketDecoder &operator=(const OpusPacketDecoder &) = delete;

    static bool isAvailable();
    // Nothing (and the reason in `error`) when libopus is missing or refuses the format.
    static std::unique_ptr<OpusPacketDecoder> create(int sampleRate, int channels, QString *error = nullptr);

    // The packet's samples as floats, at most `maxFrames` per channel: a longer packet is an error,
    // as is a packet libopus cannot read. Nothing on failure, with the reason in `error`.
    QList<float> decode(const QByteArray &packet, int maxFrames, QString *error = nullptr);

private:
    OpusPacketDecoder(void *decoder, int channels);
    void *m_decoder; // OpusDecoder *, kept opaque so this header needs no libopus
    int m_channels;
};

} // namespace quillstead
