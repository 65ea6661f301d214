// The payload documents of every message kind: decoding, re-encoding, and the status rewrites the
// proposal cards make to the stored bytes.
#include "tests/fuzz/RoundTrip.h"

#include "core/Chat/Payloads/ProposalPayloadKinds.h"

using namespace quillstead;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = fuzz::bytes(data, size).toByteArray();
    (void)ProposalPayloadKinds::topLevelStatus(bytes);
    for (const MessageKind kind : allCases<MessageKind>()) {
        if (!ProposalPayloadKinds::carriesPayload(kind))
            continue;
        const QString kindName = rawValue(kind);
        const std::optional<ChatPayload> payload = ProposalPayloadKinds::decode(kind, bytes);
        if (payload) {
            if (ProposalPayloadKinds::kind(*payload) != kind)
                fuzz::fail("a payload decodes as another kind", kindName);
            const std::optional<QByteArray> encoded = ProposalPayloadKinds::encode(*payload);
            if (!encoded)
                fuzz::fail("a decoded payload cannot be encoded", kindName);
            try {
                if (!(ProposalPayloadKinds::decodeOrThrow(kind, *encoded) == *payload))
                    fuzz::fail("decode, encode, decode gives another payload",
                               kindName + QStringLiteral(": ") + QString::fromUtf8(*encoded));
            } catch (const DecodingError &error) {
                fuzz::fail("an encoded payload does not decode",
                           kindName + QStringLiteral(": ") + error.message() + QStringLiteral("\n")
                               + QString::fromUtf8(*encoded));
            }
        }
        if (const auto changed = ProposalPayloadKinds::settingStatus(kind, bytes, ProposalStatus::failed)) {
            if (ProposalPayloadKinds::proposalStatus(kind, *changed) != ProposalStatus::failed)
                fuzz::fail("a status written to a payload does not read back", kindName);
        }
        (void)ProposalPayloadKinds::settingFailure(kind, bytes, QStringLiteral("fuzz"));
        (void)ProposalPayloadKinds::rejecting(kind, bytes);
    }
    return 0;
}
