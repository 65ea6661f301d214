// SHA256SUMS manifests: every refusal has a reason, and no accepted name leaves the model folder.
#include "tests/fuzz/FuzzInput.h"

#include "core/Services/Audio/ModelManifest.h"

using namespace quillstead;

// Parses the input once, then holds a refusal to a non-empty error, or each accepted entry to its
// digest size and path.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QString error;
    const auto entries = ModelManifest::parse(fuzz::bytes(data, size).toByteArray(), &error);
    if (!entries) {
        if (error.isEmpty())
            fuzz::fail("a refused manifest without a reason");
        return 0;
    }
    for (const auto &entry : *entries) {
        // SHA-256 gives 256 bits, so 32 raw bytes; the 64 hex digits left undecoded would fail.
        if (entry.sha256.size() != 32)
            fuzz::fail("a digest that is not 32 bytes", entry.fileName);
        // Whole path components are compared: "a/../b" fails, "a..b" passes.
        if (entry.fileName.startsWith(QLatin1Char('/'))
            || entry.fileName.split(QLatin1Char('/')).contains(QStringLiteral("..")))
            fuzz::fail("a name outside the folder", entry.fileName);
    }
    return 0;
}
