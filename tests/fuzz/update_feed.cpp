// The release feed, and the choice of the newest release it offers.
#include "tests/fuzz/FuzzInput.h"

#include "core/Services/Updates/UpdateFeed.h"

using namespace quillstead;

// Feeds arbitrary bytes to the feed parser and holds it to two promises: a refusal carries a
// reason, and a newest release, if one is chosen against a current version such as 57 or 1.2.3, is
// in the parsed list.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QString error;
    const auto releases = UpdateFeedRules::parse(fuzz::bytes(data, size).toByteArray(), &error);
    if (!releases) {
        if (error.isEmpty())
            fuzz::fail("a refused feed without a reason");
        return 0;
    }
    for (const QString &current : {QStringLiteral("1"), QStringLiteral("57"), QStringLiteral("1.2.3")}) {
        const auto newest = UpdateFeedRules::newest(*releases, current);
        if (newest && !releases->contains(*newest))
            fuzz::fail("the newest release is not one the feed offers");
    }
    return 0;
}
