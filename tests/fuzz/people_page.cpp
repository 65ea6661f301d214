// A Google People connections page, each person mapped to a contact row; the first line of the
// input is also read as a Retry-After value.
#include "tests/fuzz/FuzzInput.h"

#include "core/Services/Contacts/GoogleDirectorySync.h"

using namespace quillstead;

// Uses the same bytes twice, first as the header of a 429 response and then as a page body. The
// wait is checked before the page is parsed, so input that is no page still exercises it. A
// connection that maps to no row is passed over.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray body = fuzz::bytes(data, size).toByteArray();
    HttpResponse limited;
    limited.status = 429;
    limited.headers.append({"Retry-After", body.left(body.indexOf('\n'))});
    const auto wait = GoogleDirectorySync::retryWait(limited);
    // Both ends are allowed: 100 ms and 10000 ms pass, 99 and 10001 fail, whatever the header
    // holds.
    if (wait < std::chrono::milliseconds(100) || wait > std::chrono::milliseconds(10000))
        fuzz::fail("a rate-limit wait outside 0.1 to 10 s", QString::number(wait.count()));

    const std::optional<GoogleDirectorySync::Page> page = GoogleDirectorySync::parsePage(body);
    if (!page)
        return 0;
    for (const GoogleDirectorySync::Connection &connection : page->connections) {
        const auto row = GoogleDirectorySync::map(connection, 1, QStringLiteral("k"));
        if (!row)
            continue;
        if (row->displayName.isEmpty())
            fuzz::fail("a row without a display name");
        if (!row->id.startsWith(QStringLiteral("google:k:")) || row->source != QLatin1String("google"))
            fuzz::fail("a row outside the account's google ids", row->id);
        // Mapping again with 2 in place of 1 must give the same id, so the id may not depend on
        // that argument.
        if (GoogleDirectorySync::map(connection, 2, QStringLiteral("k"))->id != row->id)
            fuzz::fail("a person whose id changes between runs", row->id);
    }
    return 0;
}
