/*
 * Checks that a fingerprint over a message list depends on the ids and payloads of entries that
 * carry a payload, and on their order. payloadFingerprint is compared with itself on varied lists
 * and with a PayloadFingerprintHasher fed by hand, so no fixed hash value is written down.
 */
#include "core/Chat/Presentation/PayloadFingerprint.h"
#include "core/Chat/Model/ChatMessage.h"

#include <gtest/gtest.h>

#include <vector>

using namespace quillstead;

namespace {

// The smallest element payloadFingerprint accepts here: it offers the same id and payload members
// as ChatMessage, which the last test passes instead.
struct Pair
{
    QString id;
    std::optional<QByteArray> payload;
};

} // namespace

TEST(PayloadFingerprintTest, OnlyPayloadBearingPairsCountInOrder)
{
    const Pair a{QStringLiteral("a"), QByteArray(R"({"x":1})")};
    const Pair b{QStringLiteral("b"), QByteArray(R"({"y":2})")};
    const Pair plain{QStringLiteral("t"), std::nullopt};
    const Pair otherPlain{QStringLiteral("u"), std::nullopt};

    // Plain entries leave no trace, neither by id nor by position, so text messages can come and
    // go without changing the result.
    EXPECT_EQ(payloadFingerprint(std::vector<Pair>{a, plain, b}),
              payloadFingerprint(std::vector<Pair>{a, otherPlain, b}));
    EXPECT_EQ(payloadFingerprint(std::vector<Pair>{a, plain, b}), payloadFingerprint(std::vector<Pair>{a, b}));
    EXPECT_NE(payloadFingerprint(std::vector<Pair>{a, b}), payloadFingerprint(std::vector<Pair>{b, a}));
    EXPECT_NE(payloadFingerprint(std::vector<Pair>{a}),
              payloadFingerprint(std::vector<Pair>{{QStringLiteral("a"), QByteArray(R"({"x":2})")}}));
    // An empty list and one without payloads both equal a hasher that was given nothing.
    EXPECT_EQ(payloadFingerprint(std::vector<Pair>{}), PayloadFingerprintHasher().value());
    EXPECT_EQ(payloadFingerprint(std::vector<Pair>{plain}), PayloadFingerprintHasher().value());
}

TEST(PayloadFingerprintTest, ReadsChatMessages)
{
    ChatMessage message;
    message.id = QStringLiteral("m1");
    message.payload = QByteArray("{}");
    PayloadFingerprintHasher hasher;
    hasher.add(QStringLiteral("m1"), QByteArray("{}"));
    EXPECT_EQ(payloadFingerprint(QList<ChatMessage>{message}), hasher.value());
}
