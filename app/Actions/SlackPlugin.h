#pragma once

// The `slack` tag: a proposed Slack message whose recipient is resolved to a member, channel or
// conversation and whose mentions read as names on the card; once approved, the post itself (a
// direct conversation opened first for a person) with the names turned into Slack mentions. Each
// instance keeps its own Slack tokens (SlackTokenService); the reply mirror and the directory feed
// hold instances of their own. Main thread.

#include "app/Actions/PluginServices.h"
#include "core/Actions/Appliers/SlackTokenService.h"
#include "core/Actions/Appliers/SlackWebApi.h"
#include "core/Actions/Plugins/ActionPlugin.h"
#include "core/Chat/Payloads/SlackProposalPayload.h"
#include "core/Services/Async/OwnerLifetime.h"
#include "core/Services/Contacts/ContactResolving.h"
#include "core/Services/Contacts/SlackWorkspaceDirectory.h"

#include <QString>
#include <QStringView>

#include <exception>
#include <optional>

namespace quillstead {

class SlackPlugin final : public ProposalPlugin<SlackProposalPayload>, public SlackTokenSource
{
public:
    using CachedToken = SlackToken;
    static constexpr qint64 cacheTTL = SlackTokenService::cacheTTLSeconds;

    // The services' resolver, the installed Slack directory and the configured Slack host.
    explicit SlackPlugin(const PluginServices &services);
    explicit SlackPlugin(ContactResolving &resolver,
                         SlackWorkspaceDirectory &directory = SlackWorkspaceDirectory::shared(),
                         std::optional<QString> slackHost = std::nullopt);

    QString systemPromptFragment() const override;
    // A reply's tag is refused: Slack goes out through an approved card. An approved draft that
    // PluginDispatch hands over (it carries the dispatch's key) is posted, and its conversation and
    // timestamp come back as "channel" and "ts".
    QCoro::Task<ActionExecution> execute(TagFields fields, PolicyContext context) override;
    // Reads the token cache; never mints and never sends. With a token cached, a member id the
    // directory cannot name is looked up in Slack (users.info) for the card's name.
    QCoro::Task<PlanParseResult<SlackProposalPayload>> propose(TagFields fields) override;
    QCoro::Task<ProposalApplication> apply(SlackProposalPayload payload, PolicyContext context) override;

    // The post of an approved card: the payload applied or failed with the card's text. Never throws.
    QCoro::Task<SlackProposalPayload> send(SlackProposalPayload payload);
    // Where the last successful send went; none before one.
    const std::optional<SlackWebApi::PostMessageOutcome> &lastPosted() const { return m_lastPosted; }

    QCoro::Task<SlackToken> fetchToken(std::optional<QString> account) override;
    const SlackTokenService &tokens() const { return m_tokens; }

    static bool looksLikeSlackId(QStringView text);
    // The member id a target names (trimmed of blanks and tabs; U or W and the Slack id test), else none.
    static std::optional<QString> dmRecipientId(const QString &target);
    // The card's text for a failed post.
    static QString sendFailureMessage(const std::exception_ptr &error, const QString &destination);
    // The card's text for a token that could not be had: not connected only when the backend refused
    // to mint one (401, 403, 404); the network's text when nothing answered; else what went wrong.
    static QString tokenFailureMessage(const std::exception_ptr &error);

    static inline const QString notConnectedCopy
        = QStringLiteral("Slack not connected (open Integrations to connect).");

private:
    QCoro::Task<QString> resolveMentions(QString text, std::optional<MessageCategory> category, QString teamId);
    std::optional<QString> repointedUserId(const QString &userId, const QString &postingTeam,
                                           const QString &displayName);

    ContactResolving &m_resolver;
    SlackWorkspaceDirectory &m_directory;
    std::optional<QString> m_host; // none: the configured host at each send
    SlackTokenService m_tokens;
    std::optional<SlackWebApi::PostMessageOutcome> m_lastPosted;
    OwnerLifetime m_lifetime;
};

} // namespace quillstead
