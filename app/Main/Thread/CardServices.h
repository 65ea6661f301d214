#pragma once

// What the mail and message cards read from outside the chat, one narrow seam each: a Google
// account's mail signature, whether the mail footer is on, the connected Google accounts offered
// as senders, and the Slack directory for mention highlights. The binder gives the live ones; a
// card without them (gallery, tests) gets NullCardServices. Main thread; the fetches may take long.

#include "core/Actions/Integrations/IntegrationsStatusParsing.h"
#include "core/Actions/Mail/MailThreadClient.h"
#include "core/Services/Contacts/ContactMemory.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace quillstead {

class CardServices
{
public:
    virtual ~CardServices() = default;

    // The signature HTML of an account (key or address; none: the default Google account); none for
    // no signature, no token or any failure. Never throws.
    virtual QCoro::Task<std::optional<QString>> signatureHtml(std::optional<QString> account) = 0;
    virtual bool footerActive() const = 0;
    // The cached Google accounts, in their order; none when no Google status was ever loaded.
    virtual std::optional<QList<IntegrationsStatusParsing::AccountStatus>> googleAccounts() const = 0;
    // Loads the Google status once; its failure is swallowed.
    virtual QCoro::Task<void> loadGoogleAccounts() = 0;
    // The Slack directory of every workspace, read off the GUI thread.
    virtual QCoro::Task<QList<SlackDirectoryEntry>> slackDirectory() = 0;
    // How a replied-to mail thread is fetched; empty: the card shows the reply preview instead.
    virtual MailThreadFetcher mailThreads() const = 0;
};

// No signature, the footer on, no accounts, an empty directory.
class NullCardServices final : public CardServices
{
public:
    QCoro::Task<std::optional<QString>> signatureHtml(std::optional<QString>) override { co_return std::nullopt; }
    bool footerActive() const override { return true; }
    std::optional<QList<IntegrationsStatusParsing::AccountStatus>> googleAccounts() const override
    {
        return std::nullopt;
    }
    QCoro::Task<void> loadGoogleAccounts() override { co_return; }
    QCoro::Task<QList<SlackDirectoryEntry>> slackDirectory() override { co_return QList<SlackDirectoryEntry>{}; }
    MailThreadFetcher mailThreads() const override { return {}; }

    static std::shared_ptr<CardServices> shared()
    {
        static const std::shared_ptr<CardServices> services = std::make_shared<NullCardServices>();
        return services;
    }
};

} // namespace quillstead
