#pragma once

#include "core/Services/Coding/WireEnum.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <exception>
#include <optional>

namespace quillstead {

// The organisation (single sign-on) sign-in failures, in their listing order.
enum class SSOAuthError { accountLinked, ssoRequired, sessionExpired, policyUnavailable, idpMisconfigured };

// fromRawValue takes the exact raw value only ("SSO_MISCONFIGURED" included, which classify() never gives).
template <>
struct WireEnumTraits<SSOAuthError>
{
    static constexpr std::string_view typeName = "SSOAuthError";
    static constexpr std::array cases{
        std::pair{SSOAuthError::accountLinked, std::string_view("SSO_ACCOUNT_LINKED")},
        std::pair{SSOAuthError::ssoRequired, std::string_view("SSO_REQUIRED")},
        std::pair{SSOAuthError::sessionExpired, std::string_view("SESSION_EXPIRED")},
        std::pair{SSOAuthError::policyUnavailable, std::string_view("POLICY_UNAVAILABLE")},
        std::pair{SSOAuthError::idpMisconfigured, std::string_view("SSO_MISCONFIGURED")},
    };
};

namespace SSOAuth {

// Whether the failure ends a session (a refresh rejected with it signs the user out).
bool endsSession(SSOAuthError error);
// The text the sign-in screen shows.
QString errorDescription(SSOAuthError error);

// The first server code the text contains, ignoring letter case, in the fixed order of the codes.
std::optional<SSOAuthError> classify(const std::optional<QString> &text);
// The "error_description" query item classified, else the "error" item; the fragment is not read.
std::optional<SSOAuthError> fromCallback(const QUrl &url);
// Only a just-linked account is retried, and only after the first attempt.
bool shouldAutoRetry(std::exception_ptr error, int attempt);

} // namespace SSOAuth

// A one-shot message slot: a refresh that ends the session leaves its reason for the sign-in
// screen, which consumes it. Main thread only.
namespace SignInNotice {

std::optional<QString> message();
void setMessage(const std::optional<QString> &message);
// The current text; the slot is empty afterwards.
std::optional<QString> consume();

} // namespace SignInNotice

} // namespace quillstead
