#include "app/Main/Thread/Cards/LiveCardServices.h"

#include "app/Actions/GoogleTokenService.h"
#include "app/Main/GettingToKnowYou/ContextGatherViewModel.h"
#include "app/Main/GettingToKnowYou/GatherViews.h"
#include "app/Services/Account/EmailFooterPolicy.h"
#include "core/Actions/Appliers/ProviderHosts.h"
#include "core/Actions/Integrations/IntegrationsClient.h"
#include "core/Actions/Mail/GmailApi.h"
#include "core/Services/Async/Completion.h"
#include "core/Services/Diagnostics/Logger.h"
#include "core/Services/Memory/ContextGather.h"

#include <QDateTime>
#include <QHash>
#include <QThreadPool>

namespace quillstead {

namespace {

// The card's model is the getting-to-know-you screen's own view model, followed from the card.
class GatherCardModel final : public ContextGatherCardModel
{
public:
    GatherCardModel()
        : m_vm(new ContextGatherViewModel(this))
    {
        connect(m_vm, &ContextGatherViewModel::changed, this, &ContextGatherCardModel::changed);
    }

    const std::optional<GatherRun> &run() const override { return m_vm->run(); }
    bool failedToLoad() const override { return m_vm->failedToLoad(); }
    std::optional<QString> reviewError() const override { return m_vm->reviewError(); }
    QString headline() const override { return ContextGatherPresentation::cardHeadline(m_vm->run()); }
    QWidget *factGroups(const QList<GatherFact> &facts, QWidget *parent) override
    {
        auto *groups = new GatherFactGroups(facts, true, *m_vm, m_editors, parent);
        // An editor opening or closing redraws the card, as it redraws the screen.
        connect(groups, &GatherFactGroups::editorChanged, this, &ContextGatherCardModel::changed);
        return groups;
    }
    void attach(const QString &runId) override { m_vm->attach(runId); }
    void forgetAll() override { m_vm->review(GatherReview::forgetAll()); }
    void finishReview() override { m_vm->finishReview(); }
    void cancelPoll() override { m_vm->cancelPoll(); }

private:
    ContextGatherViewModel *m_vm;
    QHash<QString, GatherFactEditor> m_editors;
};

} // namespace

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
        co_await IntegrationsClient::shared().status(IntegrationsClient::Provider::google);
    } catch (const std::exception &error) {
        qCInfo(Log::app, "loadGoogleAccounts: %s", error.what());
    }
}

QCoro::Task<QList<SlackDirectoryEntry>> LiveCardServices::slackDirectory()
{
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
    for (const IntegrationsStatusParsing::AccountStatus &account : status.accounts)
        labels.append(account.label);
    co_return labels;
}

std::optional<IntegrationsCatalog::Entry> LiveCardServices::catalogEntry(const QString &providerId) const
{
    for (const IntegrationsCatalog::Entry &entry : IntegrationsCatalogStore::shared().entries())
        if (entry.id == providerId)
            return entry;
    return std::nullopt;
}

std::unique_ptr<ContextGatherCardModel> LiveCardServices::makeContextGatherModel()
{
    return std::make_unique<GatherCardModel>();
}

std::shared_ptr<HandoffLink> LiveCardServices::makeHandoffLink()
{
    return std::make_shared<LiveHandoffLink>();
}

} // namespace quillstead
