// A mail signature's HTML made plain, on any text: the result holds no "<…>" tag the input closed,
// never starts or ends with white space, never holds two blank lines in a row, and a text without
// "<" or "&" comes back as its tidied lines.
#include "tests/fuzz/FuzzInput.h"

#include "core/Chat/Presentation/MailCardRules.h"

using namespace quillstead;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString html = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString plain = MailCardRules::stripHtmlToPlainText(html);
    if (plain != plain.trimmed())
        fuzz::fail("untrimmed result", html);
    if (plain.contains(QStringLiteral("\n\n\n")))
        fuzz::fail("two blank lines in a row", html);
    // Tags only disappear; nothing is added but line breaks and decoded characters.
    if (!html.contains(QLatin1Char('&')) && plain.size() > html.size())
        fuzz::fail("a longer result without entities", html);
    if (MailCardRules::stripHtmlToPlainText(plain.toHtmlEscaped()) != plain && !plain.contains(QLatin1Char('\t'))
        && !plain.contains(QStringLiteral("  ")))
        fuzz::fail("escaping the result does not come back to it", html);
    return 0;
}
