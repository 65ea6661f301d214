// The user memory's answers and the context gather's envelopes: each reads or fails with a
// DecodingError; the tolerant summary never fails on an object.
#include "tests/fuzz/FuzzInput.h"

#include "core/Services/Coding/ChatDateCoding.h"
#include "core/Services/Memory/MemoryValues.h"

using namespace quillstead;

namespace {

template <typename Read>
void tryRead(Read read)
{
    try {
        read();
    } catch (const DecodingError &) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray body = fuzz::bytes(data, size).toByteArray();
    tryRead([&] { (void)LearnedMemoryResponse::decode(body); });
    tryRead([&] { (void)learnedFactFromEnvelope(body); });
    tryRead([&] {
        const LearnedMemorySummary summary = LearnedMemorySummary::decode(body);
        if (summary.newSinceSeen < 0 || summary.peopleKnown < 0 || summary.termsLearned < 0)
            fuzz::fail("a negative counter");
    });
    tryRead([&] { (void)GatherEnvelope::decode(body); });
    tryRead([&] { (void)GatherStartEnvelope::decode(body); });
    return 0;
}
