#include "app/Main/Thread/Cards/DecodedPayloads.h"

namespace quillstead::DecodedPayloads {

const std::optional<ChatPayload> &of(MessageKind kind, const QByteArray &bytes)
{
    static MessageKind lastKind = MessageKind::text;
    static QByteArray lastBytes;
    static std::optional<ChatPayload> last;
    // The same bytes are usually the very same buffer, shared with the message: no comparison then.
    const bool same = kind == lastKind && lastBytes.size() == bytes.size()
        && (lastBytes.constData() == bytes.constData() || lastBytes == bytes);
    if (!same || lastBytes.isNull()) {
        last = ProposalPayloadKinds::decode(kind, bytes);
        lastKind = kind;
        lastBytes = bytes;
    }
    return last;
}

} // namespace quillstead::DecodedPayloads
