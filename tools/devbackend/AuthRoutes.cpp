/*
 * Plays the identity pool: it signs the one user in without a prompt, issues codes and exchanges
 * them for tokens. A code starts at /oauth2/authorize or at /launch, reaches the application by
 * redirect, and is exchanged at /oauth2/token, where the code verifier must hash to the stored
 * challenge. The exchange also issues a refresh token, which later buys new identity tokens until
 * it is revoked. Routes and the functions that change the user or revoke tokens meet in one
 * AuthState per backend, guarded by its mutex.
 */
#include "tools/devbackend/AuthRoutes.h"

#include "tools/devbackend/DevBackend.h"
#include "tools/devbackend/Routes.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>
#include <QUrlQuery>

#include <sodium.h>

#include <map>
#include <memory>
#include <mutex>

namespace quillstead::devbackend {

namespace {

// Used for both expires_in and the exp claim, so the two agree: a token issued at 1000 expires at
// 4600.
constexpr qint64 tokenLifetimeSeconds = 3600;

// What an authorization code was issued for; it can be exchanged once.
struct IssuedCode
{
    // The token route takes an empty value as "any client".
    std::string clientId; // empty for codes of the web hand-off, which knows no client
    // The exchange must repeat this string exactly; no normalising takes place.
    std::string redirectUri;
    // The S256 challenge, in unpadded base64url as s256 produces it.
    std::string challenge;
    // Optional; copied into the identity token of the exchange so that the client can tie the
    // token to its request.
    std::string nonce;
};

struct AuthState
{
    std::mutex mutex;
    DevUser user;
    std::map<std::string, IssuedCode> codes;
    std::map<std::string, std::string> refreshTokens; // token -> client id
    // Drawn at random for each state, so a token signed for one backend does not verify with
    // another's key.
    unsigned char signingKey[crypto_auth_hmacsha256_KEYBYTES];

    AuthState() { crypto_auth_hmacsha256_keygen(signingKey); }
};

// Guards the map only. stateFor releases it before its caller locks the state's own mutex, so the
// two are not held together.
std::mutex g_statesMutex;
std::map<const DevBackend *, std::shared_ptr<AuthState>> g_states;

std::shared_ptr<AuthState> stateFor(const DevBackend &backend)
{
    std::lock_guard lock(g_statesMutex);
    // Created on first use, so setDevUser may run before the routes are registered and its user is
    // kept. The shared pointer lets route handlers hold the state themselves.
    auto &state = g_states[&backend];
    if (!state)
        state = std::make_shared<AuthState>();
    return state;
}

QByteArray base64Url(const QByteArray &bytes)
{
    // The URL alphabet has no '+', '/' or '=', so results can go into a query or a token segment
    // unescaped.
    return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

// The argument counts random bytes, not characters: 24 bytes give 32 characters and 32 bytes give
// 43.
std::string randomToken(int bytes)
{
    QByteArray buffer(bytes, Qt::Uninitialized);
    randombytes_buf(buffer.data(), static_cast<size_t>(buffer.size()));
    return base64Url(buffer).toStdString();
}

// Turns a code verifier into its challenge. The 32-byte digest becomes 43 characters, and a client
// that pads its challenge with '=' never matches.
std::string s256(const std::string &verifier)
{
    QByteArray digest(crypto_hash_sha256_BYTES, Qt::Uninitialized);
    crypto_hash_sha256(reinterpret_cast<unsigned char *>(digest.data()),
                       reinterpret_cast<const unsigned char *>(verifier.data()), verifier.size());
    return base64Url(digest).toStdString();
}

// An HS256-signed identity token with the claims the client reads.
QString identityToken(AuthState &state, const std::string &clientId, const std::string &nonce)
{
    // Called with the state's mutex held, as it reads the user. The claims come from the user at
    // signing time, so a refresh after setDevUser already names the new one.
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    QJsonObject claims{{QStringLiteral("iss"), QStringLiteral("quillstead-devbackend")},
                       {QStringLiteral("sub"), state.user.sub},
                       {QStringLiteral("aud"), QString::fromStdString(clientId)},
                       {QStringLiteral("email"), state.user.email},
                       {QStringLiteral("given_name"), state.user.givenName},
                       {QStringLiteral("name"), state.user.name},
                       {QStringLiteral("token_use"), QStringLiteral("id")},
                       {QStringLiteral("iat"), now},
                       {QStringLiteral("exp"), now + tokenLifetimeSeconds}};
    // Without a nonce the claim is absent, not empty; refreshed tokens take this path.
    if (!nonce.empty())
        claims.insert(QStringLiteral("nonce"), QString::fromStdString(nonce));
    // The signature covers the encoded header and claims joined by a dot, exactly as sent;
    // encoding the claims a second time for the output could break it.
    const QByteArray signingInput = base64Url(R"({"alg":"HS256","typ":"JWT"})") + '.'
        + base64Url(QJsonDocument(claims).toJson(QJsonDocument::Compact));
    QByteArray mac(crypto_auth_hmacsha256_BYTES, Qt::Uninitialized);
    crypto_auth_hmacsha256(reinterpret_cast<unsigned char *>(mac.data()),
                           reinterpret_cast<const unsigned char *>(signingInput.constData()),
                           static_cast<unsigned long long>(signingInput.size()), state.signingKey);
    return QString::fromLatin1(signingInput + '.' + base64Url(mac));
}

void replyOAuthError(httplib::Response &response, int status, const char *error)
{
    DevBackend::replyJson(response, status, {{QStringLiteral("error"), QString::fromLatin1(error)}});
}

// Sends the browser back to the application with the code and the state.
void redirectWithCode(httplib::Response &response, const std::string &redirectUri, const std::string &code,
                      const std::string &state)
{
    QUrl target(QString::fromStdString(redirectUri));
    QUrlQuery query(target);
    query.addQueryItem(QStringLiteral("code"), QString::fromStdString(code));
    query.addQueryItem(QStringLiteral("state"), QString::fromStdString(state));
    target.setQuery(query);
    response.set_redirect(target.toString(QUrl::FullyEncoded).toStdString(), 302);
}

} // namespace

void revokeRefreshTokens(DevBackend &backend)
{
    const auto state = stateFor(backend);
    std::lock_guard lock(state->mutex);
    // Codes not yet exchanged survive and can still yield a fresh refresh token; identity tokens
    // already handed out are unaffected.
    state->refreshTokens.clear();
}

void setDevUser(DevBackend &backend, const DevUser &user)
{
    const auto state = stateFor(backend);
    std::lock_guard lock(state->mutex);
    state->user = user;
}

void registerAuthRoutes(DevBackend &backend)
{
    // Must come before stateFor, which may generate the signing key with sodium. If sodium cannot
    // start, none of the routes below is registered.
    if (sodium_init() < 0)
        return;
    const std::shared_ptr<AuthState> state = stateFor(backend);

    // The identity pool's sign-in page, signed in at once as the stand-in's user.
    backend.server().Get("/oauth2/authorize", [state](const httplib::Request &request, httplib::Response &response) {
        const auto param = [&](const char *name) { return request.get_param_value(name); };
        // Only the code flow with an S256 challenge is accepted. A missing parameter reads as
        // empty and is refused the same way; the nonce alone may be absent.
        if (param("response_type") != "code" || param("code_challenge_method") != "S256" || param("client_id").empty()
            || param("redirect_uri").empty() || param("code_challenge").empty() || param("state").empty()) {
            replyOAuthError(response, 400, "invalid_request");
            return;
        }
        const std::string code = randomToken(24);
        {
            // The code is stored before the redirect is written, so it is already known when the
            // application comes to exchange it.
            std::lock_guard lock(state->mutex);
            state->codes[code] = {param("client_id"), param("redirect_uri"), param("code_challenge"), param("nonce")};
        }
        redirectWithCode(response, param("redirect_uri"), code, param("state"));
    });

    // The web application's hand-off page: signs the user in and returns to the application's scheme.
    backend.server().Get("/launch", [state](const httplib::Request &request, httplib::Response &response) {
        const std::string challenge = request.get_param_value("challenge");
        const std::string returnState = request.get_param_value("state");
        if (challenge.empty() || returnState.empty()) {
            replyOAuthError(response, 400, "invalid_request");
            return;
        }
        const std::string scheme = request.has_param("scheme") ? request.get_param_value("scheme") : "quillstead";
        const std::string redirectUri = scheme + "://auth";
        const std::string code = randomToken(24);
        {
            std::lock_guard lock(state->mutex);
            // The client id stays empty, so the client that exchanges the code supplies it and
            // becomes the token's audience.
            state->codes[code] = {std::string(), redirectUri, challenge, request.get_param_value("nonce")};
        }
        redirectWithCode(response, redirectUri, code, returnState);
    });

    backend.server().Post("/oauth2/token", [state](const httplib::Request &request, httplib::Response &response) {
        const auto param = [&](const char *name) { return request.get_param_value(name); };
        const std::string grant = param("grant_type");
        const std::string clientId = param("client_id");
        // Held to the end of the request, so of two simultaneous exchanges of one code only the
        // first finds it.
        std::lock_guard lock(state->mutex);
        QJsonObject reply{{QStringLiteral("token_type"), QStringLiteral("Bearer")},
                          {QStringLiteral("expires_in"), tokenLifetimeSeconds},
                          {QStringLiteral("access_token"), QString::fromStdString(randomToken(32))}};
        if (grant == "authorization_code") {
            const auto found = state->codes.find(param("code"));
            if (found == state->codes.end()) {
                replyOAuthError(response, 400, "invalid_grant");
                return;
            }
            // Copied because the erase below invalidates the iterator. Erasing before the checks
            // means that a wrong verifier or redirect also uses up the code.
            const IssuedCode issued = found->second;
            state->codes.erase(found); // one exchange per code
            const bool clientMatches = issued.clientId.empty() || issued.clientId == clientId;
            if (!clientMatches || issued.redirectUri != param("redirect_uri")
                || s256(param("code_verifier")) != issued.challenge) {
                replyOAuthError(response, 400, "invalid_grant");
                return;
            }
            const std::string refreshToken = randomToken(32);
            // Bound to the exchanging client; a refresh under another client id gets
            // invalid_grant.
            state->refreshTokens[refreshToken] = clientId;
            reply.insert(QStringLiteral("id_token"), identityToken(*state, clientId, issued.nonce));
            reply.insert(QStringLiteral("refresh_token"), QString::fromStdString(refreshToken));
        } else if (grant == "refresh_token") {
            const auto found = state->refreshTokens.find(param("refresh_token"));
            if (found == state->refreshTokens.end() || found->second != clientId) {
                replyOAuthError(response, 400, "invalid_grant");
                return;
            }
            // The refresh token is neither replaced nor returned again, so the client must keep
            // the one it has and may use it repeatedly.
            reply.insert(QStringLiteral("id_token"), identityToken(*state, clientId, std::string()));
        } else {
            replyOAuthError(response, 400, "unsupported_grant_type");
            return;
        }
        DevBackend::replyJson(response, 200, reply);
    });

    // Home realm discovery: addresses at "sso.example" sign in through the organisation's provider.
    backend.server().Get("/auth/realm", [](const httplib::Request &request, httplib::Response &response) {
        const QString email = QString::fromStdString(request.get_param_value("email"));
        if (email.endsWith(QLatin1String("@sso.example"))) {
            DevBackend::replyJson(
                response, 200,
                {{QStringLiteral("sso"), true}, {QStringLiteral("idp_name"), QStringLiteral("ExampleSSO")}});
        } else {
            DevBackend::replyJson(response, 200, {{QStringLiteral("sso"), false}});
        }
    });
}

} // namespace quillstead::devbackend
