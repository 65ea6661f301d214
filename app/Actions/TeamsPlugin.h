#pragma once

// The `teams` tag: one plain-text Teams message to one person, in the one-to-one chat between the
// user's Microsoft work account and theirs, through Microsoft Graph. A reply's own tags never get
// here (direct sends are refused in replies): approved drafts and catch-up replies reach `execute`
// through PluginDispatch. Main thread; no state.

#include "app/Actions/PluginServices.h"
#include "core/Actions/Appliers/ProviderTokenSource.h"
#include "core/Actions/Plugins/ActionPlugin.h"
#include "core/Services/Async/OwnerLifetime.h"
#include "core/Services/Contacts/ContactResolving.h"
#include "core/Services/Http/HttpClient.h"

#include <QJsonObject>
#include <QUrl>

#include <variant>

namespace quillstead {

class TeamsPlugin final : public ActionPlugin
{
public:
    // The services' resolver, Microsoft credentials from the application's Microsoft token service, the
    // configured Graph host.
    explicit TeamsPlugin(const PluginServices &services);
    // `graphHost`: scheme and host.
    TeamsPlugin(ProviderTokenSource &tokens, ContactResolving &resolver, QString graphHost);

    QString tagName() const override { return QStringLiteral("teams"); }
    QString systemPromptFragment() const override;
    // Reads "to", "body" and "context"; never throws.
    QCoro::Task<ActionExecution> execute(TagFields fields, PolicyContext context) override;

private:
    struct Target
    {
        QString userId;
        QString label; // names the recipient in the result line
    };
    using ResolveOutcome = std::variant<Target, ActionExecution>;
    QCoro::Task<ResolveOutcome> resolveTarget(QString query, QString token, QString contextHint,
                                              std::optional<MessageCategory> category);
    // Each throws TeamsError.
    QCoro::Task<QString> lookupUserId(QString token, QString address);
    QCoro::Task<QString> ensureOneOnOneChat(QString token, QString otherUserId);
    QCoro::Task<void> postMessage(QString token, QString chatId, QString text);
    QCoro::Task<HttpResponse> request(QByteArray method, QUrl url, QString token, std::optional<QJsonObject> body);

    ProviderTokenSource &m_tokens;
    ContactResolving &m_resolver;
    QString m_graphHost;
    OwnerLifetime m_lifetime;
};

} // namespace quillstead
