#pragma once

// The `gmail` tag: a proposed e-mail with its recipients resolved through the contacts, and, once
// the user approves the card, its send from the mailbox that should send it, straight through the
// Gmail API or, when the organisation routes sends, through the backend. Main thread; a fresh
// plugin per call, holding no state between calls.

#include "app/Actions/PluginServices.h"
#include "app/Chat/FromAccountParsing.h"
#include "core/Actions/Appliers/ProposalAppliers.h"
#include "core/Actions/Appliers/ProviderTokenSource.h"
#include "core/Actions/Integrations/IntegrationsStatusParsing.h"
#include "core/Actions/Mail/GmailApi.h"
#include "core/Actions/Plugins/ActionPlugin.h"
#include "core/Chat/Payloads/EmailProposalPayload.h"
#include "core/Services/Contacts/ContactResolving.h"

#include <QList>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

namespace quillstead {

class GmailPlugin final : public ProposalPlugin<EmailProposalPayload>
{
public:
    // What the plugin reads of the application besides tokens and contacts.
    struct Environment
    {
        ProviderHosts hosts;
        QString contactsBase; // the booking view's host: CONTACTS_API_BASE_URL
        QString webBase;      // the booking page's web base
        // The connected Google accounts of the integrations' cached status; empty before it is fetched.
        std::function<QList<IntegrationsStatusParsing::AccountStatus>()> googleAccounts;
        std::function<QString()> heldKeyLabel;
        std::function<bool()> sendViaBackend;
        std::chrono::milliseconds bookingTimeout{6000};

        // The configured hosts and bases, the organisation policy store and the published hot-key label.
        static Environment fromApplication();
    };

    // The services' resolver, and Google tokens from the application's Google token service.
    explicit GmailPlugin(const PluginServices &services);
    GmailPlugin(ProviderTokenSource &tokens, ContactResolving &resolver,
                Environment environment = Environment::fromApplication());

    QString systemPromptFragment() const override;
    // Always refuses: a mail goes out only through an approved card.
    QCoro::Task<ActionExecution> execute(TagFields fields, PolicyContext context) override;
    QCoro::Task<PlanParseResult<EmailProposalPayload>> propose(TagFields fields) override;
    // Never throws; the payload it returns carries the outcome.
    QCoro::Task<ProposalApplication> apply(EmailProposalPayload payload, PolicyContext context) override;

    // The run of one approval: the payload with its status and, on failure, the card's text.
    QCoro::Task<EmailProposalPayload> send(EmailProposalPayload payload, PolicyContext context = {});

    // The booking card of the payload's token and the view it came from; nothing without a token or view.
    QCoro::Task<std::pair<std::optional<QString>, std::optional<BookingView>>> renderBookingChipsHtml(
        EmailProposalPayload payload);

    static QString reauthMessage(const std::optional<QString> &accountEmail);

private:
    struct Recipient
    {
        std::optional<EmailProposalPayload::Recipient> recipient;
        QString errorLine;
    };
    QCoro::Task<Recipient> resolveOne(QString query, QString contextHint, std::optional<MessageCategory> category);
    QCoro::Task<std::optional<FromAccountParsing::OwnerCandidate>> resolveThreadOwner(
        QString threadId, std::optional<QString> statedKey, std::optional<QString> statedEmail, bool includeStated);
    QCoro::Task<EmailProposalPayload> sendDirect(EmailProposalPayload payload, bool isRetry);
    QCoro::Task<EmailProposalPayload> sendViaBackend(EmailProposalPayload payload, std::optional<QString> account,
                                                     PolicyContext context);

    ProviderTokenSource &m_tokens;
    ContactResolving &m_resolver;
    Environment m_environment;
    GmailApi m_api;
};

} // namespace quillstead
