/*
 * Answers the cards' questions about accounts, signatures, contacts and mail by asking the
 * application's shared services. Slow reads are coroutines, while the plain methods return what is
 * at hand. The object keeps no state of its own here, so its methods can be called in any order.
 */
#include "app/Main/Thread/LiveCardServices.h"

#include "app/Actions/GoogleTokenService.h"
#include "app/Services/Account/EmailFooterPolicy.h"
#include "core/Actions/Appliers/ProviderHosts.h"
#include "core/Actions/Integrations/IntegrationsClient.h"
#include "core/Actions/Mail/GmailApi.h"
#include "core/Services/Async/Completion.h"
#include "core/Services/Diagnostics/Logger.h"

#include <QDateTime>
#include <QThreadPool>

namespace quillstead {

// Two steps: get a Google token for the account, then ask Gmail for the signature. Only the token
// step is inside the try, so an exception from the signature request passes to the caller.
QCoro::Task<std::optional<QString>> LiveCardServices::signatureHtml(std::optional<QString> account)
{
    QString token;
    try {
        token = co_await GoogleTokenService::shared().accessToken(std::move(account));
    } catch (...) {
        // No token: the card simply shows no signature.
        qCInfo(Log::app, "signatureHtml: no Google token");
        co_return std::nullopt;
    }
    GmailApi api(ProviderHosts::configured().googleApis);
    co_return co_await api.fetchSignature(std::move(token));
}

bool LiveCardServices::footerActive() const
{
    return EmailFooterPolicy::isActive();
}

// Reads the cached status and starts no request. An empty optional means that no Google status is
// cached, which differs from a cached status with an empty account list.
std::optional<QList<IntegrationsStatusParsing::AccountStatus>> LiveCardServices::googleAccounts() const
{
    const auto &cached = IntegrationsClient::shared().cachedStatus();
    const auto found = cached.find(IntegrationsClient::Provider::google);
    if (found == cached.end())
        return std::nullopt;
    return found->second.accounts;
}

QCoro::Task<void> LiveCardServices::loadGoogleAccounts()
{
    try {
        // The returned status is not used here. A standard exception is logged and swallowed, so
        // the caller sees a normal finish even when the request failed.
        co_await IntegrationsClient::shared().status(IntegrationsClient::Provider::google);
    } catch (const std::exception &error) {
        qCInfo(Log::app, "loadGoogleAccounts: %s", error.what());
    }
}

QCoro::Task<QList<SlackDirectoryEntry>> LiveCardServices::slackDirectory()
{
    // The directory is read on a pool thread so that the calling thread is not blocked. The job
    // completes its own copy of the completion while this coroutine waits, and the time is fixed
    // before the job is queued.
    Completion<QList<SlackDirectoryEntry>> done;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QThreadPool::globalInstance()->start(
        [done, now] { done.complete(ContactMemory::shared().slackDirectory(now, std::nullopt)); });
    QList<SlackDirectoryEntry> directory = co_await done.wait();
    co_return directory;
}

MailThreadFetcher LiveCardServices::mailThreads() const
{
    return MailThreadFetchers::live();
}

QCoro::Task<QList<std::optional<QString>>> LiveCardServices::connectedAccountLabels(QString providerId)
{
    const IntegrationsStatusParsing::ProviderStatus status
        = co_await IntegrationsClient::shared().statusAccounts(std::move(providerId));
    QList<std::optional<QString>> labels;
    // An account without a label keeps its place as an empty optional, so the list has one entry
    // per account.
    for (const IntegrationsStatusParsing::AccountStatus &account : status.accounts)
        labels.append(account.label);
    co_return labels;
}

std::optional<IntegrationsCatalog::Entry> LiveCardServices::catalogEntry(const QString &providerId) const
{
    // The first entry with an exactly equal id wins and is returned as a copy; an unknown id gives
    // an empty optional.
    for (const IntegrationsCatalog::Entry &entry : IntegrationsCatalogStore::shared().entries())
        if (entry.id == providerId)
            return entry;
    return std::nullopt;
}

std::unique_ptr<ContextGatherCardModel> LiveCardServices::makeContextGatherModel()
{
    return std::make_unique<NullContextGatherCardModel>();
}

} // namespace quillstead
