#include "core/Actions/Appliers/BackendTokenMint.h"

#include "core/Services/Account/AccountScope.h"
#include "core/Actions/Appliers/AppliersBase.h"
#include "core/Services/Async/Clock.h"
#include "core/Services/Coding/JsonObjectDecoding.h"

#include <QJsonDocument>

namespace quillstead {

namespace {

using Kind = BackendTokenMint::TokenError::Kind;

QString describeToken(Kind kind, const QString &name, int status)
{
    switch (kind) {
    case Kind::notConnected:
        return name + QStringLiteral(" isn't connected. Visit your dashboard \u2192 Integrations to connect.");
    case Kind::rateLimited:
        return QStringLiteral("Too many ") + name + QStringLiteral(" calls in a short window \u2014 try again in a moment.");
    case Kind::http:
        return name + QStringLiteral(" token endpoint returned HTTP ") + QString::number(status) + QLatin1Char('.');
    case Kind::decode:
        return QStringLiteral("Could not parse the ") + name + QStringLiteral(" token response.");
    case Kind::noAssistant:
        return QStringLiteral("Ondi isn't deployed yet.");
    case Kind::notSignedIn:
        return QStringLiteral("Sign in to Ondi first.");
    }
    return {};
}

// Reused until 60 s before the stated lifetime, never longer than 3000 s.
qint64 reuseSeconds(qint64 expiresIn)
{
    const qint64 left = expiresIn - 60;
    return left > 0 ? qMin<qint64>(left, 3000) : 3000;
}

} // namespace

BackendTokenMint::TokenError::TokenError(Kind kind, Provider provider, int status)
    : m_kind(kind)
    , m_status(status)
    , m_description(describeToken(kind, displayName(provider), status))
    , m_what(m_description.toUtf8())
{
}

BackendTokenMint::BackendTokenMint(Provider provider, QString baseURL)
    : m_provider(provider)
    , m_baseURL(std::move(baseURL))
    , m_cacheAccountScope(AccountScope::currentId())
{
    QObject::connect(&AccountScope::notifier(), &AccountScopeNotifier::changed, &m_scopeWatch,
                     [this] { followAccountScope(); });
}

BackendTokenMint::~BackendTokenMint() = default;

QString BackendTokenMint::rawValue(Provider provider)
{
    return provider == Provider::google ? QStringLiteral("google") : QStringLiteral("microsoft");
}

QString BackendTokenMint::displayName(Provider provider)
{
    return provider == Provider::google ? QStringLiteral("Google") : QStringLiteral("Microsoft");
}

void BackendTokenMint::followAccountScope()
{
    const std::optional<QString> current = AccountScope::currentId();
    if (current == m_cacheAccountScope)
        return;
    m_cache.clear();
    m_cacheAccountScope = current;
}

void BackendTokenMint::discard(const std::optional<QString> &account)
{
    if (account)
        m_cache.remove(*account);
    else
        m_cache.clear();
}

QCoro::Task<BackendTokenMint::Credential> BackendTokenMint::credential(std::optional<QString> account,
                                                                       PolicyContext context)
{
    followAccountScope();
    const QString key = account.value_or(QString());
    const auto cached = m_cache.constFind(key);
    if (cached != m_cache.constEnd() && cached->expiresAt > Clock::shared().now())
        co_return *cached;
    const std::optional<QString> scope = m_cacheAccountScope;
    Credential minted = co_await fetch(std::move(account), std::move(context));
    // A token minted for the account that was bound when the call began never serves the next one.
    followAccountScope();
    if (m_cacheAccountScope == scope)
        m_cache.insert(key, minted);
    co_return minted;
}

QCoro::Task<BackendTokenMint::Credential> BackendTokenMint::fetch(std::optional<QString> account,
                                                                  PolicyContext context)
{
    // Locals only after the await: the mint may be gone by then, and its lifetime cancels the call.
    const Provider provider = m_provider;
    if (m_baseURL.isEmpty())
        throw TokenError(Kind::noAssistant, provider);
    BackendRoute route = appliersRoute(m_baseURL, m_lifetime.token());
    const QByteArray body = account && !account->isEmpty()
        ? QJsonDocument(QJsonObject{{QStringLiteral("account"), *account}}).toJson(QJsonDocument::Compact)
        : QByteArray("{}");
    BackendRequest request{.method = "POST",
                           .path = BackendPath(QStringLiteral("/integrations/") + rawValue(provider)
                                               + QStringLiteral("/token")),
                           .jsonBody = body};
    HttpResponse response;
    try {
        HttpResponse answered = co_await BackendCall::send(std::move(route), std::move(request));
        response = std::move(answered);
    } catch (const BackendError &error) {
        switch (error.failureKind()) {
        case FailureKind::notConfigured:
        case FailureKind::invalidPath:
            throw TokenError(Kind::noAssistant, provider);
        case FailureKind::notSignedIn:
            throw TokenError(Kind::notSignedIn, provider);
        default:
            throw;
        }
    }
    PolicyResponseObserver::observe(response.status, response.body, context);
    if (!response.isSuccess()) {
        if (response.status == 429)
            throw TokenError(Kind::rateLimited, provider);
        if (response.status == 404)
            throw TokenError(Kind::notConnected, provider);
        throw TokenError(Kind::http, provider, response.status);
    }
    // Missing or null optional members keep their defaults; a member of another type fails the answer.
    qint64 expiresIn = 0;
    std::optional<Credential> minted = JsonObjectDecoding::decode<Credential>(
        response.body, nullptr, [&expiresIn](const JsonReader &in, Credential &out) {
            out.accessToken = in.required<QString>(u"access_token");
            expiresIn = in.required<qint64>(u"expires_in");
            out.email = in.optional<QString>(u"email").value_or(QString());
            out.tenantId = in.optional<QString>(u"tenant_id").value_or(QString());
            out.accountType = in.optional<QString>(u"account_type").value_or(QStringLiteral("work_school"));
        });
    if (!minted)
        throw TokenError(Kind::decode, provider);
    minted->expiresAt = Clock::shared().now().addSecs(reuseSeconds(expiresIn));
    co_return std::move(*minted);
}

} // namespace quillstead
