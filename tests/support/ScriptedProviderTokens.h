#pragma once

#include "core/Actions/Appliers/ProviderTokenSource.h"

#include <QList>

namespace quillstead::test {

// One provider credential for every account, or a not-connected refusal; asks and invalidations
// recorded.
class ScriptedProviderTokens final : public ProviderTokenSource
{
public:
    bool refuse = false;
    MintedCredential minted = [] {
        MintedCredential credential;
        credential.accessToken = QStringLiteral("ms-token");
        return credential;
    }();
    QList<std::optional<QString>> asked;
    QList<std::optional<QString>> invalidated;

    QCoro::Task<MintedCredential> credential(std::optional<QString> account, PolicyContext) override
    {
        asked.append(account);
        if (refuse)
            throw TokenMintError(TokenMintError::Kind::notConnected, TokenProvider::microsoft);
        // A copy: GCC 12 moves from a member named in co_return.
        MintedCredential answer = minted;
        co_return answer;
    }
    void invalidate(const std::optional<QString> &account) override { invalidated.append(account); }
};

} // namespace quillstead::test
