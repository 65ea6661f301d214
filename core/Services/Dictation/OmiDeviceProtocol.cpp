/*
 * Turns the raw bytes of a Bluetooth LE peripheral into typed values and decisions, without doing
 * any I/O. Found characteristics go through discoveredRole, and each value that arrives goes
 * through valueOutcome, which relies on the two FromRaw functions for codec and button bytes.
 * Audio is only labelled there; samples decodes 8-bit packets and OmiOpusReassembler joins Opus
 * fragments. The reassembler alone carries state from one call to the next, so one instance has to
 * see the notifications in arrival order.
 */
#include "core/Services/Dictation/OmiDeviceProtocol.h"

#include <algorithm>
#include <utility>

namespace quillstead {

std::optional<OmiAudioCodec> omiAudioCodecFromRaw(quint8 raw)
{
    switch (raw) {
    case 0:
        return OmiAudioCodec::unknown;
    case 1:
        return OmiAudioCodec::pcm8;
    case 20:
        return OmiAudioCodec::opus;
    case 21:
        return OmiAudioCodec::opusFS320;
    default:
        return std::nullopt;
    }
}

std::optional<OmiButtonEvent> omiButtonEventFromRaw(quint8 raw)
{
    // The enum's fixed quint8 type would accept any byte in the cast, so this range check is what
    // keeps 0 or 6 from becoming an event without a name.
    if (raw >= 1 && raw <= 5)
        return static_cast<OmiButtonEvent>(raw);
    return std::nullopt;
}

namespace OmiGatt {

// Parsed once each: discovery and every value report compare against them.
QUuid audioService()
{
    static const QUuid uuid(QStringLiteral("19b10000-e8f2-537e-4f6c-d104768a1214"));
    return uuid;
}
QUuid audioDataStream()
{
    static const QUuid uuid(QStringLiteral("19b10001-e8f2-537e-4f6c-d104768a1214"));
    return uuid;
}
QUuid audioCodec()
{
    static const QUuid uuid(QStringLiteral("19b10002-e8f2-537e-4f6c-d104768a1214"));
    return uuid;
}
QUuid buttonService()
{
    static const QUuid uuid(QStringLiteral("23ba7924-0000-1000-7450-346eac492e92"));
    return uuid;
}
QUuid buttonTrigger()
{
    static const QUuid uuid(QStringLiteral("23ba7925-0000-1000-7450-346eac492e92"));
    return uuid;
}
QUuid batteryLevel()
{
    // The 16-bit 0x2A19 on the Bluetooth base UUID.
    static const QUuid uuid(QStringLiteral("00002a19-0000-1000-8000-00805f9b34fb"));
    return uuid;
}

} // namespace OmiGatt

namespace OmiDeviceProtocol {

DiscoveredRole discoveredRole(const QUuid &characteristic, const QUuid &service, quint32 properties)
{
    if (characteristic == OmiGatt::audioCodec())
        return DiscoveredRole::readCodec;
    if (characteristic == OmiGatt::audioDataStream())
        return DiscoveredRole::subscribeAudio;
    if (characteristic == OmiGatt::buttonTrigger())
        return DiscoveredRole::subscribeButton;
    if (characteristic == OmiGatt::batteryLevel())
        return DiscoveredRole::battery;
    // Comes after the known UUIDs, so the trigger characteristic never ends up as a mere
    // candidate. Properties are a bit mask: 0x12 contains the notify bit and passes, 0x02 does
    // not.
    if (service == OmiGatt::buttonService() && (properties & OmiGatt::notifyProperty))
        return DiscoveredRole::subscribeCandidate;
    return DiscoveredRole::ignore;
}

ValueOutcome valueOutcome(const QUuid &characteristic, const std::optional<QUuid> &service, const QByteArray &value)
{
    using Kind = ValueOutcome::Kind;
    ValueOutcome out;
    // Absent for an empty value, which lets the branches below tell "no byte" from a byte of 0.
    // The cast keeps bytes above 127 positive where char is signed.
    const std::optional<quint8> first
        = value.isEmpty() ? std::nullopt : std::optional<quint8>(static_cast<quint8>(value.front()));
    if (characteristic == OmiGatt::audioDataStream()) {
        out.kind = Kind::audioFrame;
    } else if (characteristic == OmiGatt::audioCodec()) {
        // A byte 0 names OmiAudioCodec::unknown and so counts as resolved. An empty value and an
        // unlisted byte such as 2 are both unrecognized; the empty one reports byte 0.
        out.codec = first ? omiAudioCodecFromRaw(*first) : std::nullopt;
        out.kind = out.codec ? Kind::codecResolved : Kind::codecUnrecognized;
        out.byte = first.value_or(0);
    } else if (characteristic == OmiGatt::buttonTrigger()) {
        // An empty value leaves the kind at its default, ignored.
        if (first) {
            out.byte = *first;
            out.button = omiButtonEventFromRaw(*first);
            out.kind = out.button ? Kind::buttonEvent : Kind::buttonUnknown;
        }
    } else if (characteristic == OmiGatt::batteryLevel()) {
        if (first) {
            out.kind = Kind::battery;
            out.battery = *first;
        }
    } else if (service && *service == OmiGatt::buttonService()) {
        // The byte is not decoded as an event here: 3 gives singleTap, not longTap. Empty and 0
        // keep the kind but leave the button unset.
        out.kind = Kind::candidateButton;
        out.byte = first.value_or(0);
        if (out.byte != 0)
            out.button = OmiButtonEvent::singleTap;
    }
    return out;
}

QString hexShort(const QByteArray &bytes)
{
    static constexpr char digits[] = "0123456789abcdef";
    const qsizetype shown = std::min<qsizetype>(bytes.size(), 16);
    QString text;
    text.reserve(shown * 2 + 8);
    for (qsizetype i = 0; i < shown; ++i) {
        // Without the unsigned cast a negative char would give a negative index after the shift.
        // 0xA7 picks digits 10 and 7, "a7".
        const auto b = static_cast<quint8>(bytes[i]);
        text.append(QLatin1Char(digits[b >> 4]));
        text.append(QLatin1Char(digits[b & 0xf]));
    }
    if (bytes.size() > 16)
        text += QChar(0x2026) + QLatin1Char('(') + QString::number(bytes.size()) + QLatin1Char(')');
    return text;
}

} // namespace OmiDeviceProtocol

namespace OmiPcm8 {

QList<float> samples(const QByteArray &notification)
{
    QList<float> out;
    out.resize(notification.size());
    // Going through qint8 gives the same result whether char is signed or not: 0x40 becomes 64 /
    // 127, about 0.504.
    for (qsizetype i = 0; i < notification.size(); ++i)
        out[i] = float(static_cast<qint8>(notification[i])) / 127.0f;
    return out;
}

} // namespace OmiPcm8

std::optional<QByteArray> OmiOpusReassembler::reassemble(const QByteArray &notification)
{
    // A notification of exactly three bytes passes with an empty fragment; its id can still
    // complete the previous packet.
    if (notification.size() < headerBytes)
        return std::nullopt;
    // Low byte first: 0x34, 0x12 is id 0x1234. The unsigned casts stop a low byte of 0x80 or more
    // from sign-extending over the high one.
    const auto id
        = static_cast<quint16>(static_cast<quint8>(notification[0]) | (static_cast<quint8>(notification[1]) << 8));
    const QByteArrayView fragment = QByteArrayView(notification).sliced(headerBytes);
    if (!m_currentId) {
        m_buffer = fragment.toByteArray();
        m_currentId = id;
        return std::nullopt;
    }
    // Ids are compared for inequality, not order, so a wrap from 65535 to 0 ends a packet like any
    // other change. The exchange hands out the old bytes and starts the new packet with this
    // fragment.
    if (id != *m_currentId) {
        QByteArray completed = std::exchange(m_buffer, fragment.toByteArray());
        m_currentId = id;
        return completed;
    }
    m_buffer.append(fragment);
    return std::nullopt;
}

void OmiOpusReassembler::reset()
{
    // The id has to go as well as the buffer: with a stale id, the next packet would appear to
    // complete an empty one.
    m_currentId.reset();
    m_buffer.clear();
}

} // namespace quillstead
