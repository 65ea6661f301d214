#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

namespace quillstead {

// The wearable microphone's side of Bluetooth LE as the application uses it: its GATT layout, the
// bytes of its codec, button and battery characteristics, and the framing of its audio notifications.
// Pure values and rules; the Bluetooth service feeds them what the device sends.

// The codec the device announces; a byte other than these four names none.
enum class OmiAudioCodec : quint8 {
    unknown = 0,
    pcm8 = 1,
    opus = 20,
    opusFS320 = 21,
};
std::optional<OmiAudioCodec> omiAudioCodecFromRaw(quint8 raw);

// A press of the device's button; a byte outside 1..5 names none.
enum class OmiButtonEvent : quint8 {
    singleTap = 1,
    doubleTap = 2,
    longTap = 3,
    press = 4,
    release = 5,
};
std::optional<OmiButtonEvent> omiButtonEventFromRaw(quint8 raw);

namespace OmiGatt {

QUuid audioService();    // 19b10000-e8f2-537e-4f6c-d104768a1214, the scan filter
QUuid audioDataStream(); // 19b10001-…: every notification is one audio packet
QUuid audioCodec();      // 19b10002-…: read once, its first byte names the codec
QUuid buttonService();   // 23ba7924-0000-1000-7450-346eac492e92
QUuid buttonTrigger();   // 23ba7925-…: its first byte is a button event
QUuid batteryLevel();    // the standard 0x2A19 characteristic: the level in percent

// The notify bit of a characteristic's properties.
inline constexpr quint32 notifyProperty = 0x10;

} // namespace OmiGatt

namespace OmiDeviceProtocol {

// What to do with a characteristic found during discovery; recognised by its own UUID wherever it sits,
// only the candidate rule looks at the service.
enum class DiscoveredRole {
    readCodec,          // read once
    subscribeAudio,     // turn notifications on
    subscribeButton,    // turn notifications on
    battery,            // keep it, read it, subscribe, start the keepalive
    subscribeCandidate, // another notifying characteristic of the button service
    ignore,
};
DiscoveredRole discoveredRole(const QUuid &characteristic, const QUuid &service, quint32 properties);

// What one value report (a read's answer or a notification) means.
struct ValueOutcome
{
    enum class Kind {
        audioFrame,        // the bytes go on unchanged
        codecResolved,     // codec holds the announced codec
        codecUnrecognized, // empty, or a byte that names no codec: the codec stays
        buttonEvent,       // button holds the event
        buttonUnknown,     // a first byte outside 1..5: logged, nothing sent
        candidateButton,   // another button-service characteristic: byte, and singleTap when it is not 0
        battery,           // battery holds the first byte, unclamped
        ignored,           // an empty button or battery value, or a characteristic of no role
    };
    Kind kind = Kind::ignored;
    std::optional<OmiAudioCodec> codec;
    std::optional<OmiButtonEvent> button;
    quint8 byte = 0;
    std::optional<int> battery;
};
// `service` is absent when the characteristic's service is gone.
ValueOutcome valueOutcome(const QUuid &characteristic, const std::optional<QUuid> &service, const QByteArray &value);

// The first 16 bytes as lowercase hex without separators; longer values add "…(<length>)". Log lines only.
QString hexShort(const QByteArray &bytes);

// Every 200th audio packet gets a count line in the log.
inline constexpr quint64 frameCountLogInterval = 200;

} // namespace OmiDeviceProtocol

// One byte per sample: signed 8-bit, divided by 127 (so -128 is about -1.0079).
namespace OmiPcm8 {
QList<float> samples(const QByteArray &notification);
}

// Joins the fragments of Opus packets in arrival order. A notification is a little-endian 16-bit packet id,
// a fragment index (not consulted) and the fragment; a packet is complete when a fragment of another id
// arrives, so the packet still being assembled when a capture stops is never handed out.
class OmiOpusReassembler
{
public:
    static constexpr qsizetype headerBytes = 3;

    // The completed previous packet when `notification` starts a new one. Notifications of two bytes or
    // fewer change nothing.
    std::optional<QByteArray> reassemble(const QByteArray &notification);
    // Forgets the packet being assembled.
    void reset();

    std::optional<quint16> currentPacketId() const { return m_currentId; }

private:
    std::optional<quint16> m_currentId;
    QByteArray m_buffer;
};

} // namespace quillstead
