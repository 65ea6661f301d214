// The components block a model reply may carry: cut out of any text without failing, and every
// component read from it is a value that stores and reads back unchanged.
#include "tests/fuzz/RoundTrip.h"

#include "core/Chat/RichComponents.h"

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
                const QJsonValue encoded = JsonEncoder::plain().encodeValue(value);
                if (!fuzz::roundTrip<T>(JsonDecoder::plain(), JsonEncoder::plain(), encoded, "component"))
                    fuzz::fail("a component read from a reply does not decode from its own encoding",
                               QString::fromUtf8(QJsonDocument(encoded.toObject()).toJson(QJsonDocument::Compact)));
            },
            component);
    }
    return 0;
}
