/*
 * Checks how values from a wearable are sorted and decoded, with no device involved. Discovery
 * gives a characteristic a role, valueOutcome turns a received value into a kind plus at most one
 * decoded field, and the audio helpers turn payloads into samples or whole Opus packets. The role
 * and value checks are pure calls driven by tables, while the reassembler holds a packet between
 * calls, so the order of its notifications is part of what is tested.
 */
#include "core/Services/Dictation/OmiDeviceProtocol.h"

#include "tests/support/OmiFrames.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <vector>

using namespace quillstead;
using namespace quillstead::test;
using Kind = OmiDeviceProtocol::ValueOutcome::Kind;
using Role = OmiDeviceProtocol::DiscoveredRole;

namespace {

// Stand for a service and a characteristic that the protocol gives no role of their own, so the
// outcome for them depends on where they are found and on their properties.
const QUuid otherService(QStringLiteral("0000180a-0000-1000-8000-00805f9b34fb"));
const QUuid otherCharacteristic(QStringLiteral("00002a29-0000-1000-8000-00805f9b34fb"));

TEST(OmiDeviceProtocol, DiscoveredRoles)
{
    struct Case
    {
        const char *name;
        QUuid characteristic;
        QUuid service;
        // A bit mask. For an unknown characteristic in the button service, 0x12 makes it a
        // candidate and 0x02 does not, so the deciding bit is 0x10. The same bit outside that
        // service is still ignored.
        quint32 properties;
        Role expected;
    };
    const std::vector<Case> cases = {
        {"codec under the audio service", OmiGatt::audioCodec(), OmiGatt::audioService(), 0x02, Role::readCodec},
        {"codec under another service is read too", OmiGatt::audioCodec(), otherService, 0x02, Role::readCodec},
        {"audio stream", OmiGatt::audioDataStream(), OmiGatt::audioService(), 0x10, Role::subscribeAudio},
        {"button trigger", OmiGatt::buttonTrigger(), OmiGatt::buttonService(), 0x10, Role::subscribeButton},
        {"battery", OmiGatt::batteryLevel(), otherService, 0x12, Role::battery},
        {"notifying candidate in the button service", otherCharacteristic, OmiGatt::buttonService(), 0x12,
         Role::subscribeCandidate},
        {"silent characteristic in the button service", otherCharacteristic, OmiGatt::buttonService(), 0x02,
         Role::ignore},
        {"notifying characteristic elsewhere", otherCharacteristic, otherService, 0x10, Role::ignore},
    };
    for (const Case &c : cases)
        EXPECT_EQ(OmiDeviceProtocol::discoveredRole(c.characteristic, c.service, c.properties), c.expected) << c.name;
}

TEST(OmiDeviceProtocol, BatteryUuidIsTheStandardShortForm)
{
    // A 16-bit Bluetooth UUID sits in the first eight hex digits of the full form, padded with
    // zeros, so comparing those digits is enough to tell the short number.
    EXPECT_EQ(OmiGatt::batteryLevel().toString(QUuid::WithoutBraces).left(8), QStringLiteral("00002a19"));
}

TEST(OmiDeviceProtocol, ValueOutcomes)
{
    struct Case
    {
        const char *name;
        QUuid characteristic;
        // Without a value the service is no longer known. Codec and battery values are still
        // decoded then, because their own characteristic identifies them, but a stranger is
        // ignored, since only the button service would make it a candidate.
        std::optional<QUuid> service;
        QByteArray value;
        Kind kind;
        // The defaults are expectations too: a row that leaves a field out demands that it be
        // empty, so a button value that also filled in a codec would fail.
        std::optional<OmiAudioCodec> codec = std::nullopt;
        std::optional<OmiButtonEvent> button = std::nullopt;
        std::optional<int> battery = std::nullopt;
    };
    const QUuid audio = OmiGatt::audioService(), button = OmiGatt::buttonService();
    // Only the first byte of a codec or button value counts, so {20, 9} is still opus and {3, 1}
    // still longTap. An empty value is treated by kind: unrecognized for the codec, ignored for
    // the button trigger and battery, but passed on for audio and for a candidate. Battery 200
    // also shows that the byte is read as unsigned, as a signed one would give -56.
    const std::vector<Case> cases = {
        {"codec 20", OmiGatt::audioCodec(), audio, omiBytes({20}), Kind::codecResolved, OmiAudioCodec::opus},
        {"codec 21", OmiGatt::audioCodec(), audio, omiBytes({21}), Kind::codecResolved, OmiAudioCodec::opusFS320},
        {"codec 1", OmiGatt::audioCodec(), audio, omiBytes({1}), Kind::codecResolved, OmiAudioCodec::pcm8},
        {"codec 0 resolves to unknown", OmiGatt::audioCodec(), audio, omiBytes({0}), Kind::codecResolved,
         OmiAudioCodec::unknown},
        {"codec 2 names none", OmiGatt::audioCodec(), audio, omiBytes({2}), Kind::codecUnrecognized},
        {"empty codec", OmiGatt::audioCodec(), audio, QByteArray(), Kind::codecUnrecognized},
        {"codec with its service gone", OmiGatt::audioCodec(), std::nullopt, omiBytes({20, 9}), Kind::codecResolved,
         OmiAudioCodec::opus},
        {"button 1", OmiGatt::buttonTrigger(), button, omiBytes({1}), Kind::buttonEvent, std::nullopt,
         OmiButtonEvent::singleTap},
        {"button 2", OmiGatt::buttonTrigger(), button, omiBytes({2}), Kind::buttonEvent, std::nullopt,
         OmiButtonEvent::doubleTap},
        {"button 3 and a trailing byte", OmiGatt::buttonTrigger(), button, omiBytes({3, 1}), Kind::buttonEvent,
         std::nullopt, OmiButtonEvent::longTap},
        {"button 4", OmiGatt::buttonTrigger(), button, omiBytes({4}), Kind::buttonEvent, std::nullopt,
         OmiButtonEvent::press},
        {"button 5", OmiGatt::buttonTrigger(), button, omiBytes({5}), Kind::buttonEvent, std::nullopt,
         OmiButtonEvent::release},
        {"button 0", OmiGatt::buttonTrigger(), button, omiBytes({0}), Kind::buttonUnknown},
        {"button 6", OmiGatt::buttonTrigger(), button, omiBytes({6}), Kind::buttonUnknown},
        {"empty button value", OmiGatt::buttonTrigger(), button, QByteArray(), Kind::ignored},
        {"candidate notifying 0", otherCharacteristic, button, omiBytes({0}), Kind::candidateButton},
        {"candidate notifying 7", otherCharacteristic, button, omiBytes({7}), Kind::candidateButton, std::nullopt,
         OmiButtonEvent::singleTap},
        {"empty candidate value", otherCharacteristic, button, QByteArray(), Kind::candidateButton},
        {"battery 100", OmiGatt::batteryLevel(), std::nullopt, omiBytes({100}), Kind::battery, std::nullopt,
         std::nullopt, 100},
        {"battery 200 stays unclamped", OmiGatt::batteryLevel(), otherService, omiBytes({200}), Kind::battery,
         std::nullopt, std::nullopt, 200},
        {"empty battery value", OmiGatt::batteryLevel(), otherService, QByteArray(), Kind::ignored},
        {"audio frame", OmiGatt::audioDataStream(), audio, omiBytes({1, 2, 3, 4}), Kind::audioFrame},
        {"empty audio frame still goes", OmiGatt::audioDataStream(), audio, QByteArray(), Kind::audioFrame},
        {"stranger outside the button service", otherCharacteristic, otherService, omiBytes({7}), Kind::ignored},
        {"stranger whose service is gone", otherCharacteristic, std::nullopt, omiBytes({7}), Kind::ignored},
    };
    for (const Case &c : cases) {
        // The four parts of the outcome are compared separately, so a failure shows which one
        // differs.
        const auto out = OmiDeviceProtocol::valueOutcome(c.characteristic, c.service, c.value);
        EXPECT_EQ(out.kind, c.kind) << c.name;
        EXPECT_EQ(out.codec, c.codec) << c.name;
        EXPECT_EQ(out.button, c.button) << c.name;
        EXPECT_EQ(out.battery, c.battery) << c.name;
    }
}

TEST(OmiDeviceProtocol, HexShort)
{
    // No bytes give an empty string, and a small value such as 0x02 keeps its leading zero, so two
    // digits stand for each byte.
    EXPECT_EQ(OmiDeviceProtocol::hexShort(QByteArray()), QString());
    EXPECT_EQ(OmiDeviceProtocol::hexShort(omiBytes({0x02})), QStringLiteral("02"));
    EXPECT_EQ(OmiDeviceProtocol::hexShort(omiBytes({0xab, 0x0f, 0xff})), QStringLiteral("ab0fff"));
    // Sixteen bytes are still shown whole, as 32 digits with no mark of a cut.
    QByteArray sixteen(16, '\x11');
    EXPECT_EQ(OmiDeviceProtocol::hexShort(sixteen), QString(32, QLatin1Char('1')));
    // Twenty bytes are cut to the first sixteen, followed by an ellipsis character and the full
    // byte count in brackets, so the reader can tell how much was there.
    QByteArray twenty(20, '\x7f');
    EXPECT_EQ(OmiDeviceProtocol::hexShort(twenty),
              QStringLiteral("7f").repeated(16) + QChar(0x2026) + QStringLiteral("(20)"));
}

TEST(OmiPcm8, SignedBytesOver127)
{
    // Bytes are signed and divided by 127, so 0x7f gives exactly 1. The negative side reaches one
    // step further: 0x80 is -128, and -128 / 127 is about -1.0079, which is not clamped to -1.
    const QList<float> s = OmiPcm8::samples(omiBytes({0x7f, 0x00, 0x80, 0xff}));
    // Stops the test on a wrong size, because the lines below index into the list.
    ASSERT_EQ(s.size(), 4);
    EXPECT_FLOAT_EQ(s[0], 1.0f);
    EXPECT_FLOAT_EQ(s[1], 0.0f);
    EXPECT_NEAR(s[2], -1.0079f, 1e-4);
    EXPECT_FLOAT_EQ(s[3], -1.0f / 127.0f);
    EXPECT_TRUE(OmiPcm8::samples(QByteArray()).isEmpty());
}

TEST(OmiOpusReassembler, PacketsCompleteWhenTheNextIdArrives)
{
    struct Step
    {
        QByteArray notification;
        // What this notification hands back: the packet before it, once a different id shows that
        // one is finished. No value means nothing was completed, which differs from an empty
        // QByteArray, a completed packet without bytes.
        std::optional<QByteArray> completed;
    };
    struct Case
    {
        const char *name;
        std::vector<Step> steps;
    };
    // A notification starts with three bytes, a two-byte id and a fragment index, and anything
    // shorter is dropped without ending the packet in progress. The id has its low byte first:
    // 0x02, 0x01 is 0x0102, or 258, while 0x01, 0x02 is 0x0201, or 513. Fragments are joined in
    // order of arrival, so index 2 before index 1 gives "21".
    const std::vector<Case> cases = {
        {"ids 5, 5, 6 join the first two",
         {{omiOpusNotification(5, "ab"), std::nullopt},
          {omiOpusNotification(5, "cd", 1), std::nullopt},
          {omiOpusNotification(6, "ef"), QByteArray("abcd")}}},
        {"short notifications change nothing",
         {{omiOpusNotification(5, "ab"), std::nullopt},
          {omiBytes({6}), std::nullopt},
          {omiBytes({6, 0}), std::nullopt},
          {omiOpusNotification(5, "cd"), std::nullopt},
          {omiOpusNotification(7, "x"), QByteArray("abcd")}}},
        {"a bare header of a new id completes and starts an empty packet",
         {{omiOpusNotification(1, "ab"), std::nullopt},
          {omiOpusNotification(2, QByteArray()), QByteArray("ab")},
          {omiOpusNotification(3, "z"), QByteArray()}}},
        {"id 0 after 65535 is just a new packet",
         {{omiOpusNotification(65535, "hi"), std::nullopt}, {omiOpusNotification(0, "lo"), QByteArray("hi")}}},
        {"little-endian ids: 0x0102 differs from 0x0201",
         {{omiBytes({0x02, 0x01, 0}) + "a", std::nullopt},
          {omiBytes({0x02, 0x01, 0}) + "b", std::nullopt},
          {omiBytes({0x01, 0x02, 0}) + "c", QByteArray("ab")}}},
        {"the fragment index is not consulted",
         {{omiOpusNotification(9, "2", 2), std::nullopt},
          {omiOpusNotification(9, "1", 1), std::nullopt},
          {omiOpusNotification(10, ""), QByteArray("21")}}},
    };
    for (const Case &c : cases) {
        // A new reassembler for each case, as a packet left over from the last one would come out
        // at the first new id.
        OmiOpusReassembler r;
        for (size_t i = 0; i < c.steps.size(); ++i)
            EXPECT_EQ(r.reassemble(c.steps[i].notification), c.steps[i].completed) << c.name << " step " << i;
    }
}

TEST(OmiOpusReassembler, ResetDropsThePacketInProgress)
{
    OmiOpusReassembler r;
    r.reassemble(omiOpusNotification(4, "old"));
    r.reset();
    // After a reset no id is current, so the next notification starts a packet whatever its id is.
    EXPECT_FALSE(r.currentPacketId());
    // Had the reset kept the packet, the change from id 4 to id 5 would return "old" here.
    EXPECT_EQ(r.reassemble(omiOpusNotification(5, "new")), std::nullopt);
    EXPECT_EQ(r.reassemble(omiOpusNotification(6, "")), QByteArray("new"));
    // The bare header of id 6 completed "new" and also opened its own empty packet, so 6 is now
    // current.
    EXPECT_EQ(r.currentPacketId(), 6);
}

} // namespace
