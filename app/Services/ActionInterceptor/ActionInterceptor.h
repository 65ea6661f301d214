#pragma once

// The end of a turn's reply: every action-tag pass in its fixed order. Proposal tags become cards in
// the chat, immediate tags run (direct sends are refused: they need a draft the user approves),
// Drive chips are read and unclosed openings cut. Main thread.

#include "app/Chat/ActionInterception.h"
#include "app/Services/ActionInterceptor/InterceptionChat.h"

#include <functional>

namespace quillstead {

class ActionInterceptor final : public ActionInterception
{
public:
    // The chat a view model inserts through; without one only the chat-free passes run.
    using ChatResolver = std::function<InterceptionChat *(ChatViewModel *)>;

    static inline const QString directSendRefusal
        = QStringLiteral("_✗ Message not sent — direct sends need a draft you approve_");
    // The tags of the registry, in the order their immediate blocks run.
    static const QStringList &registryTags();
    // The action-tag prompt with the ask-hotkey token still in it.
    static const QString &systemPrompt();

    explicit ActionInterceptor(ChatResolver resolver = {});

    QCoro::Task<InterceptResult> intercept(QString text, std::optional<QString> originatingThreadId,
                                           QPointer<ChatViewModel> chat, QList<ToolCallRecord> toolCalls,
                                           Phase phase) override;
    // The passes with the chat they insert into (null: the chat-free passes only).
    InterceptResult run(const QString &text, const std::optional<QString> &originatingThreadId, InterceptionChat *chat,
                        const QList<ToolCallRecord> &toolCalls, Phase phase) const;

    QString finalize(const QString &text) const override;
    bool shouldSuppressSilencedTurn(const QString &rawBody, const QString &finalizedBody, bool hasProposals,
                                    bool hasAttachments, bool hasDriveFiles) const override;
    bool isSilencedServerBody(const QString &body) const override;
    QStringList toolResultFileIds(const std::optional<QJsonValue> &content) const override;

private:
    ChatResolver m_resolver;
};

} // namespace quillstead
