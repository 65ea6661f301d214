#pragma once

#include "core/Actions/Appliers/ProviderTokenSource.h"

#include <QList>

namespace quillstead::test {

// One provider credential for every account, or a refusal (not connected unless told otherwise); asks
// and invalidations recorded.
class ScriptedProviderTokens final : public ProviderTokenSource
{
public:
    bool refuse = false;
    TokenMintError::Kind refusal = TokenMintError::Kind::notConnected;
    int refusalStatus = 0;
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
            throw TokenMintError(refusal, TokenProvider::microsoft, refusalStatus);
        // A copy: GCC 12 moves from a member named in co_return.
        MintedCredential answer = minted;
        co_return answer;
    }
    void invalidate(const std::optional<QString> &account) override { invalidated.append(account); }
};

} // namespace quillstead::test
