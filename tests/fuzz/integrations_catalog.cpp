// The integrations catalogue answer: whatever it reads, its order keeps the built-ins first and
// every colour in the one form.
#include "tests/fuzz/FuzzInput.h"

#include "core/Actions/Integrations/IntegrationsCatalog.h"

using namespace quillstead;

// Decodes the answer, orders the entries and walks them once, checking each entry and its place.
// An answer that does not decode ends the run.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::optional<QList<IntegrationsCatalog::Entry>> entries
        = IntegrationsCatalog::decode(fuzz::bytes(data, size).toByteArray());
    if (!entries)
        return 0;
    const QList<IntegrationsCatalog::Entry> ordered = IntegrationsCatalog::ordered(*entries);
    // Turns true at the first entry that is not compiled in and stays so: built-in, other,
    // built-in fails at the third entry.
    bool pastBuiltIns = false;
    for (const IntegrationsCatalog::Entry &entry : ordered) {
        if (entry.id.isEmpty())
            fuzz::fail("an entry without id");
        // The stored colour is passed through the normaliser again, which must still accept it.
        if (!IntegrationsCatalog::normalizedHex(QJsonValue(entry.brandColorHex)))
            fuzz::fail("a colour not in the one form", entry.brandColorHex);
        const bool builtIn = IntegrationsCatalog::compiledIds().contains(entry.id);
        if (builtIn && pastBuiltIns)
            fuzz::fail("a built-in after another provider", entry.id);
        pastBuiltIns = pastBuiltIns || !builtIn;
    }
    return 0;
}
