// The voice edit of a draft and "less like this".

#include "app/Chat/ChatCatchup.h"

#include "core/Actions/Skills/CatchupSkillsCalls.h"
#include "core/Chat/Catchup/CatchupVoiceRewrite.h"
#include "core/Services/Coding/Graphemes.h"
#include "core/Services/Config/SharedInstance.h"
#include "core/Services/Diagnostics/Analytics.h"
#include "core/Services/Diagnostics/Logger.h"

namespace quillstead {

namespace {

// The cut is made by Graphemes::left because QString::left counts UTF-16 units and could split an
// emoji.
constexpr qsizetype snippetLength = 300;

// The pointer form of dynamic_cast gives null for an exception of another type, so those fall back
// to what().
QString failureText(const std::exception &error)
{
    if (const auto *call = dynamic_cast<const CatchupCallFailure *>(&error))
        return call->description();
    return QString::fromUtf8(error.what());
}

} // namespace

// The strings come by value since the coroutine frame has to hold them across the await. True
// means the rewrite reached the draft; a blank instruction, a missing draft or a failed call gives
// false and changes nothing.
QCoro::Task<bool> ChatCatchup::voiceEditCatchupDraft(QString messageId, QString instruction)
{
    const QString trimmed = instruction.trimmed();
    if (trimmed.isEmpty())
        co_return false;
    const std::optional<CatchupDraftPayload> payload = draftPayload(messageId);
    if (!payload)
        co_return false;
    CatchupSkillsCalls *calls = SharedInstance<CatchupSkillsCalls>::find();
    if (!calls) {
        qCCritical(Log::catchup, "catchup voice edit failed for %s: the chat API isn't configured",
                   qPrintable(messageId));
        co_return false;
    }
    // Built from the same snapshot that the check after the await compares with, so keptPrefix and
    // payload->sentParts belong together.
    const CatchupVoiceRewrite::Request request = CatchupVoiceRewrite::request(*payload);
    // The chat can be destroyed while the call is out, so after the await members are reached
    // through this pointer once it has been checked.
    const QPointer<ChatCatchup> self(this);
    CatchupRewrite answer;
    try {
        answer = co_await calls->rewriteCatchupDraft(request.draft, trimmed, payload->inbound, payload->channel,
                                                     payload->sender, payload->inboundMeta, payload->tone,
                                                     request.drafts, payload->toneExemplars);
    } catch (const std::exception &error) {
        qCCritical(Log::catchup, "catchup voice edit failed for %s: %s", qPrintable(messageId),
                   qPrintable(failureText(error)));
        co_return false;
    }
    if (!self)
        co_return false;
    // Read again because the draft may have changed during the await. With sentParts 1 at the
    // request and 2 now, the answer is dropped; isSending adds a send that is under way but has
    // changed neither field yet.
    const std::optional<CatchupDraftPayload> now = self->draftPayload(messageId);
    if (!now)
        co_return false;
    // The kept prefix is the parts sent when the request left: applying it after more went out
    // would offer a sent part again.
    if (now->sentParts != payload->sentParts || now->userState != payload->userState || self->isSending(messageId)) {
        qCWarning(Log::catchup, "catchup voice edit for %s not applied: the draft was sent or changed state meanwhile",
                  qPrintable(messageId));
        co_return false;
    }
    // Starts false, so a callback that is not run reports no edit.
    bool applied = false;
    self->updateCatchupDraft(messageId, [&](CatchupDraftPayload &p) {
        applied = CatchupVoiceRewrite::apply(answer.draft, answer.drafts, request.keptPrefix, p);
    });
    co_return applied;
}

QCoro::Task<std::optional<QString>> ChatCatchup::showLessCatchupDraft(QString messageId)
{
    const std::optional<CatchupDraftPayload> payload = draftPayload(messageId);
    // The tests run left to right, each guarding the next dereference; the call below relies on
    // them when it dereferences emailTo.
    if (!payload || payload->channel != QLatin1String("email") || !payload->replyTarget
        || payload->replyTarget->emailTo.value_or(QString()).isEmpty())
        co_return std::nullopt;
    CatchupSkillsCalls *calls = SharedInstance<CatchupSkillsCalls>::find();
    if (!calls) {
        qCCritical(Log::catchup, "showLessCatchupDraft failed for %s: the chat API isn't configured",
                   qPrintable(messageId));
        co_return std::nullopt;
    }
    const QPointer<ChatCatchup> self(this);
    CatchupSuppression rule;
    try {
        rule = co_await calls->createCatchupSuppression(*payload->replyTarget->emailTo, payload->sender,
                                                        payload->inboundMeta,
                                                        Graphemes::left(payload->inbound, snippetLength));
    } catch (const std::exception &error) {
        qCCritical(Log::catchup, "showLessCatchupDraft failed for %s: %s", qPrintable(messageId),
                   qPrintable(failureText(error)));
        co_return std::nullopt;
    }
    Analytics::shared().capture(QStringLiteral("catchup_suppression_created"));
    // Dismissal comes after the rule exists, so a failed request leaves the card in place. The
    // label is returned even if the chat is gone, since the rule was created.
    if (self)
        co_await self->dismissCatchupDraft(messageId);
    co_return rule.label;
}

} // namespace quillstead
