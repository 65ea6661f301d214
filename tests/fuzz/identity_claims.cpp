// Identity tokens of arbitrary pieces: the claims the sign-in reads from them.
#include "tests/fuzz/FuzzInput.h"

#include "core/Services/Account/AuthError.h"
#include "core/Services/Account/IdentityClaims.h"

using namespace quillstead;

// Reads the subject in two ways, through subClaim and from the decoded payload, and requires the
// same answer, including when there is none.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString token = QString::fromUtf8(fuzz::bytes(data, size));
    for (const QString &piece : token.split(QLatin1Char('.')))
        (void)IdentityClaims::decodeBase64UrlJson(piece);
    // Called outside the try block, so a malformed token has to come back as no subject and not as
    // an AuthError.
    const std::optional<QString> sub = IdentityClaims::subClaim(token);
    try {
        const QJsonObject claims = IdentityClaims::decodeJwtPayload(token);
        (void)IdentityClaims::firstName(claims);
        (void)IdentityClaims::nonEmptyText(claims, QStringLiteral("email"));
        if (sub != IdentityClaims::nonEmptyText(claims, QStringLiteral("sub")))
            fuzz::fail("the subject differs from the token's sub claim", token.left(500));
    } catch (const AuthError &) {
        // A token whose payload is refused must not yield a subject either.
        if (sub)
            fuzz::fail("a subject from a token that does not decode", token.left(500));
    }
    return 0;
}
