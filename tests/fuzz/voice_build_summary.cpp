// The writing-voice rebuild's answer.
#include "tests/fuzz/FuzzInput.h"

#include "core/Actions/Appliers/VoiceProfileClient.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace quillstead;

// Decodes the input as a summary, then parses the same bytes as plain JSON to compare: an accepted
// summary needs a boolean ok and as many built entries as the JSON array, a missing array counting
// as zero.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray body = fuzz::bytes(data, size).toByteArray();
    const std::optional<VoiceBuildSummary> summary = VoiceBuildSummary::decode(body);
    if (!summary)
        return 0;
    const QJsonObject object = QJsonDocument::fromJson(body).object();
    if (!object.value(QStringLiteral("ok")).isBool())
        fuzz::fail("a summary without ok");
    if (summary->built.size() != object.value(QStringLiteral("built")).toArray().size())
        fuzz::fail("a bucket was dropped or invented");
    return 0;
}
