#pragma once

// What the mail, message and connect cards read from outside the chat, one narrow seam each: a Google
// account's mail signature, whether the mail footer is on, the connected Google accounts offered
// as senders, the Slack directory for mention highlights, a provider's connected accounts and
// catalogue entry, and the model a context-gather card follows its run with. The binder gives the live ones; a
// card without them (gallery, tests) gets NullCardServices. Main thread; the fetches may take long.

#include "app/Main/Thread/Cards/ContextGatherCardModel.h"
#include "app/Main/Thread/Cards/HandoffLink.h"
#include "core/Actions/Integrations/IntegrationsCatalog.h"
#include "core/Actions/Integrations/IntegrationsStatusParsing.h"
#include "core/Actions/Mail/MailThreadClient.h"
#include "core/Services/Contacts/ContactMemory.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <memory>
#include <optional>
#include <stdexcept>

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
    // The labels of a provider's connected accounts, in the service's order (an account without a
    // label gives none). Throws on any failure.
    virtual QCoro::Task<QList<std::optional<QString>>> connectedAccountLabels(QString providerId) = 0;
    // The provider's catalogue entry; none when the catalogue has no such provider.
    virtual std::optional<IntegrationsCatalog::Entry> catalogEntry(const QString &providerId) const = 0;
    // A new model for one context-gather card.
    virtual std::unique_ptr<ContextGatherCardModel> makeContextGatherModel() = 0;
    // The remote browser session and vault of one hand-off card.
    virtual std::shared_ptr<HandoffLink> makeHandoffLink() = 0;
};

// No signature, the footer on, no accounts, an empty directory; a provider's accounts cannot be read
// (the connect card offers Connect), no catalogue entry (built-in names), a gather model that
// reports its run as failed to load, and a hand-off session that never answers.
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
    QCoro::Task<QList<std::optional<QString>>> connectedAccountLabels(QString) override
    {
        throw std::runtime_error("no integrations service");
        co_return {};
    }
    std::optional<IntegrationsCatalog::Entry> catalogEntry(const QString &) const override { return std::nullopt; }
    std::unique_ptr<ContextGatherCardModel> makeContextGatherModel() override
    {
        return std::make_unique<NullContextGatherCardModel>();
    }
    std::shared_ptr<HandoffLink> makeHandoffLink() override { return std::make_shared<NullHandoffLink>(); }

    static std::shared_ptr<CardServices> shared()
    {
        static const std::shared_ptr<CardServices> services = std::make_shared<NullCardServices>();
        return services;
    }
};

} // namespace quillstead
