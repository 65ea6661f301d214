/*
 * Hands out backend credentials per provider account and reuses each until it expires. credential
 * looks in m_cache, calls fetch on a miss and stores the outcome. m_cacheAccountScope records
 * which account scope the entries belong to, and followAccountScope empties the cache when that
 * changes. A failed mint throws through credential, so no entry is stored for it.
 */
#include "core/Actions/Appliers/BackendTokenMint.h"

#include "core/Actions/Appliers/AppliersBase.h"
#include "core/Services/Account/AccountScope.h"
#include "core/Services/Async/Clock.h"

namespace quillstead {

BackendTokenMint::BackendTokenMint(Provider provider, QString baseURL)
    : m_provider(provider)
    , m_baseURL(std::move(baseURL))
    , m_cacheAccountScope(AccountScope::currentId())
{
    // m_scopeWatch is the connection's context object, so its destruction disconnects the lambda
    // that holds this.
    QObject::connect(&AccountScope::notifier(), &AccountScopeNotifier::changed, &m_scopeWatch,
                     [this] { followAccountScope(); });
}

BackendTokenMint::~BackendTokenMint() = default;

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
    // No account clears everything, while an empty string removes just the entry that credential
    // keeps for an absent account.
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
    // If the scope is A here and B after the await, this caller still receives the credential, but
    // it is not cached.
    const std::optional<QString> scope = m_cacheAccountScope;
    Credential minted = co_await fetch(std::move(account), std::move(context));
    // A token minted for the account that was bound when the call began never serves the next one.
    followAccountScope();
    if (m_cacheAccountScope == scope)
        m_cache.insert(key, minted);
    co_return minted;
}

QCoro::Task<BackendTokenMint::Credential> BackendTokenMint::fetch(std::optional<QString> account, PolicyContext context)
{
    // Locals only after the await: the mint may be gone by then, and its lifetime cancels the call.
    const Provider provider = m_provider;
    if (m_baseURL.isEmpty())
        throw TokenError(TokenError::Kind::noAssistant, provider);
    Credential minted = co_await TokenMintExchange::mint(provider, appliersRoute(m_baseURL, m_lifetime.token()),
                                                         std::move(account), std::move(context));
    co_return minted;
}

} // namespace quillstead
