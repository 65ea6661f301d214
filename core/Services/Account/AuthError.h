#pragma once

#include "core/Services/Account/SSOAuthError.h"

#include <QByteArray>
#include <QString>

#include <exception>
#include <optional>

namespace quillstead {

// What the sign-in service throws. Its own failures are of the domain "Auth" with a negative code
// and, for most, a description the sign-in screen shows; organisation sign-in failures carry their
// SSOAuthError; transport and decoding failures pass on the underlying message.
class AuthError : public std::exception
{
public:
    enum class Kind { auth, organisation, transport, decoding, configuration };

    static inline const QString domain = QStringLiteral("Auth");

    static AuthError auth(int code, std::optional<QString> description = std::nullopt);
    static AuthError organisation(SSOAuthError error);
    static AuthError transport(const QString &message);
    static AuthError decoding(const QString &message);
    // A setting that cannot work (a domain that forms no URL).
    static AuthError configuration(const QString &message);

    Kind kind() const { return m_kind; }
    // The "Auth" code; 0 for the other kinds.
    int code() const { return m_code; }
    std::optional<SSOAuthError> ssoError() const { return m_sso; }
    bool isAuth(int code) const { return m_kind == Kind::auth && m_code == code; }
    // The text shown to the user: the description, or the default text of an error without one.
    QString localizedDescription() const;
    const char *what() const noexcept override { return m_what.constData(); }

private:
    AuthError(Kind kind, int code, std::optional<QString> description, std::optional<SSOAuthError> sso);

    Kind m_kind;
    int m_code;
    std::optional<QString> m_description;
    std::optional<SSOAuthError> m_sso;
    QByteArray m_what;
};

// The codes and texts of the "Auth" domain.
namespace AuthErrorCode {
inline constexpr int noCallback = -1;
inline constexpr int invalidCallback = -2;
inline constexpr int tokenExchangeFailed = -3;
inline constexpr int nonceMismatch = -4;
inline constexpr int malformedToken = -5;
inline constexpr int undecodableToken = -6;
inline constexpr int refreshFailed = -7;
inline constexpr int keychainUnavailable = -8;
inline constexpr int webBaseUrlMissing = -10;
inline constexpr int launchUrlInvalid = -11;
inline constexpr int superseded = -12;
inline constexpr int timedOut = -13;
inline constexpr int signInRequired = -14;
inline constexpr int callbackAfterTimeout = -15;
inline constexpr int randomSourceFailed = -20; // also the scheme-ownership failure
} // namespace AuthErrorCode

} // namespace quillstead
