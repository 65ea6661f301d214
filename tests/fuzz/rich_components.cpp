// The components block a model reply may carry: cut out of any text without failing, and every
// component read from it that JSON can hold reads back unchanged from its encoding.
#include "tests/fuzz/RoundTrip.h"

#include "core/Chat/Model/RichComponents.h"

#include <QJsonDocument>

#include <variant>

using namespace quillstead;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString body = QString::fromUtf8(fuzz::bytes(data, size));
    const RichParseResult result = RichComponentsParser::parse(body);
    (void)RichComponentsParser::containsEnvelope(body);
    (void)RichComponentsParser::referencedImageFileIds(result.components);
    if (result.components.isEmpty() && result.text != body && !RichComponentsParser::containsEnvelope(body))
        fuzz::fail("a body without a block came back changed", body);
    for (const RichComponent &component : result.components) {
        std::visit(
            [](const auto &value) {
                using T = std::decay_t<decltype(value)>;
                QJsonValue encoded;
                try {
                    encoded = JsonEncoder::plain().encodeValue(value);
                } catch (const EncodingError &) {
                    // The number rule reads "infinity" as the C library does; JSON cannot hold it.
                    return;
                }
                if (!fuzz::roundTrip<T>(JsonDecoder::plain(), JsonEncoder::plain(), encoded, "component"))
                    fuzz::fail("a component read from a reply does not decode from its own encoding",
                               QString::fromUtf8(QJsonDocument(encoded.toObject()).toJson(QJsonDocument::Compact)));
            },
            component);
    }
    return 0;
}
