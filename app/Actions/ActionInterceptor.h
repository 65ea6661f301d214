#pragma once

// The end of a turn's reply, read once into tag blocks; each pass then acts on its tag's blocks, the
// passes in their fixed order and each pass's blocks last to first. Delegations become drafts,
// proposal tags cards, events markers, skill and task tags their cards in the chat; immediate tags
// run through the plugin registry (direct sends are refused: they need a draft the user approves);
// Drive chips are read and unclosed openings cut. Main thread; plugins may suspend, and after each
// suspension the passes go on only while the chat still exists.

#include "app/Actions/ApplicationPlugins.h"
#include "app/Chat/ActionInterception.h"
#include "app/Chat/InterceptionChat.h"
#include "core/Actions/ActionTags/ReplyTagBlocks.h"
#include "core/Actions/Plugins/ActionPluginFactory.h"

#include <functional>
#include <optional>

namespace quillstead {

class ActionInterceptor final : public ActionInterception
{
public:
    static inline const QString directSendRefusal
        = QStringLiteral("_✗ Message not sent — direct sends need a draft you approve_");
    // The tags of the registry, in the order their immediate blocks run.
    static const QStringList &registryTags();
    // The action-tag prompt with the ask-hotkey token still in it.
    static const QString &systemPrompt();

    // `make` gives the registry and each proposal pass a fresh plugin.
    explicit ActionInterceptor(ActionPluginFactory::Make make = ApplicationPlugins::make);

    QCoro::Task<InterceptResult> intercept(QString text, std::optional<QString> originatingThreadId,
                                           QPointer<ChatViewModel> chat, QList<ToolCallRecord> toolCalls,
                                           Phase phase) override;
    // The passes with the chat they insert into (null: the chat-free passes only); `chatAlive` says
    // after a suspension whether the chat still exists (empty: always).
    QCoro::Task<InterceptResult> interceptWith(QString text, std::optional<QString> originatingThreadId,
                                               InterceptionChat *chat, std::function<bool()> chatAlive,
                                               QList<ToolCallRecord> toolCalls, Phase phase);

    QString finalize(const QString &text) const override;
    bool shouldSuppressSilencedTurn(const QString &rawBody, const QString &finalizedBody, bool hasProposals,
                                    bool hasAttachments, bool hasDriveFiles) const override;
    bool isSilencedServerBody(const QString &body) const override;
    QStringList toolResultFileIds(const std::optional<QJsonValue> &content) const override;

private:
    QCoro::Task<void> walkProposalTags(QString tag, qsizetype rule, ReplyTagBlocks &reply, InterceptionChat *chat,
                                       QString threadId, std::function<bool()> chatAlive, InterceptResult &result);
    QCoro::Task<void> dispatch(ActionPlugin &plugin, qsizetype rule, ReplyTagBlocks &reply, QList<ActionLog> &actions);
    const QList<ReplyTagBlocks::Rule> &rules();

    ActionPluginFactory::Make m_make;
    ActionPluginFactory::Registry m_plugins;
    // See rulesFor. Built for the first reply with a tag: a start that never sees one (signed out)
    // compiles none of their expressions.
    std::optional<QList<ReplyTagBlocks::Rule>> m_rules;
};

} // namespace quillstead
