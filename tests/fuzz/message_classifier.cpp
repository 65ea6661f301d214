// The message context classifier on any text: work, personal, family or nothing, never unknown,
// and the same answer for the same text.
#include "tests/fuzz/FuzzInput.h"

#include "core/Services/Contacts/MessageContextClassifier.h"

using namespace quillstead;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(fuzz::bytes(data, size));
    const auto category = MessageContextClassifier::classify(text);
    if (category == MessageCategory::unknown)
        fuzz::fail("unknown returned", text);
    if (MessageContextClassifier::classify(text) != category)
        fuzz::fail("two answers for one text", text);
    if (text.isEmpty() && category)
        fuzz::fail("a category for an empty text", text);
    return 0;
}
