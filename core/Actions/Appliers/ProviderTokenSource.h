#pragma once

#include "core/Actions/Appliers/TokenMintExchange.h"
#include "core/Actions/Policy/PolicyScope.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

namespace quillstead {

// Where an applier gets one provider's access tokens: the application's token service of that
// provider, or the appliers' own mint. Main thread.
class ProviderTokenSource
{
public:
    virtual ~ProviderTokenSource() = default;
    // Throws TokenMintError, or the transport's failure unchanged.
    virtual QCoro::Task<MintedCredential> credential(std::optional<QString> account, PolicyContext context) = 0;
    // After the provider refused the account's token.
    virtual void invalidate(const std::optional<QString> &account) = 0;
};

// The sources an applier uses; a missing one is the appliers' own mint.
struct ProviderTokenSources
{
    ProviderTokenSource *google = nullptr;
    ProviderTokenSource *microsoft = nullptr;
};

} // namespace quillstead
