// Stored chat values (sessions, messages with their work summaries and drive files) in the chat
// persistence form, and the payload each decoded message carries.
#include "tests/fuzz/RoundTrip.h"

#include "core/Chat/Model/ChatModels.h"
#include "core/Chat/Model/WorkSteps.h"
#include "core/Chat/Payloads/ProposalPayloadKinds.h"

using namespace quillstead;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const JsonDecoder &decoder = JsonDecoder::chatPersistence();
    const JsonEncoder &encoder = JsonEncoder::chatPersistence();
    const std::optional<QJsonValue> value = fuzz::document(decoder, data, size);
    if (!value)
        return 0;
    fuzz::roundTrip<ChatSession>(decoder, encoder, *value, "ChatSession");
    fuzz::roundTrip<QList<ChatSession>>(decoder, encoder, *value, "[ChatSession]");
    fuzz::roundTrip<WorkSummary>(decoder, encoder, *value, "WorkSummary");
    fuzz::roundTrip<WorkStep>(decoder, encoder, *value, "WorkStep");
    fuzz::roundTrip<DriveFileRef>(decoder, encoder, *value, "DriveFileRef");
    fuzz::roundTrip<QList<ChatMessage>>(decoder, encoder, *value, "[ChatMessage]");
    if (const auto message = fuzz::roundTrip<ChatMessage>(decoder, encoder, *value, "ChatMessage")) {
        (void)ProposalPayloadKinds::decode(*message);
        (void)ProposalPayloadKinds::proposalStatus(*message);
    }
    return 0;
}
