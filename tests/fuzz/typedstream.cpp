// Message bodies straight from a Messages database: whatever the bytes, the decoder reads none past
// the blob (the copy below is exactly its size, so a sanitizer sees any overrun) and answers either
// nothing or valid text whose UTF-8 form is a run of the blob's own bytes.
#include "tests/fuzz/FuzzInput.h"

#include "core/Services/Coding/TypedstreamDecoder.h"

#include <algorithm>
#include <memory>
#include <optional>

using namespace quillstead;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::unique_ptr<char[]> exact(new char[size ? size : 1]);
    std::copy(data, data + size, exact.get());
    const QByteArrayView blob(exact.get(), qsizetype(size));
    const std::optional<QString> text = TypedstreamDecoder::decodeText(blob);
    if (!text)
        return 0;
    const QByteArray utf8 = text->toUtf8();
    if (text->isEmpty() || utf8.size() > blob.size() || utf8.size() > TypedstreamDecoder::maxTextBytes)
        fuzz::fail("a text longer than the blob, or empty");
    if (blob.indexOf(utf8) < 0)
        fuzz::fail("a text that is not the blob's own bytes", *text);
    return 0;
}
