/*
 * Finds known server codes in the text of an answer or a sign-in callback and decides what follows
 * from them: the sentence to show, whether the session ends and whether to try again.
 * fromCallback() picks the query items and leaves the matching to classify(). The sign-in notice
 * is a single process-wide slot without a lock.
 */
#include "core/Services/Account/SSOAuthError.h"

#include "core/Services/Account/AuthError.h"
#include "core/Services/Http/QueryItems.h"

#include <utility>

namespace quillstead {

bool SSOAuth::endsSession(SSOAuthError error)
{
    return error == SSOAuthError::ssoRequired || error == SSOAuthError::sessionExpired;
}

QString SSOAuth::errorDescription(SSOAuthError error)
{
    switch (error) {
    case SSOAuthError::accountLinked:
        return QStringLiteral("We linked your organization account — signing you in again…");
    case SSOAuthError::ssoRequired:
        // Says the way on too: the sign-in screen answers it with its work email row.
        return QStringLiteral("Your organization requires single sign-on. Sign in with your work email.");
    case SSOAuthError::sessionExpired:
        return QStringLiteral("Your organization requires you to sign in again.");
    case SSOAuthError::policyUnavailable:
        return QStringLiteral("Couldn't reach your organization's sign-in settings. Try again in a moment.");
    case SSOAuthError::idpMisconfigured:
        return QStringLiteral("Your organization's sign-in isn't set up correctly. Contact your administrator.");
    }
    return {};
}

std::optional<SSOAuthError> SSOAuth::classify(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    // The codes are upper case and contains() below is case-sensitive, so the text is converted
    // once here.
    const QString upper = text->toUpper();
    if (upper.isEmpty())
        return std::nullopt;
    // The order decides, not the position in the text. "SESSION_EXPIRED" also covers
    // "SESSION_EXPIRED_POLICY".
    static const std::pair<const char *, SSOAuthError> codes[] = {
        {"SSO_ACCOUNT_LINKED", SSOAuthError::accountLinked},   {"SSO_DOMAIN_MISMATCH", SSOAuthError::idpMisconfigured},
        {"SSO_IDP_UNKNOWN", SSOAuthError::idpMisconfigured},   {"SSO_IDP_DISABLED", SSOAuthError::idpMisconfigured},
        {"SSO_EMAIL_MISSING", SSOAuthError::idpMisconfigured}, {"SSO_REQUIRED", SSOAuthError::ssoRequired},
        {"SESSION_EXPIRED", SSOAuthError::sessionExpired},     {"POLICY_UNAVAILABLE", SSOAuthError::policyUnavailable},
    };
    // A code is found anywhere inside a longer sentence. "session_expired, sso_required" gives
    // ssoRequired, because that row stands earlier in the table.
    for (const auto &[code, error] : codes) {
        if (upper.contains(QLatin1String(code)))
            return error;
    }
    return std::nullopt;
}

std::optional<SSOAuthError> SSOAuth::fromCallback(const QUrl &url)
{
    // A description without a known code does not end the search: "denied" there and
    // "SSO_REQUIRED" in the "error" item still give ssoRequired.
    if (const auto error = classify(QueryItems::firstValue(url, QStringLiteral("error_description"))))
        return error;
    return classify(QueryItems::firstValue(url, QStringLiteral("error")));
}

bool SSOAuth::shouldAutoRetry(std::exception_ptr error, int attempt)
{
    // Rethrowing a null exception_ptr is undefined, so it is turned away first. Refusing later
    // attempts keeps a repeated account-linked answer from looping.
    if (!error || attempt != 0)
        return false;
    // Rethrowing is the way to get at the exception's type; both handlers return, so it does not
    // reach the caller.
    try {
        std::rethrow_exception(std::move(error));
    } catch (const AuthError &authError) {
        return authError.ssoError() == SSOAuthError::accountLinked;
    } catch (...) {
        return false;
    }
}

namespace {
std::optional<QString> g_notice;
}

std::optional<QString> SignInNotice::message()
{
    return g_notice;
}

void SignInNotice::setMessage(const std::optional<QString> &message)
{
    g_notice = message;
}

std::optional<QString> SignInNotice::consume()
{
    // Reads and clears in one step, so a second call gets nothing until setMessage() runs again.
    return std::exchange(g_notice, std::nullopt);
}

} // namespace quillstead
