#pragma once

// The cards' outside reads over the application's services: Google tokens and the Gmail send-as
// settings for signatures, the footer switch in the user defaults, the integrations client's cached
// Google status, the contact memory's Slack directory (read on a pool thread), the live mail
// thread fetcher, and the integrations client's and catalogue's view of a provider.

#include "app/Main/Thread/Cards/CardServices.h"

namespace quillstead {

class LiveCardServices final : public CardServices
{
public:
    QCoro::Task<std::optional<QString>> signatureHtml(std::optional<QString> account) override;
    bool footerActive() const override;
    std::optional<QList<IntegrationsStatusParsing::AccountStatus>> googleAccounts() const override;
    QCoro::Task<void> loadGoogleAccounts() override;
    QCoro::Task<QList<SlackDirectoryEntry>> slackDirectory() override;
    MailThreadFetcher mailThreads() const override;
    QCoro::Task<QList<std::optional<QString>>> connectedAccountLabels(QString providerId) override;
    std::optional<IntegrationsCatalog::Entry> catalogEntry(const QString &providerId) const override;
    // The null model until the getting-to-know-you model is wired here.
    std::unique_ptr<ContextGatherCardModel> makeContextGatherModel() override;
    std::shared_ptr<HandoffLink> makeHandoffLink() override;
};

} // namespace quillstead
