#include "app/Actions/ApplicationAppliers.h"

#include "app/Actions/GoogleTokenService.h"
#include "app/Actions/MicrosoftTokenService.h"
#include "core/Actions/Appliers/ProviderHosts.h"
#include "core/Services/Config/AppConfig.h"
#include "core/Services/Config/SharedInstance.h"

namespace quillstead::ApplicationAppliers {

ProposalAppliers &shared()
{
    if (ProposalAppliers *installed = SharedInstance<ProposalAppliers>::find())
        return *installed;
    static ProposalAppliers *appliers = [] { // lives as long as the process
        const AppConfig &config = AppConfig::shared();
        return new ProposalAppliers(
            config.value(AppConfig::IntegrationsApiBaseUrl).value_or(QString()),
            config.value(AppConfig::ContactsApiBaseUrl).value_or(QString()), ProviderHosts::fromConfig(config), nullptr,
            ProviderTokenSources{&GoogleTokenService::shared(), &MicrosoftTokenService::shared()});
    }();
    return *appliers;
}

} // namespace quillstead::ApplicationAppliers
