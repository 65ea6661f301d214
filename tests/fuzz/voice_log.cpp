// The voice log's stored bytes: whatever decodes encodes and decodes to the same list, and the
// encoding never writes a null or an empty optional key.
#include "tests/fuzz/FuzzInput.h"

#include "app/Services/VoiceLog/VoiceLogEntry.h"
#include "core/Services/Coding/ChatDateCoding.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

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
    // Read back as JSON: a transcript may well hold the letters "null".
    for (const QJsonValue &entry : QJsonDocument::fromJson(encoded).array()) {
        const QJsonObject object = entry.toObject();
        for (auto it = object.begin(); it != object.end(); ++it) {
            if (it.value().isNull())
                fuzz::fail("an absent value written as null", QString::fromUtf8(encoded));
        }
    }
    const std::optional<QList<VoiceLogEntry>> again = VoiceLogCoding::decode(encoded);
    if (again != entries)
        fuzz::fail("the list does not survive its own encoding", QString::fromUtf8(encoded));
    return 0;
}
