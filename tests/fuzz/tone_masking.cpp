// The writing-tone masking on any text: no http(s) link and no e-mail address survives, and masking
// the masked text changes nothing more.
#include "tests/fuzz/FuzzInput.h"

#include "core/Services/Contacts/ToneSyncRules.h"

#include <QRegularExpression>

using namespace quillstead;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(fuzz::bytes(data, size));
    const QString masked = ToneSyncRules::mask(text);
    static const QRegularExpression link(QStringLiteral(R"(https?://\S+)"), QRegularExpression::UseUnicodePropertiesOption);
    static const QRegularExpression email(QStringLiteral(R"(\b[\w.+-]+@[\w.-]+\.\w+\b)"),
                                          QRegularExpression::UseUnicodePropertiesOption);
    if (masked.contains(link))
        fuzz::fail("a link survived", text);
    if (masked.contains(email))
        fuzz::fail("an e-mail address survived", text);
    if (ToneSyncRules::mask(masked) != masked)
        fuzz::fail("masking twice changes the text", text);
    return 0;
}
