// The identity pool's token endpoint: the token answer, a refused refresh's body, and the stored
// expiry text.
#include "tests/fuzz/FuzzInput.h"

#include "core/Services/Account/AuthCore.h"
#include "core/Services/Account/AuthError.h"

using namespace quillstead;

// Gives the same bytes to each reader in turn, as an answer body and then as expiry text. Only an
// AuthError from the token answer is expected; the rejection and expiry calls stand outside the
// try, so they must not throw.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray body = fuzz::bytes(data, size).toByteArray();
    try {
        (void)TokenResponse::fromJson(body);
    } catch (const AuthError &) {
    }
    (void)AuthCore::ssoRefreshRejection(body);
    for (const int status : {400, 401})
        (void)AuthCore::isDefinitiveRefreshRejection(status, body);

    const QString text = QString::fromUtf8(body);
    if (const std::optional<double> expiresAt = AuthCore::parseExpiresAt(text)) {
        const QString written = AuthCore::formatExpiresAt(*expiresAt);
        // Numbers are compared, not texts, so the input may be spelled differently from what is
        // written. An unreadable text or a NaN also fails, as neither equals the first value.
        if (AuthCore::parseExpiresAt(written) != expiresAt)
            fuzz::fail("an expiry does not read back as written", text + QStringLiteral(" -> ") + written);
    }
    return 0;
}
