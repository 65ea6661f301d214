/*
 * Builds the appliers that approved cards run through and gives access to the one set the process
 * shares.
 */
#include "app/Actions/ApplicationAppliers.h"

#include "app/Actions/GoogleTokenService.h"
#include "app/Actions/MicrosoftTokenService.h"
#include "core/Actions/Appliers/ProviderHosts.h"
#include "core/Services/Config/AppConfig.h"
#include "core/Services/Config/SharedInstance.h"

namespace quillstead::ApplicationAppliers {

std::unique_ptr<ProposalAppliers> fromConfig(const AppConfig &config, ProviderTokenSources sources)
{
    // An unset API base becomes an empty string, so construction goes ahead without it.
    auto appliers
        = std::make_unique<ProposalAppliers>(config.value(AppConfig::IntegrationsApiBaseUrl).value_or(QString()),
                                             config.value(AppConfig::ContactsApiBaseUrl).value_or(QString()),
                                             ProviderHosts::fromConfig(config), nullptr, sources);
    appliers->setIntegrationsBearer(ProposalAppliers::IntegrationsBearer::storedAccessToken);
    return appliers;
}

ProposalAppliers &shared()
{
    // Asked at each call, so an instance installed after the first use still takes over.
    if (ProposalAppliers *installed = SharedInstance<ProposalAppliers>::find())
        return *installed;
    // The static is a plain pointer to an object without an owner, so no destructor runs at exit
    // while other statics are being destroyed.
    static ProposalAppliers *appliers // lives as long as the process
        = fromConfig(AppConfig::shared(),
                     ProviderTokenSources{&GoogleTokenService::shared(), &MicrosoftTokenService::shared()})
              .release();
    return *appliers;
}

} // namespace quillstead::ApplicationAppliers
