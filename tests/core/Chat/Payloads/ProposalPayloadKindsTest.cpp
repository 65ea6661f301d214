/*
 * Checks the helpers that read and rewrite the status and error text held inside a chat message's
 * JSON payload. Control mostly runs one way: a message kind selects how the bytes decode into a
 * variant, a carrier interface reaches the typed fields, and the result is encoded to bytes again.
 * Failure and inapplicable kinds are reported as an empty optional or a null carrier, so the tests
 * pin both the rewritten JSON and the cases where nothing comes back. Rewrites are compared as
 * parsed objects, which leaves key order and spacing out of the result.
 */
#include "core/Chat/Payloads/ProposalPayloadKinds.h"
#include "tests/core/Chat/Payloads/PayloadJsonSupport.h"

#include <gtest/gtest.h>
#include <limits>

using namespace quillstead;
using namespace quillstead::test;

namespace {

// The fixture starts out failed and with an error text, so a rewrite that drops a field, or clears
// the error along the way, shows up when the whole object is compared.
const QByteArray calendarJson = R"({"title":"Sync","startIso":"2026-05-20T14:00:00-07:00",
    "endIso":"2026-05-20T14:30:00-07:00","attendees":[{"email":"a@x.test","displayName":"A"}],
    "context":"work","status":"failed","errorMessage":"Calendar busy","conferencingUrl":"https://meet.test/1"})";

TEST(ProposalPayloadKinds, FifteenKindsCarryAStatusAndFourteenAnErrorText)
{
    QList<MessageKind> status;
    QList<MessageKind> error;
    // Walking every enum case ties the two counts below to the enum itself: a new kind that adopts
    // a status or an error text changes a total and fails here until the numbers are updated.
    for (MessageKind kind : allCases<MessageKind>()) {
        if (ProposalPayloadKinds::adoptsProposalStatus(kind))
            status.append(kind);
        if (ProposalPayloadKinds::adoptsProposalErrorCarrying(kind))
            error.append(kind);
    }
    EXPECT_EQ(status.size(), 15);
    EXPECT_EQ(error.size(), 14);
    EXPECT_TRUE(status.contains(MessageKind::approvalRequest));
    EXPECT_FALSE(error.contains(MessageKind::approvalRequest));
    for (MessageKind notProposal : {MessageKind::text, MessageKind::draft, MessageKind::sent, MessageKind::taskResult,
                                    MessageKind::replyTargetPicker, MessageKind::catchupDraft,
                                    MessageKind::personalTask, MessageKind::contextGather})
        EXPECT_FALSE(status.contains(notProposal)) << rawValue(notProposal).toStdString();
    // Being rejectable is not the same as carrying a proposal status: the picker is absent from
    // the status list above and can still be rejected.
    EXPECT_TRUE(ProposalPayloadKinds::isRejectable(MessageKind::replyTargetPicker));
    EXPECT_FALSE(ProposalPayloadKinds::isRejectable(MessageKind::draft));
}

TEST(ProposalPayloadKinds, InterfacesReachTheTypedFields)
{
    ChatPayload payload = *ProposalPayloadKinds::decode(MessageKind::calendarProposal, calendarJson);
    // A fatal assertion is needed because the next statement dereferences the pointer.
    ASSERT_NE(ProposalPayloadKinds::statusCarrier(payload), nullptr);
    // The carrier refers to the object inside the variant, not to a copy, so writes made through
    // it must be visible in the typed alternative fetched afterwards.
    ProposalPayloadKinds::statusCarrier(payload)->setProposalStatus(ProposalStatus::executing);
    ProposalPayloadKinds::errorCarrier(payload)->setProposalErrorMessage(std::nullopt);
    const auto &calendar = std::get<CalendarProposalPayload>(payload);
    EXPECT_EQ(calendar.status, ProposalStatus::executing);
    EXPECT_FALSE(calendar.errorMessage.has_value());

    ChatPayload draft = DraftPayload{ThreadChannel::sms, QStringLiteral("A"), std::nullopt, QStringLiteral("b")};
    EXPECT_EQ(ProposalPayloadKinds::statusCarrier(draft), nullptr);
    // An approval request has one interface without the other, so a non-null status carrier does
    // not imply that an error carrier exists.
    ChatPayload approval = ApprovalRequestPayload();
    EXPECT_NE(ProposalPayloadKinds::statusCarrier(approval), nullptr);
    EXPECT_EQ(ProposalPayloadKinds::errorCarrier(approval), nullptr);
}

TEST(ProposalPayloadKinds, AFailedProposalCanGoBackThroughExecuting)
{
    ASSERT_EQ(ProposalPayloadKinds::proposalStatus(MessageKind::calendarProposal, calendarJson),
              ProposalStatus::failed);
    // Failed leaves the way open for another attempt, while executing closes it. Once the
    // rewritten bytes are stored, a second apply that checks the status is held back.
    EXPECT_FALSE(blocksReapply(ProposalStatus::failed));
    const auto executing
        = ProposalPayloadKinds::settingStatus(MessageKind::calendarProposal, calendarJson, ProposalStatus::executing);
    ASSERT_TRUE(executing.has_value());
    EXPECT_TRUE(blocksReapply(*ProposalPayloadKinds::proposalStatus(MessageKind::calendarProposal, *executing)));

    QJsonObject expected = jsonObject(calendarJson);
    // Only the status key is replaced in the expected object. "Calendar busy" therefore survives
    // into the executing state, and the presence of an error text alone does not mean the proposal
    // is failed.
    expected.insert(QStringLiteral("status"), QStringLiteral("executing"));
    EXPECT_EQ(jsonObject(*executing), expected) << "the error text is left as it was";
}

TEST(ProposalPayloadKinds, RejectingKeepsEveryOtherField)
{
    const auto rejected = ProposalPayloadKinds::rejecting(MessageKind::calendarProposal, calendarJson);
    ASSERT_TRUE(rejected.has_value());
    QJsonObject expected = jsonObject(calendarJson);
    expected.insert(QStringLiteral("status"), QStringLiteral("rejected"));
    EXPECT_EQ(jsonObject(*rejected), expected);
}

TEST(ProposalPayloadKinds, RejectingAPickerDismissesIt)
{
    // The picker has its own word for the outcome: pending becomes dismissed, where a calendar
    // proposal becomes rejected.
    const auto dismissed
        = ProposalPayloadKinds::rejecting(MessageKind::replyTargetPicker, R"({"candidates":[],"status":"pending"})");
    ASSERT_TRUE(dismissed.has_value());
    EXPECT_EQ(jsonObject(*dismissed), jsonObject(R"({"candidates":[],"status":"dismissed"})"));
}

TEST(ProposalPayloadKinds, KindsWithoutAStatusAndUndecodablePayloadsAreLeftAlone)
{
    const QByteArray draft = R"({"channel":"slack","recipient":"A","body":"b"})";
    // An empty optional means there is nothing to write back. The input bytes are not returned
    // unchanged, so a caller must test the result before storing it.
    EXPECT_FALSE(ProposalPayloadKinds::rejecting(MessageKind::draft, draft).has_value());
    EXPECT_FALSE(ProposalPayloadKinds::settingStatus(MessageKind::draft, draft, ProposalStatus::applied).has_value());
    EXPECT_FALSE(ProposalPayloadKinds::proposalStatus(MessageKind::draft, draft).has_value());
    EXPECT_FALSE(ProposalPayloadKinds::rejecting(MessageKind::text, "{}").has_value());

    // "sent" is not a proposal status. The payload is refused as a whole, so the unrecognised
    // value is not overwritten with rejected.
    const QByteArray unknownStatus = R"({"site":"x.test","status":"sent"})";
    EXPECT_FALSE(ProposalPayloadKinds::rejecting(MessageKind::vaultRequestProposal, unknownStatus).has_value());
    EXPECT_FALSE(ProposalPayloadKinds::proposalStatus(MessageKind::vaultRequestProposal, unknownStatus).has_value());
    EXPECT_FALSE(ProposalPayloadKinds::settingFailure(MessageKind::vaultRequestProposal, "not json", "x").has_value());
}

TEST(ProposalPayloadKinds, FailureTextGoesOnlyThroughTheErrorInterface)
{
    // The input has no errorMessage key, so one call has to both move executing to failed and add
    // the text.
    const auto vault = ProposalPayloadKinds::settingFailure(MessageKind::vaultRequestProposal,
                                                            R"({"site":"x.test","status":"executing"})",
                                                            QStringLiteral("Your organization has turned this off."));
    ASSERT_TRUE(vault.has_value());
    EXPECT_EQ(jsonObject(*vault), jsonObject(R"({"site":"x.test","status":"failed",
        "errorMessage":"Your organization has turned this off."})"));

    // With no error carrier, the status still becomes failed and "blocked" is dropped. A returned
    // payload is thus no proof that the text was kept.
    const auto approval = ProposalPayloadKinds::settingFailure(
        MessageKind::approvalRequest, R"({"title":"t","items":[],"status":"executing"})", QStringLiteral("blocked"));
    ASSERT_TRUE(approval.has_value());
    EXPECT_EQ(jsonObject(*approval), jsonObject(R"({"title":"t","items":[],"status":"failed"})"));
}

TEST(ProposalPayloadKinds, PreflightReadsOnlyTheTopLevelStatus)
{
    // No kind is passed and the unfamiliar "whatever" member does no harm, so the status can be
    // read without decoding the full payload.
    EXPECT_EQ(ProposalPayloadKinds::topLevelStatus(R"({"status":"applied","whatever":[1]})"), ProposalStatus::applied);
    EXPECT_EQ(ProposalPayloadKinds::topLevelStatus(R"({"title":"t"})"), std::nullopt);
    // A string outside the status vocabulary gives the same empty result as a missing key, a
    // number, an array root or a nested status.
    EXPECT_EQ(ProposalPayloadKinds::topLevelStatus(R"({"status":"picked"})"), std::nullopt);
    EXPECT_EQ(ProposalPayloadKinds::topLevelStatus(R"({"status":3})"), std::nullopt);
    EXPECT_EQ(ProposalPayloadKinds::topLevelStatus(R"(["status"])"), std::nullopt);
    EXPECT_EQ(ProposalPayloadKinds::topLevelStatus(R"({"nested":{"status":"applied"}})"), std::nullopt);
}

TEST(ContextGatherPayload, RunIdIsAStringMemberOfAnObject)
{
    EXPECT_EQ(ContextGatherPayload::runId(R"({"run_id":"r-1","x":2})"), QStringLiteral("r-1"));
    // A number is not converted to text, so 7 does not turn into "7"; the key must also match
    // exactly, underscore included.
    EXPECT_EQ(ContextGatherPayload::runId(R"({"run_id":7})"), std::nullopt);
    EXPECT_EQ(ContextGatherPayload::runId(R"({"runId":"r-1"})"), std::nullopt);
    EXPECT_EQ(ContextGatherPayload::runId(R"(["r-1"])"), std::nullopt);
    EXPECT_EQ(ContextGatherPayload::runId("run_id"), std::nullopt);
}

TEST(ProposalPayloadKinds, AValueThatCannotBeEncodedGivesNoPayload)
{
    BrowserApprovalProposalPayload approval(QStringLiteral("shop.test"), QStringLiteral("Buy"), std::nullopt,
                                            std::nullopt, ProposalStatus::applied, std::nullopt, std::nullopt,
                                            QStringLiteral("ap1"));
    EXPECT_TRUE(ProposalPayloadKinds::encode(approval).has_value());
    // JSON has no way to write infinity. The same object encoded just before, so this one field
    // causes the empty result.
    approval.adminApprovalSince = std::numeric_limits<double>::infinity();
    EXPECT_FALSE(ProposalPayloadKinds::encode(approval).has_value());
}

TEST(ProposalPayloadKinds, StatusAndErrorTakePartInEquality)
{
    const auto a
        = std::get<CalendarProposalPayload>(*ProposalPayloadKinds::decode(MessageKind::calendarProposal, calendarJson));
    auto b = a;
    EXPECT_EQ(a, b);
    b.status = ProposalStatus::pending;
    EXPECT_NE(a, b);
    // Starting again from a leaves the error text as the sole difference; otherwise the changed
    // status would hide whether it is compared.
    b = a;
    b.errorMessage.reset();
    EXPECT_NE(a, b);
    const CalendarProposalPayload::Attendee ana{QStringLiteral("a@x.test"), QStringLiteral("A")};
    const CalendarProposalPayload::Attendee bo{QStringLiteral("b@x.test"), QStringLiteral("B")};
    b = a;
    b.attendees = {ana, bo};
    auto c = a;
    c.attendees = {bo, ana};
    EXPECT_NE(b, c) << "attendee order counts";
}

} // namespace

namespace {

TEST(ProposalPayloadKinds, AMessageIsReadThroughItsResolvedKind)
{
    const VaultRequestProposalPayload vault(QStringLiteral("example.test"), std::nullopt, std::nullopt,
                                            ProposalStatus::pending);
    const ChatMessage message = ChatMessage::assistant(
        QStringLiteral("S"), QStringLiteral("example.test needs a login"), MessageKind::vaultRequestProposal,
        ProposalPayloadKinds::encode(vault), MessageStatus::sent, std::nullopt);

    // Through the stored form and back, the payload bytes are unchanged.
    const ChatMessage stored
        = JsonDecoder::chatPersistence().decode<ChatMessage>(JsonEncoder::chatPersistence().encode(message));
    ASSERT_EQ(stored.payload, message.payload);

    // This overload takes the kind from the message, so the caller cannot pair the bytes with the
    // wrong one.
    const std::optional<ChatPayload> read = ProposalPayloadKinds::decode(stored);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(std::get<VaultRequestProposalPayload>(*read), vault);
    EXPECT_EQ(ProposalPayloadKinds::proposalStatus(stored), ProposalStatus::pending);
    EXPECT_EQ(ProposalPayloadKinds::decodeAs<VaultRequestProposalPayload>(*stored.payload), vault);
    // Asking for a type that does not fit the bytes gives an empty optional, not a partly filled
    // draft.
    EXPECT_FALSE(ProposalPayloadKinds::decodeAs<DraftPayload>(*stored.payload).has_value());

    ChatMessage plain = stored;
    plain.kind.reset();
    EXPECT_FALSE(ProposalPayloadKinds::decode(plain).has_value()) << "an absent kind reads as text";
    // Restoring the copy brings the kind back, so the missing payload is the only reason for the
    // empty status.
    plain = stored;
    plain.payload.reset();
    EXPECT_FALSE(ProposalPayloadKinds::proposalStatus(plain).has_value());
}

} // namespace
