/*
 * Connects the directory sync flow to the running application's services and starts it in the
 * background. `sources` fills the flow's table with small coroutines that adapt each service's
 * answer to the type the flow expects. Each kick builds its own flow from a fresh table and
 * detaches it, so the caller neither waits nor shares flow state with another kick. The shared
 * services and contact memory behind the table are common to all kicks.
 */
#include "app/Actions/DirectorySyncLive.h"

#include "app/Actions/GoogleTokenService.h"
#include "app/Actions/MicrosoftTokenService.h"
#include "core/Actions/Appliers/ProviderHosts.h"
#include "core/Actions/Appliers/SlackTokenService.h"
#include "core/Actions/Integrations/IntegrationsClient.h"
#include "core/Services/Async/Async.h"
#include "core/Services/Contacts/ContactsSyncUploader.h"
#include "core/Services/Diagnostics/Logger.h"

#include <memory>
#include <utility>

namespace quillstead {

namespace {

// Maps the flow's provider type to the integrations client's. The Microsoft case leaves the switch
// for the final return, so the function has a value on every path.
IntegrationsClient::Provider integrationsProvider(DirectorySyncProvider provider)
{
    switch (provider) {
    case DirectorySyncProvider::slack:
        return IntegrationsClient::Provider::slack;
    case DirectorySyncProvider::google:
        return IntegrationsClient::Provider::google;
    case DirectorySyncProvider::microsoft:
        break;
    }
    return IntegrationsClient::Provider::microsoft;
}

QCoro::Task<DirectoryStatus> liveStatus(DirectorySyncProvider provider)
{
    const IntegrationsClient::Status status
        = co_await IntegrationsClient::shared().status(integrationsProvider(provider));
    // The account list starts empty and is filled one to one, in the order the service reported. A
    // provider with no accounts therefore still gives a valid status.
    DirectoryStatus directory{status.connected, {}};
    for (const IntegrationsStatusParsing::AccountStatus &account : status.accounts)
        directory.accounts.append(DirectoryAccountStatus{account.accountKey, account.primary, account.status,
                                                         account.reauthRequired, account.legacyNamespace});
    co_return directory;
}

// A new service per account: its cache starts empty, so the token is minted afresh.
QCoro::Task<QString> liveSlackToken(std::optional<QString> selector)
{
    SlackTokenService service;
    const SlackToken token = co_await service.fetchToken(std::move(selector));
    co_return token.accessToken;
}

QCoro::Task<QString> liveGoogleToken(std::optional<QString> selector)
{
    const QString token = co_await GoogleTokenService::shared().accessToken(std::move(selector));
    co_return token;
}

QCoro::Task<MicrosoftDirectorySync::Credential> liveMicrosoftCredential(std::optional<QString> accountKey)
{
    const MintedCredential minted = co_await MicrosoftTokenService::shared().credential(std::move(accountKey));
    // The token and the account type come from one minted credential, so they always describe the
    // same account.
    co_return MicrosoftDirectorySync::Credential{minted.accessToken, minted.accountType};
}

QCoro::Task<void> liveUpload()
{
    // The shared uploader is looked up when the flow asks for an upload, not when the table of
    // sources is built.
    co_await ContactsSyncUploader::shared().sync();
}

// The flow lives as long as its kick.
QCoro::Task<void> kickProvider(std::shared_ptr<DirectorySyncFlow> flow, DirectorySyncProvider provider)
{
    // The pointer is a by-value parameter, so the coroutine's frame owns a share until the await
    // finishes. A reference would dangle, since the function that made the flow returns without
    // waiting.
    co_await flow->kick(provider);
}

QCoro::Task<void> kickAccount(std::shared_ptr<DirectorySyncFlow> flow, DirectorySyncProvider provider,
                              DirectoryAccountTarget target)
{
    co_await flow->kick(provider, std::move(target));
}

} // namespace

namespace DirectorySyncLive {

DirectorySyncFlow::Sources sources()
{
    // The hosts are read once per call, so the three base addresses below come from the same
    // reading of the configuration.
    const ProviderHosts hosts = ProviderHosts::configured();
    return DirectorySyncFlow::Sources{.memory = &ContactMemory::shared(),
                                      .status = &liveStatus,
                                      .slackToken = &liveSlackToken,
                                      .googleToken = &liveGoogleToken,
                                      .microsoftCredential = &liveMicrosoftCredential,
                                      .uploadRoster = &liveUpload,
                                      .slackBase = hosts.slack,
                                      .googlePeopleBase = hosts.googlePeople,
                                      .graphBase = hosts.graph};
}

std::optional<DirectorySyncProvider> providerNamed(const QString &name)
{
    // The spelling comes from `directoryProviderName`, so the names are not repeated here. The
    // match is exact and case-sensitive: "slack" is found, "Slack" is not.
    for (const DirectorySyncProvider provider :
         {DirectorySyncProvider::slack, DirectorySyncProvider::google, DirectorySyncProvider::microsoft}) {
        if (directoryProviderName(provider) == name)
            return provider;
    }
    return std::nullopt;
}

void kick(DirectorySyncProvider provider)
{
    // The flow is handed over as it is made; nothing here keeps it, and it goes away when its kick
    // has finished.
    detach(kickProvider(std::make_shared<DirectorySyncFlow>(sources()), provider), "DirectorySyncFlow.kick");
}

void kick(DirectorySyncProvider provider, DirectoryAccountTarget target)
{
    detach(kickAccount(std::make_shared<DirectorySyncFlow>(sources()), provider, std::move(target)),
           "DirectorySyncFlow.kickAccount");
}

void kickNamed(const QString &provider)
{
    // An unknown name is not an error for the caller: it leaves a warning in the log and no sync
    // starts.
    if (const std::optional<DirectorySyncProvider> known = providerNamed(provider))
        kick(*known);
    else
        qCWarning(Log::contacts, "directory sync: no directory for provider %s", qUtf8Printable(provider));
}

} // namespace DirectorySyncLive

} // namespace quillstead
