/*
 * Fetches Slack access tokens from the backend and caches them per account for a limited time. A
 * request first looks in the cache, then posts to the token endpoint, turns backend failures into
 * Slack errors and stores the decoded token. Cache, account scope and cancellation live in one
 * shared state, so a fetch in progress can finish even when the service is gone.
 */
#include "core/Actions/Appliers/SlackTokenService.h"

#include "core/Actions/Policy/PolicyScope.h"
#include "core/Services/Async/Cancellation.h"
#include "core/Services/Async/Clock.h"
#include "core/Services/Config/AppConfig.h"
#include "core/Services/Http/BackendCall.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <chrono>
#include <utility>

namespace quillstead {

// The scope's callback captures this object's address, so a State must stay where it was created.
// `cache` is declared ahead of `scope` and is therefore destroyed after it.
struct SlackTokenService::State
{
    AccountKeyedCache<SlackToken> cache;
    AccountScopeGeneration scope{[this] { cache.clear(); }};
    CancellationSource lifetime;
};

namespace {

BackendRoute tokenRoute(CancellationToken lifetime)
{
    BackendRoute route;
    route.baseKey = AppConfig::IntegrationsApiBaseUrl;
    // Only a missing or empty base is "not configured"; the URL check refuses the rest.
    route.baseEmptyOnly = true;
    route.token = BackendToken::storedAccess;
    route.refresh = BackendRefresh::none;
    route.emptyTokenIsSignedOut = true;
    route.jsonContentTypeAlways = true;
    route.timeout = std::chrono::seconds(15);
    route.cancellation = std::move(lifetime);
    return route;
}

} // namespace

SlackTokenService::SlackTokenService()
    : m_state(std::make_shared<State>())
{
}

SlackTokenService::~SlackTokenService()
{
    // Running fetches hold their own reference to the state, so they are told to stop here;
    // releasing m_state would not end them.
    m_state->lifetime.cancel();
}

QByteArray SlackTokenService::requestBody(const std::optional<QString> &account)
{
    // An empty account is treated like an absent one, and both ask without naming an account.
    if (!account || account->isEmpty())
        return QByteArrayLiteral("{}");
    return QJsonDocument(QJsonObject{{QStringLiteral("account"), *account}}).toJson(QJsonDocument::Compact);
}

std::optional<SlackToken> SlackTokenService::decode(const QByteArray &body, const QDateTime &now)
{
    const QJsonDocument document = QJsonDocument::fromJson(body);
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject root = document.object();
    const QJsonValue access = root.value(QLatin1String("access_token"));
    const QJsonValue team = root.value(QLatin1String("team_id"));
    const QJsonValue user = root.value(QLatin1String("user_id"));
    if (!access.isString() || !team.isString() || !user.isString())
        return std::nullopt;
    return SlackToken{access.toString(), team.toString(), user.toString(), now};
}

QCoro::Task<SlackToken> SlackTokenService::fetchToken(std::optional<QString> account)
{
    // Keeps the state alive across the co_await; the code after it uses this copy and not m_state.
    const std::shared_ptr<State> state = m_state;
    // Read before the request, to detect an account change while the answer is on its way.
    const quint64 generation = state->scope.current();
    if (std::optional<SlackToken> hit = state->cache.value(account, Clock::shared().now()))
        co_return std::move(*hit);

    BackendRequest request{
        .method = "POST", .path = BackendPath("/integrations/slack/token"), .jsonBody = requestBody(account)};
    HttpResponse response;
    try {
        HttpResponse answered = co_await BackendCall::send(tokenRoute(state->lifetime.token()), std::move(request));
        response = std::move(answered);
    } catch (const BackendError &error) {
        // Only failures with a Slack wording of their own are translated; the rest are rethrown
        // unchanged.
        switch (error.failureKind()) {
        case FailureKind::notConfigured:
        case FailureKind::invalidPath:
            throw SlackError::noAssistant();
        case FailureKind::notSignedIn:
            throw SlackError::notSignedIn();
        default:
            throw;
        }
    }
    // Stands ahead of the status check so that the observer sees error answers too.
    PolicyResponseObserver::observe(response.status, response.body);
    if (!response.isSuccess())
        throw SlackError::tokenFetchFailed(response.status);
    // Read again after the wait, so the cache lifetime counts from the answer's arrival.
    const QDateTime now = Clock::shared().now();
    std::optional<SlackToken> token = decode(response.body, now);
    if (!token)
        throw SlackError::decode();
    // If the scope changed meanwhile, the caller still gets its token, but it is not cached for
    // the new scope.
    if (state->scope.isCurrent(generation))
        state->cache.store(*token, account, now.addSecs(cacheTTLSeconds));
    co_return std::move(*token);
}

// Looks only in the cache, under the entry for no named account, and never starts a fetch.
std::optional<SlackToken> SlackTokenService::cachedPrimary() const
{
    return m_state->cache.value(std::nullopt, Clock::shared().now());
}

void SlackTokenService::clear()
{
    m_state->cache.clear();
}

const AccountKeyedCache<SlackToken> &SlackTokenService::cache() const
{
    return m_state->cache;
}

} // namespace quillstead
