#pragma once

// The `outlook` tag: a mail from the user's Microsoft 365 mailbox, sent at once, straight through
// Microsoft Graph or, when the organisation routes sends, through the backend. A reply's own
// `outlook` blocks never get here (the interceptor refuses direct sends): `execute` serves approved
// drafts and catch-up replies through PluginDispatch, and `sendCatchupReply` answers an Outlook
// message in its conversation. Main thread; a fresh plugin per call, holding no state.

#include "app/Actions/PluginServices.h"
#include "core/Actions/Appliers/ProviderTokenSource.h"
#include "core/Actions/Plugins/ActionPlugin.h"
#include "core/Services/Async/OwnerLifetime.h"
#include "core/Services/Contacts/ContactResolving.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <variant>

namespace quillstead {

class ProviderCallError;

class OutlookPlugin final : public ActionPlugin
{
public:
    // What the plugin reads of the application besides tokens and contacts.
    struct Environment
    {
        QString graphHost; // scheme and host, no trailing "/"
        std::function<bool()> sendViaBackend;

        // The configured Graph host and the organisation policy store.
        static Environment fromApplication();
    };

    // The services' resolver, and Microsoft credentials from the application's Microsoft token service.
    explicit OutlookPlugin(const PluginServices &services);
    OutlookPlugin(ProviderTokenSource &tokens, ContactResolving &resolver,
                  Environment environment = Environment::fromApplication());

    QString tagName() const override { return QStringLiteral("outlook"); }
    QString systemPromptFragment() const override;
    // Reads "to", "body", "cc", "context", "subject" and, from dispatch, the draft's idempotency key.
    QCoro::Task<ActionExecution> execute(TagFields fields, PolicyContext context) override;
    // `to` as given (no contact look-up); a non-empty reply id answers in that conversation, falling
    // back to a new message when Graph does not know the id.
    QCoro::Task<ActionExecution> sendCatchupReply(QString to, QString subject, QString body,
                                                  std::optional<QString> replyToMessageId,
                                                  std::optional<QString> account, PolicyContext context = {});

    static const QString rejectedTokenLine;

private:
    struct Resolved
    {
        QString address;
        QString displayName;
    };
    using ResolveOutcome = std::variant<Resolved, ActionExecution>;
    QCoro::Task<ResolveOutcome> resolveOne(QString query, QString contextHint, std::optional<MessageCategory> category);

    // The account's access token, or the card's line when the token service failed.
    using TokenOutcome = std::variant<QString, ActionExecution>;
    QCoro::Task<TokenOutcome> accessToken(std::optional<QString> account, PolicyContext context);
    // A failed Graph call as the card reads it; a refused token is dropped so the next send mints anew.
    ActionExecution graphCallFailure(const ProviderCallError &error, const std::optional<QString> &account);

    struct OrgSend
    {
        QString name; // shown in the success line
        QString to;
        QStringList cc;
        QString subject;
        QString body;
        std::optional<QString> inReplyToMessageId;
        std::optional<QString> account;
        QString idempotencyKey;
    };
    QCoro::Task<ActionExecution> sendViaBackend(OrgSend send, PolicyContext context);

    // Throw ProviderCallError: unauthorized for 401 and 403, http(status, first 256 bytes) for any
    // other failed answer or a reply id that is no segment (404), transport when no answer came.
    QCoro::Task<void> sendMail(QString token, QString to, QStringList cc, QString subject, QString body);
    QCoro::Task<void> replyInThread(QString token, QString messageId, QString comment);

    ProviderTokenSource &m_tokens;
    ContactResolving &m_resolver;
    Environment m_environment;
    OwnerLifetime m_lifetime;
};

} // namespace quillstead
