#pragma once

// The hand-off of a finished reply to action interception, and the sanitiser checks the turn asks
// around it. The chat owns this interface and the layer above implements it: the coordinator hands the
// view model the ActionInterceptor at construction; PassThroughActionInterception stands in when none
// is given.

#include "core/Actions/ActionTags/ActionTagGrammar.h"
#include "core/Actions/ActionTags/ToolTurnCapture.h"
#include "core/Chat/Model/ChatMessage.h"
#include "core/Chat/Payloads/DelegationPayloads.h"
#include "core/Chat/Payloads/InsertedCards.h"

#include <QCoro/QCoroTask>
#include <QJsonValue>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <optional>

namespace quillstead {

class ChatViewModel;

class ActionInterception
{
public:
    // The chat turn always passes finishedReply.
    enum class Phase { streaming, finishedReply };

    // One log entry and one tool-call record type for the chat, the interceptor and the core passes.
    using ActionLog = quillstead::ActionLog;
    using ToolCallRecord = quillstead::ToolCallRecord;

    struct InterceptResult
    {
        QString rewrittenBody;
        QList<ActionLog> actions;
        QStringList draftedThreadIds;
        QList<DelegationLinkPayload> draftedLinks;
        QList<InsertedDraft> drafts;
        QList<InsertedProposal> proposals;
        QList<DriveFileRef> driveFiles;
        std::optional<QString> usedSkill;
    };

    virtual ~ActionInterception() = default;

    // Runs every pass over a finished reply, acts on its tags and inserts its cards into `chat`.
    // Never throws. The chat may change, and the reply's placeholder move or go, while it runs.
    virtual QCoro::Task<InterceptResult> intercept(QString text, std::optional<QString> originatingThreadId,
                                                   QPointer<ChatViewModel> chat, QList<ToolCallRecord> toolCalls,
                                                   Phase phase)
        = 0;

    // The visible text after the final clean-up.
    virtual QString finalize(const QString &text) const = 0;
    virtual bool shouldSuppressSilencedTurn(const QString &rawBody, const QString &finalizedBody, bool hasProposals,
                                            bool hasAttachments, bool hasDriveFiles) const = 0;
    virtual bool isSilencedServerBody(const QString &body) const = 0;
    // The file ids a decoded tool-result content names.
    virtual QStringList toolResultFileIds(const std::optional<QJsonValue> &content) const = 0;
};

// Acts on nothing: the text comes back unchanged with nothing produced, finalize trims, nothing
// counts as silenced and tool results name no files.
class PassThroughActionInterception final : public ActionInterception
{
public:
    QCoro::Task<InterceptResult> intercept(QString text, std::optional<QString> originatingThreadId,
                                           QPointer<ChatViewModel> chat, QList<ToolCallRecord> toolCalls,
                                           Phase phase) override;
    QString finalize(const QString &text) const override;
    bool shouldSuppressSilencedTurn(const QString &rawBody, const QString &finalizedBody, bool hasProposals,
                                    bool hasAttachments, bool hasDriveFiles) const override;
    bool isSilencedServerBody(const QString &body) const override;
    QStringList toolResultFileIds(const std::optional<QJsonValue> &content) const override;
};

} // namespace quillstead
