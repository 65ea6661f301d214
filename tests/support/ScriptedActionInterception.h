#pragma once

// An interception seam for tests of the chat view model: records each call, lets the test act on the
// chat while the reply is intercepted (insert cards, move or delete the placeholder), marks chosen
// raw bodies as silenced and reads file ids from tool results. Header-only (see ScriptedTurnSource.h).

#include "app/Chat/ActionInterception.h"
#include "app/Chat/ChatViewModel.h"
#include "core/Services/Async/Completion.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSet>

#include <functional>
#include <memory>

namespace quillstead::test {

class ScriptedActionInterception final : public ActionInterception
{
public:
    struct Call
    {
        QString text;
        std::optional<QString> originatingThreadId;
        QList<ToolCallRecord> toolCalls;
        Phase phase = Phase::streaming;
    };

    QList<Call> calls;
    // Runs while the reply is intercepted, with the chat and the result to return.
    std::function<void(ChatViewModel &, InterceptResult &)> onIntercept;
    // When set, intercept waits for it before acting, so the test can change the chat meanwhile.
    std::shared_ptr<Completion<bool>> gate;
    // Raw bodies that count as a silenced turn (when nothing else came with the reply).
    QSet<QString> silencedBodies;

    QCoro::Task<InterceptResult> intercept(QString text, std::optional<QString> originatingThreadId,
                                           QPointer<ChatViewModel> chat, QList<ToolCallRecord> toolCalls,
                                           Phase phase) override
    {
        calls.append({text, originatingThreadId, toolCalls, phase});
        if (gate)
            co_await gate->wait();
        InterceptResult result;
        result.rewrittenBody = text;
        if (onIntercept && chat)
            onIntercept(*chat, result);
        co_return result;
    }

    QString finalize(const QString &text) const override { return text.trimmed(); }

    bool shouldSuppressSilencedTurn(const QString &rawBody, const QString &, bool hasProposals, bool hasAttachments,
                                    bool hasDriveFiles) const override
    {
        return !hasProposals && !hasAttachments && !hasDriveFiles && silencedBodies.contains(rawBody);
    }

    bool isSilencedServerBody(const QString &body) const override { return silencedBodies.contains(body); }

    // {"file_ids": [...]} names files.
    QStringList toolResultFileIds(const std::optional<QJsonValue> &content) const override
    {
        QStringList ids;
        if (content && content->isObject()) {
            for (const QJsonValue &id : content->toObject().value(QLatin1String("file_ids")).toArray())
                ids.append(id.toString());
        }
        return ids;
    }
};

} // namespace quillstead::test
