#pragma once

#include "app/Actions/ProviderTokenService.h"

namespace quillstead {

// The one source of Microsoft Graph credentials (calendar, Outlook, Teams, the directory), minted
// by the integrations API per connected account. See ProviderTokenService for the cache and
// sharing rules.
class MicrosoftTokenService final : public ProviderTokenService
{
public:
    using TokenError = TokenMintError;
    // accessToken, email, tenantId, accountType ("work_school" when the mint gave none), expiresAt.
    using Credential = MintedCredential;

    MicrosoftTokenService()
        : ProviderTokenService(TokenProvider::microsoft)
    {
    }

    // The application's service unless a test installed another through SharedInstance.
    static MicrosoftTokenService &shared();
};

} // namespace quillstead
