#pragma once

// The cards' outside reads over the application's services: Google tokens and the Gmail send-as
// settings for signatures, the footer switch in the user defaults, the integrations client's cached
// Google status, the contact memory's Slack directory (read on a pool thread) and the live mail
// thread fetcher.

#include "app/Main/Thread/CardServices.h"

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
};

} // namespace quillstead
