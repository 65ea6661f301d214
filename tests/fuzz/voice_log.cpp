// The voice log's stored bytes: whatever decodes encodes and decodes to the same list, and the
// encoding never writes a null or an empty optional key.
#include "tests/fuzz/FuzzInput.h"

#include "app/Services/VoiceLog/VoiceLogEntry.h"
#include "core/Services/Coding/ChatDateCoding.h"

using namespace quillstead;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray json = fuzz::bytes(data, size).toByteArray();
    const std::optional<QList<VoiceLogEntry>> entries = VoiceLogCoding::decode(json);
    if (!entries)
        return 0;
    QByteArray encoded;
    try {
        encoded = VoiceLogCoding::encode(*entries);
    } catch (const EncodingError &) {
        return 0; // a date the payload form cannot write: the store keeps its previous value
    }
    if (encoded.contains("null"))
        fuzz::fail("an absent value written as null", QString::fromUtf8(encoded));
    const std::optional<QList<VoiceLogEntry>> again = VoiceLogCoding::decode(encoded);
    if (again != entries)
        fuzz::fail("the list does not survive its own encoding", QString::fromUtf8(encoded));
    return 0;
}
