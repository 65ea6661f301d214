/*
 * Trades a signed-in session for a Google or Microsoft access token with one POST to the backend,
 * and words the failures for the user. In mint, control runs from requestBody and path through
 * BackendCall to the policy observer, then the status checks, then decode, which sets the expiry
 * through reuseSeconds. Failures the mint can name become TokenMintError, whose text is fixed when
 * it is built; others pass through untouched. The last three functions work on a caught
 * exception_ptr and decide which text a card shows. Nothing is cached here.
 */
#include "core/Actions/Appliers/TokenMintExchange.h"

#include "core/Actions/Appliers/AppliersBase.h"
#include "core/Services/Async/Clock.h"
#include "core/Services/Coding/JsonObjectDecoding.h"
#include "core/Services/Http/FailureSentence.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace quillstead {

namespace {

using Kind = TokenMintError::Kind;

// A missing connection and a rate limit are answers with a status the mint does not accept.
constexpr FailureKindPair<Kind> kinds[] = {
    {FailureKind::http, Kind::notConnected},
    {FailureKind::http, Kind::rateLimited},
    {FailureKind::http, Kind::http},
    {FailureKind::decode, Kind::decode},
    {FailureKind::notConfigured, Kind::noAssistant},
    {FailureKind::notSignedIn, Kind::notSignedIn},
};

// Only the http text uses status, for example "Google token endpoint returned HTTP 500."; the
// other kinds ignore it.
QString describeToken(Kind kind, const QString &name, int status)
{
    switch (kind) {
    case Kind::notConnected:
        return name + QStringLiteral(" isn't connected. Visit your dashboard \u2192 Integrations to connect.");
    case Kind::rateLimited:
        return QStringLiteral("Too many ") + name
            + QStringLiteral(" calls in a short window \u2014 try again in a moment.");
    case Kind::http:
        return name + QStringLiteral(" token endpoint returned HTTP ") + QString::number(status) + QLatin1Char('.');
    case Kind::decode:
        return QStringLiteral("Could not parse the ") + name + QStringLiteral(" token response.");
    case Kind::noAssistant:
        return IntegrationsCopy::notDeployed;
    case Kind::notSignedIn:
        return IntegrationsCopy::signInFirst;
    }
    // The switch has no default, so a kind added without a case ends here with an empty text.
    return {};
}

} // namespace

TokenMintError::TokenMintError(Kind kind, TokenProvider provider, int status)
    : TokenMintError(kind, describeToken(kind, TokenMintExchange::displayName(provider), status), status)
{
}

// The base class is initialised before the members, so description is copied to UTF-8 first and
// moved into m_description afterwards.
TokenMintError::TokenMintError(Kind kind, QString description, int status)
    : ClientFailure(familyKindOf(kinds, kind), description.toUtf8(), status, QNetworkReply::NoError)
    , m_kind(kind)
    , m_description(std::move(description))
{
}

namespace TokenMintExchange {

// Whatever is not google counts as microsoft, here and in displayName. A third provider would
// silently get Microsoft's path and texts until both are changed.
QString rawValue(TokenProvider provider)
{
    return provider == TokenProvider::google ? QStringLiteral("google") : QStringLiteral("microsoft");
}

QString displayName(TokenProvider provider)
{
    return provider == TokenProvider::google ? QStringLiteral("Google") : QStringLiteral("Microsoft");
}

QString path(TokenProvider provider)
{
    return QStringLiteral("/integrations/") + rawValue(provider) + QStringLiteral("/token");
}

QByteArray requestBody(const std::optional<QString> &account)
{
    if (!account || account->isEmpty())
        return QByteArrayLiteral("{}");
    return QJsonDocument(QJsonObject{{QStringLiteral("account"), *account}}).toJson(QJsonDocument::Compact);
}

qint64 reuseSeconds(qint64 expiresIn)
{
    // Compared before subtracting: the stated lifetime is outside input and may be near the type's bounds.
    if (expiresIn <= 60)
        return 3000;
    // 1800 gives 1740, 3600 is cut from 3540 to 3000, and 61 gives 1. A stated 60 takes the branch
    // above and gives 3000, so the result is always between 1 and 3000.
    return qMin<qint64>(expiresIn - 60, 3000);
}

std::optional<MintedCredential> decode(TokenProvider provider, const QByteArray &body, const QDateTime &now)
{
    // The lifetime has no field in MintedCredential, so the reader passes it out through this
    // captured variable, and it is used only once decoding has succeeded.
    qint64 expiresIn = 0;
    const bool readsAccount = provider == TokenProvider::microsoft;
    std::optional<MintedCredential> minted = JsonObjectDecoding::decode<MintedCredential>(
        body, nullptr, [&expiresIn, readsAccount](const JsonReader &in, MintedCredential &out) {
            out.accessToken = in.required<QString>(u"access_token");
            expiresIn = in.required<qint64>(u"expires_in");
            // Set before the early return, so a Google credential also carries "work_school" while
            // its email and tenant stay empty.
            out.accountType = QStringLiteral("work_school");
            if (!readsAccount)
                return;
            // Missing or null keep their defaults; another type fails the answer.
            out.email = in.optional<QString>(u"email").value_or(QString());
            out.tenantId = in.optional<QString>(u"tenant_id").value_or(QString());
            out.accountType = in.optional<QString>(u"account_type").value_or(QStringLiteral("work_school"));
        });
    if (!minted)
        return std::nullopt;
    // With now at 12:00:00 and expires_in 3600 the credential stops being reused at 12:50:00.
    minted->expiresAt = now.addSecs(reuseSeconds(expiresIn));
    return minted;
}

QCoro::Task<MintedCredential> mint(TokenProvider provider, BackendRoute route, std::optional<QString> account,
                                   PolicyContext context)
{
    BackendRequest request{.method = "POST", .path = BackendPath(path(provider)), .jsonBody = requestBody(account)};
    HttpResponse response;
    try {
        HttpResponse answered = co_await BackendCall::send(std::move(route), std::move(request));
        response = std::move(answered);
    } catch (const BackendError &error) {
        // Only failures that TokenMintError has a kind for are translated. The rest are rethrown
        // as they are, so gotNoAnswer and FailureSentence can still work on the original error.
        switch (error.failureKind()) {
        case FailureKind::notConfigured:
        case FailureKind::invalidPath:
            throw TokenMintError(Kind::noAssistant, provider);
        case FailureKind::notSignedIn:
            throw TokenMintError(Kind::notSignedIn, provider);
        default:
            throw;
        }
    }
    // Must stay ahead of the status checks, since those throw: refused answers have to reach the
    // observer as well. A call that ended in an exception has no answer and never gets this far.
    PolicyResponseObserver::observe(response.status, response.body, context);
    if (!response.isSuccess()) {
        // 429 and 404 have texts of their own and must be picked out before the general case.
        // Their errors carry the default status 0; only the http kind passes the number on.
        if (response.status == 429)
            throw TokenMintError(Kind::rateLimited, provider);
        if (response.status == 404)
            throw TokenMintError(Kind::notConnected, provider);
        throw TokenMintError(Kind::http, provider, response.status);
    }
    // The clock is read after the answer has arrived, so the reuse time counts from receipt and
    // not from sending.
    std::optional<MintedCredential> minted = decode(provider, response.body, Clock::shared().now());
    if (!minted)
        throw TokenMintError(Kind::decode, provider);
    co_return std::move(*minted);
}

QString failureText(const std::exception_ptr &error)
{
    // Comes first because a call without an answer has its own text, which the handlers below
    // would not give it.
    if (gotNoAnswer(error))
        return IntegrationsCopy::unreachable;
    try {
        std::rethrow_exception(error);
    } catch (const TokenMintError &mint) {
        // TokenMintError derives from ClientFailure, so its handler has to precede the general one
        // or its description would be lost.
        return mint.description();
    } catch (const ClientFailure &call) {
        return FailureSentence::of(call);
    } catch (const std::exception &other) {
        return QString::fromUtf8(other.what());
    } catch (...) {
    }
    return QStringLiteral("unknown error");
}

bool meansNotConnected(const std::exception_ptr &error)
{
    // No exception at all counts as not connected. credentialFailureText relies on this: a null
    // pointer gets the provider's text and never reaches failureText, which would rethrow it.
    if (!error)
        return true;
    if (gotNoAnswer(error))
        return false;
    try {
        std::rethrow_exception(error);
    } catch (const TokenMintError &mint) {
        return mint.kind() == Kind::notConnected;
    } catch (...) {
    }
    // Any other exception counts as not connected, including a ClientFailure that did get an
    // answer. A rate-limited mint, by contrast, returns false above and shows its own text.
    return true;
}

QString credentialFailureText(const std::exception_ptr &error, const QString &notConnected)
{
    return meansNotConnected(error) ? notConnected : failureText(error);
}

} // namespace TokenMintExchange

} // namespace quillstead
