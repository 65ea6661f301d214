// The user-settings answer the account backend sends.
#include "tests/fuzz/FuzzInput.h"

#include "core/Services/Account/UserSettingsHydrate.h"

using namespace quillstead;

// Decodes arbitrary bytes as the settings answer and fails when a refusal leaves the error text
// empty; an accepted answer passes as it is.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QString error;
    const auto settings = UserSettingsHydrate::decode(fuzz::bytes(data, size).toByteArray(), &error);
    if (!settings && error.isEmpty())
        fuzz::fail("a refused answer without a reason");
    return 0;
}
