/*
 * Callers take the shared instance and await a token: the base class supplies the whole
 * credential, and only its access token is passed on.
 */
#include "app/Actions/GoogleTokenService.h"

#include "core/Services/Config/SharedInstance.h"

namespace quillstead {

GoogleTokenService &GoogleTokenService::shared()
{
    return SharedInstance<GoogleTokenService>::get();
}

QCoro::Task<QString> GoogleTokenService::accessToken(std::optional<QString> account, PolicyContext context)
{
    const MintedCredential minted = co_await credential(std::move(account), std::move(context));
    co_return minted.accessToken;
}

} // namespace quillstead
