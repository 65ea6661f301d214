/*
 * Checks that a payload decoded once is shared by whoever asks for the same kind and bytes. The
 * tests encode an approval request, look it up and compare addresses to tell a shared decode from
 * a repeated one. Other bytes, another kind or broken bytes must not be given that result.
 */
#include "app/Main/Thread/Cards/DecodedPayloads.h"

#include "core/Chat/Payloads/ApprovalRequestPayload.h"

#include <gtest/gtest.h>

using namespace quillstead;

namespace {

QByteArray approvalWithTitle(const QString &title)
{
    ApprovalRequestPayload payload;
    payload.title = title;
    return *ProposalPayloadKinds::encode(ChatPayload(payload));
}

} // namespace

TEST(DecodedPayloads, TheDispatchAndTheCardShareOneDecodeOfTheSameBytes)
{
    const QByteArray bytes = approvalWithTitle(QStringLiteral("Expenses"));
    // The address is kept, not a copy, because a second decode would give an equal title at
    // another place.
    const std::optional<ChatPayload> *first = &DecodedPayloads::of(MessageKind::approvalRequest, bytes);
    ASSERT_TRUE(first->has_value());
    const QString *title = &std::get<ApprovalRequestPayload>(**first).title;
    // This constructor copies the characters into a new buffer, so a match can only come from
    // comparing contents, not the data pointer.
    const QByteArray equalCopy(bytes.constData(), bytes.size());
    EXPECT_EQ(&std::get<ApprovalRequestPayload>(*DecodedPayloads::of(MessageKind::approvalRequest, equalCopy)).title,
              title)
        << "equal bytes are not decoded again";

    const auto card = DecodedPayloads::as<ApprovalRequestPayload>(MessageKind::approvalRequest, bytes);
    ASSERT_TRUE(card);
    EXPECT_EQ(card->title, QStringLiteral("Expenses"));
}

TEST(DecodedPayloads, OtherBytesAnotherKindOrUnreadableBytesAreDecodedForWhatTheyAre)
{
    const QByteArray expenses = approvalWithTitle(QStringLiteral("Expenses"));
    const QByteArray travel = approvalWithTitle(QStringLiteral("Travel"));
    ASSERT_TRUE(DecodedPayloads::of(MessageKind::approvalRequest, expenses));
    const auto &other = DecodedPayloads::of(MessageKind::approvalRequest, travel);
    ASSERT_TRUE(other);
    EXPECT_EQ(std::get<ApprovalRequestPayload>(*other).title, QStringLiteral("Travel"));

    EXPECT_FALSE(DecodedPayloads::of(MessageKind::approvalRequest, QByteArray("{not json")));
    EXPECT_FALSE(DecodedPayloads::of(MessageKind::emailProposal, travel)) << "the same bytes as another kind";
    // The failed lookups before this must not spoil a payload that does decode.
    EXPECT_TRUE(DecodedPayloads::of(MessageKind::approvalRequest, travel));
}
