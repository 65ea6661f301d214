// Callback URLs of the application's scheme (the browser sign-in and the web hand-off answer):
// state, code, error and error_description. The first line of the input is the URL; the next lines
// are values that must come back unchanged from a query the sign-in writes.
#include "tests/fuzz/FuzzInput.h"

#include "core/Services/Account/SSOAuthError.h"
#include "core/Services/Http/QueryItems.h"

#include <QUrl>

using namespace quillstead;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QStringList lines = QString::fromUtf8(fuzz::bytes(data, size)).split(QLatin1Char('\n'));
    const QUrl url(lines.first());
    for (const char *name : {"state", "code", "error", "error_description"})
        (void)QueryItems::firstValue(url, QString::fromLatin1(name));
    (void)SSOAuth::fromCallback(url);
    (void)SSOAuth::classify(lines.first());

    QueryItems::Items items;
    for (qsizetype i = 1; i < lines.size() && i <= 4; ++i)
        if (!lines.at(i).isEmpty())
            items.append({QStringLiteral("item%1").arg(i), lines.at(i)});
    if (items.isEmpty())
        return 0;
    const QUrl written = QueryItems::withQuery(QUrl(QStringLiteral("quillstead://auth")), items);
    const QUrl reread(written.toString(QUrl::FullyEncoded));
    for (const auto &[name, value] : items) {
        if (QueryItems::firstValue(written, name) != value || QueryItems::firstValue(reread, name) != value)
            fuzz::fail("a query value does not come back unchanged",
                       value + QStringLiteral(" in ") + written.toString());
    }
    return 0;
}
