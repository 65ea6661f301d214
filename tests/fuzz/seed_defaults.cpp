// The seed-defaults call's answer.
#include "tests/fuzz/FuzzInput.h"

#include "core/Services/Account/SeedDefaultsAnswer.h"

using namespace quillstead;

// Hands over the whole input and drops the result, so only a crash or an escaped exception fails.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    (void)SeedDefaultsAnswer::read(fuzz::bytes(data, size).toByteArray());
    return 0;
}
