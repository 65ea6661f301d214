/*
 * Funnels the named factories into one private constructor, which fixes kind, code and text
 * together. Only auth() takes a code from its caller; the rest store 0 and are told apart by kind.
 */
#include "core/Services/Account/AuthError.h"

namespace quillstead {

AuthError::AuthError(Kind kind, int code, std::optional<QString> description, std::optional<SSOAuthError> sso)
    : m_kind(kind)
    , m_code(code)
    , m_description(std::move(description))
    , m_sso(sso)
{
    // Rendered last, once the members it reads are set: what() hands out a bare pointer, so the
    // bytes must live as long as the error.
    m_what = localizedDescription().toUtf8();
}

AuthError AuthError::auth(int code, std::optional<QString> description)
{
    return AuthError(Kind::auth, code, std::move(description), std::nullopt);
}

AuthError AuthError::organisation(SSOAuthError error)
{
    return AuthError(Kind::organisation, 0, SSOAuth::errorDescription(error), error);
}

AuthError AuthError::transport(const QString &message)
{
    return AuthError(Kind::transport, 0, message, std::nullopt);
}

AuthError AuthError::decoding(const QString &message)
{
    return AuthError(Kind::decoding, 0, message, std::nullopt);
}

AuthError AuthError::configuration(const QString &message)
{
    return AuthError(Kind::configuration, 0, message, std::nullopt);
}

QString AuthError::localizedDescription() const
{
    if (m_description)
        return *m_description;
    // Code -5 without a description reads "The operation couldn't be completed. (Auth error -5.)".
    return QStringLiteral("The operation couldn't be completed. (%1 error %2.)").arg(domain).arg(m_code);
}

} // namespace quillstead
