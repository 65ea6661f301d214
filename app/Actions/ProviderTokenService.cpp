#include "app/Actions/ProviderTokenService.h"

#include "core/Actions/Appliers/AppliersBase.h"
#include "core/Services/Account/AccountScope.h"
#include "core/Services/Async/Async.h"
#include "core/Services/Async/Cancellation.h"
#include "core/Services/Async/Clock.h"
#include "core/Services/Async/Completion.h"

#include <QHash>
#include <QObject>

#include <exception>

namespace quillstead {

namespace {

// What every caller of one mint receives.
struct MintOutcome
{
    std::optional<MintedCredential> credential;
    std::exception_ptr error;
};

} // namespace

struct ProviderTokenService::State
{
    explicit State(TokenProvider provider)
        : provider(provider)
        , scope(AccountScope::currentId())
    {
    }

    TokenProvider provider;
    AccountKeyedCache<MintedCredential> cache;
    QHash<QString, Completion<MintOutcome>> inflight;
    // The account the cache and the table belong to, and a count of its changes: a mint fills the
    // cache only while the count it began under is current.
    std::optional<QString> scope;
    quint64 generation = 0;
    CancellationSource lifetime;
    QObject scopeWatch; // context of the account-change connection

    // Also run at each call and at each mint's end, in case a change was announced elsewhere.
    void followAccountScope()
    {
        std::optional<QString> current = AccountScope::currentId();
        if (current == scope)
            return;
        scope = std::move(current);
        ++generation;
        cache.clear();
        inflight.clear();
    }
};

namespace {

using State = ProviderTokenService::State;

QCoro::Task<void> runMint(std::weak_ptr<State> weak, QString key, std::optional<QString> account, PolicyContext context,
                          quint64 generation, Completion<MintOutcome> done)
{
    MintOutcome outcome;
    TokenProvider provider = TokenProvider::google;
    try {
        std::optional<BackendRoute> route;
        if (const std::shared_ptr<State> state = weak.lock()) {
            provider = state->provider;
            route = integrationsAccessRoute(state->lifetime.token());
        }
        if (!route)
            throw TokenMintError(TokenMintError::Kind::notSignedIn, provider);
        MintedCredential minted
            = co_await TokenMintExchange::mint(provider, std::move(*route), account, std::move(context));
        outcome.credential = std::move(minted);
    } catch (...) {
        outcome.error = std::current_exception();
    }
    if (const std::shared_ptr<State> state = weak.lock()) {
        state->followAccountScope();
        if (state->generation == generation) {
            state->inflight.remove(key);
            if (outcome.credential)
                state->cache.store(*outcome.credential, account, outcome.credential->expiresAt);
        }
    }
    done.complete(std::move(outcome));
}

} // namespace

ProviderTokenService::ProviderTokenService(TokenProvider provider)
    : m_state(std::make_shared<State>(provider))
{
    State *state = m_state.get();
    QObject::connect(&AccountScope::notifier(), &AccountScopeNotifier::changed, &state->scopeWatch,
                     [state] { state->followAccountScope(); });
}

ProviderTokenService::~ProviderTokenService()
{
    m_state->lifetime.cancel();
}

TokenProvider ProviderTokenService::provider() const
{
    return m_state->provider;
}

QCoro::Task<MintedCredential> ProviderTokenService::credential(std::optional<QString> account, PolicyContext context)
{
    const std::shared_ptr<State> state = m_state;
    state->followAccountScope();
    if (std::optional<MintedCredential> hit = state->cache.value(account, Clock::shared().now()))
        co_return std::move(*hit);
    const QString key = AccountKeyedCache<MintedCredential>::key(account);
    Completion<MintOutcome> done;
    if (const auto running = state->inflight.constFind(key); running != state->inflight.constEnd()) {
        done = *running;
    } else {
        // In the table before the mint starts: a mint that fails at once removes itself again.
        state->inflight.insert(key, done);
        detach(runMint(state, key, std::move(account), std::move(context), state->generation, done),
               "ProviderTokenService.mint");
    }
    const MintOutcome outcome = co_await done.wait();
    if (outcome.error)
        std::rethrow_exception(outcome.error);
    co_return *outcome.credential;
}

void ProviderTokenService::invalidate(const std::optional<QString> &account)
{
    m_state->cache.invalidate(account);
}

const AccountKeyedCache<MintedCredential> &ProviderTokenService::cache() const
{
    return m_state->cache;
}

qsizetype ProviderTokenService::mintsUnderWay() const
{
    return m_state->inflight.size();
}

} // namespace quillstead
