#pragma once

// One exchange with the integrations API's token mint: the request, the answer's status table, its
// decoding, the reuse lifetime and the user texts. The application's token services and the
// appliers' own mint both go through it; they differ only in the bearer their route sends.

#include "core/Actions/Policy/PolicyScope.h"
#include "core/Services/Http/BackendCall.h"
#include "core/Services/Http/ClientFailure.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QString>

#include <exception>
#include <optional>

namespace quillstead {

enum class TokenProvider { google, microsoft };

// A minted provider access token and what the mint said about its account.
struct MintedCredential
{
    QString accessToken;
    // Empty when the answer gave none.
    QString email;
    QString tenantId;
    // "work_school" when the answer gave none; any other text as given.
    QString accountType;
    // The first instant at which the token is no longer reused.
    QDateTime expiresAt;
    bool operator==(const MintedCredential &) const = default;
};

// what() is the description.
class TokenMintError : public ClientFailure
{
public:
    enum class Kind { notConnected, rateLimited, http, decode, noAssistant, notSignedIn };
    TokenMintError(Kind kind, TokenProvider provider, int status = 0);
    Kind kind() const { return m_kind; }
    // The user text, e.g. "Google isn't connected. Visit your dashboard → Integrations to connect."
    const QString &description() const { return m_description; }

private:
    TokenMintError(Kind kind, QString description, int status);

    Kind m_kind;
    QString m_description;
};

namespace TokenMintExchange {

// "google" or "microsoft".
QString rawValue(TokenProvider provider);
// "Google" or "Microsoft".
QString displayName(TokenProvider provider);
// "/integrations/<provider>/token".
QString path(TokenProvider provider);

// {"account": <account as given>} when the account is present and not empty (blanks count: the
// backend decides what they mean), else "{}".
QByteArray requestBody(const std::optional<QString> &account);

// How long a token stating `expiresIn` seconds is reused: 60 s short of it, at most 3000 s; a
// statement of 60 s or less (zero and negative included) gives 3000 s.
qint64 reuseSeconds(qint64 expiresIn);

// A 2xx answer read as a credential expiring `reuseSeconds` after `now`; nothing when it is not an
// object with a text "access_token" and an integral "expires_in". Microsoft's optional "email",
// "tenant_id" and "account_type" must be text when present and not null; Google's are not read.
std::optional<MintedCredential> decode(TokenProvider provider, const QByteArray &body, const QDateTime &now);

// What the user reads of a failed credential request: a mint error's description, a backend call's
// failure as why and what to do, else the exception's own text ("unknown error" for one that is no
// std::exception).
QString failureText(const std::exception_ptr &error);
// Whether a failed credential request means the provider is not connected: the mint said so, or the
// failure is none the mint can name. A failure that got no answer or a mint that failed otherwise
// is not one.
bool meansNotConnected(const std::exception_ptr &error);
// What a card says when its credential could not be had: `notConnected` (the provider's own text:
// not connected, sign-in expired) when the failure means that, else what failed.
QString credentialFailureText(const std::exception_ptr &error, const QString &notConnected);

// One POST to the provider's mint along `route` (which names the base URL and the bearer). Every
// answer goes to the policy observer with `context` first. Throws TokenMintError, or the transport's
// failure (a ClientFailure) unchanged.
QCoro::Task<MintedCredential> mint(TokenProvider provider, BackendRoute route, std::optional<QString> account,
                                   PolicyContext context);

} // namespace TokenMintExchange

} // namespace quillstead
