#pragma once

#include "app/Actions/ProviderTokenService.h"

namespace quillstead {

// The one source of Google access tokens (Gmail, Calendar, Drive, the directory), minted by the
// integrations API per connected account. See ProviderTokenService for the cache and sharing rules.
class GoogleTokenService final : public ProviderTokenService
{
public:
    using TokenError = TokenMintError;

    GoogleTokenService()
        : ProviderTokenService(TokenProvider::google)
    {
    }

    // The application's service unless a test installed another through SharedInstance.
    static GoogleTokenService &shared();

    // Throws TokenError (its description() is the user text), or the transport's failure unchanged.
    QCoro::Task<QString> accessToken(std::optional<QString> account, PolicyContext context = {});
};

} // namespace quillstead
