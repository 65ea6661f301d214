// Sending a catch-up draft on its own channel: mail and Slack through the chat's plugin steps,
// Outlook through its registration, Linear through the send endpoint, iMessage and SMS part by
// part through the plugin dispatch.

#include "app/Chat/ChatCatchup.h"

#include "app/Chat/ChatCatchupRegistrations.h"
#include "app/Chat/ChatProposals.h"
#include "app/Chat/ChatViewModel.h"
#include "core/Actions/Plugins/PluginDispatch.h"
#include "core/Actions/Send/SendClient.h"
#include "core/Chat/Catchup/CatchupSendPlan.h"
#include "core/Chat/Payloads/EmailProposalPayload.h"
#include "core/Chat/Payloads/SlackProposalPayload.h"
#include "core/Services/Async/Clock.h"
#include "core/Services/Config/SharedInstance.h"
#include "core/Services/Diagnostics/Logger.h"

#include <algorithm>
#include <chrono>

namespace quillstead {

namespace {

// Waited between two parts, not after the last: three parts pause twice.
constexpr auto partPause = std::chrono::milliseconds(400);
const QString linearNotPosted = QStringLiteral("Couldn't post to Linear — try again.");

std::optional<QString> nonEmpty(const QString &text)
{
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

// The common answer of the routes. failure is read when sent is false; if it is empty, finishSend
// logs it as unknown.
struct RouteOutcome
{
    bool sent = false;
    QString failure;
};

// The step, plan and payload come by value, so the coroutine doesn't depend on the caller's copies
// while it waits. A returned status other than applied counts as not sent.
QCoro::Task<RouteOutcome> sendMail(ChatProposals::ProposalStep<EmailProposalPayload> step, CatchupSendPlans::Email plan,
                                   CatchupDraftPayload payload, std::optional<QString> account)
{
    EmailProposalPayload mail({plan.to, payload.sender}, {}, plan.subject, payload.draft(), plan.threadId,
                              plan.inReplyTo, std::nullopt, nonEmpty(payload.inbound), std::nullopt,
                              ProposalStatus::pending);
    mail.fromAccountKey = account;
    PolicyContext policy;
    const EmailProposalPayload done = co_await step(std::move(mail), std::move(policy));
    co_return RouteOutcome{done.status == ProposalStatus::applied, done.errorMessage.value_or(QString())};
}

QCoro::Task<RouteOutcome> sendSlack(ChatProposals::ProposalStep<SlackProposalPayload> step,
                                    CatchupSendPlans::Slack plan, CatchupDraftPayload payload,
                                    std::optional<QString> account)
{
    SlackProposalPayload message(plan.target, payload.sender, payload.draft(), plan.threadTs, std::nullopt,
                                 nonEmpty(payload.inbound), ProposalStatus::pending);
    message.account = account;
    PolicyContext policy;
    const SlackProposalPayload done = co_await step(std::move(message), std::move(policy));
    co_return RouteOutcome{done.status == ProposalStatus::applied, done.errorMessage.value_or(QString())};
}

QCoro::Task<RouteOutcome> sendOutlook(CatchupSendPlans::OutlookEmail plan, QString body, std::optional<QString> account)
{
    CatchupOutlookReplies *outlook = SharedInstance<CatchupOutlookReplies>::find();
    if (!outlook)
        co_return RouteOutcome{false, CatchupOutlookReplies::outlookUnavailable};
    const CatchupOutlookReplies::Outcome outcome
        = co_await outlook->sendCatchupReply(plan.to, plan.subject, body, plan.replyToMessageId, account);
    co_return RouteOutcome{outcome.success, outcome.line};
}

QCoro::Task<RouteOutcome> sendLinear(CatchupSendPlans::Linear plan, CatchupDraftPayload payload,
                                     std::optional<QString> account)
{
    SendClient::Request request(SendClient::Provider::linear, SendClient::Target{plan.issueId, payload.sender, {}, {}},
                                payload.draft());
    request.parentCommentId = plan.parentCommentId;
    request.account = account;
    SendClient client;
    try {
        const SendClient::Result result = co_await client.send(std::move(request));
        // A 2xx answer that says it did not post is not a sent reply.
        if (!result.ok)
            co_return RouteOutcome{false, linearNotPosted};
        co_return RouteOutcome{true, {}};
    } catch (...) {
        // Exceptions of whatever type end here as a failure text, so sendRun can treat Linear like
        // the other routes. current_exception has to be asked inside the handler, where the
        // exception is still being handled.
        co_return RouteOutcome{false, ChatViewModel::linearSendFailureCopy(std::current_exception())};
    }
}

} // namespace

// Wraps one send: raise the count, pass the gate, run the route, lower the count. While the chat
// lives, an admitted draft has to reach sendGate().end(), through finishSend or one of the abort
// branches, or it would stay marked as being sent.
QCoro::Task<bool> ChatCatchup::sendCatchupDraft(QString messageId)
{
    changeSendsInFlight(1);
    const QPointer<ChatCatchup> self(this);
    bool sent = false;
    if (std::optional<CatchupDraftPayload> payload = draftPayload(messageId)) {
        SendInFlightGate &gate = m_proposals.sendGate();
        // Stops a second request while a send is suspended, and a repeat of a sent draft; a
        // refused call leaves the gate to the send that holds it.
        if (gate.admit(messageId, payload->userState == QLatin1String("sent")) != SendAdmission::proceed) {
            qCCritical(Log::catchup, "catchup send ignored: draft %s already sent or sending", qPrintable(messageId));
        } else {
            try {
                sent = co_await sendRun(self, messageId, std::move(*payload));
            } catch (const std::exception &error) {
                // The exception skipped sendRun's own ending, so finishSend ends the gate from
                // here.
                if (self)
                    sent = self->finishSend(messageId, false, QString::fromUtf8(error.what()));
            }
        }
    }
    if (self)
        self->changeSendsInFlight(-1);
    co_return sent;
}

// Picks the route from the plan's variant; get_if gives null for the alternatives that don't
// match. The plugin steps are fetched before the await, while self is known to be alive.
QCoro::Task<bool> ChatCatchup::sendRun(QPointer<ChatCatchup> self, QString messageId, CatchupDraftPayload payload)
{
    const CatchupSendPlan plan = catchupSendPlan(payload.resolvedChannel(), payload.replyTarget, payload.sender);
    const std::optional<QString> account = payload.replyTarget ? payload.replyTarget->account : std::nullopt;
    RouteOutcome outcome;
    if (const auto *mail = std::get_if<CatchupSendPlans::Email>(&plan)) {
        auto step = self->m_proposals.pluginStep<EmailProposalPayload>();
        outcome = co_await sendMail(std::move(step), *mail, payload, account);
    } else if (const auto *outlook = std::get_if<CatchupSendPlans::OutlookEmail>(&plan)) {
        outcome = co_await sendOutlook(*outlook, payload.draft(), account);
    } else if (const auto *slack = std::get_if<CatchupSendPlans::Slack>(&plan)) {
        auto step = self->m_proposals.pluginStep<SlackProposalPayload>();
        outcome = co_await sendSlack(std::move(step), *slack, payload, account);
    } else if (const auto *linear = std::get_if<CatchupSendPlans::Linear>(&plan)) {
        outcome = co_await sendLinear(*linear, payload, account);
    } else if (const auto *imessage = std::get_if<CatchupSendPlans::IMessage>(&plan)) {
        // sendParts ends the gate itself, since it records progress part by part, so finishSend
        // must not follow here.
        co_return co_await sendParts(self, messageId, std::move(payload), imessage->handle);
    } else {
        qCCritical(Log::catchup, "catchup send aborted: draft %s has no sendable reply target", qPrintable(messageId));
        // No route was taken, so the draft keeps its state and just the gate is released.
        self->m_proposals.sendGate().end(messageId);
        co_return false;
    }
    // Gone meanwhile: the gate went with the chat; the reply did (or did not) go out all the same.
    if (!self)
        co_return outcome.sent;
    co_return self->finishSend(messageId, outcome.sent, outcome.failure);
}

// Sends the parts in order and uses sentParts as the resume point. With 3 parts and sentParts 1,
// first is 1 and parts 1 and 2 go out; if part 2 fails, sentParts stays 2 and the next attempt
// begins there.
QCoro::Task<bool> ChatCatchup::sendParts(QPointer<ChatCatchup> self, QString messageId, CatchupDraftPayload payload,
                                         QString handle)
{
    const QStringList parts = payload.sendParts();
    const qsizetype count = parts.size();
    // A stored count beyond the present number of parts is brought back: 5 with 3 parts becomes 3,
    // which keeps parts[i] in range.
    const qsizetype first = std::clamp<qsizetype>(payload.sentParts.value_or(0), 0, count);
    if (first == count)
        co_return self->finishSend(messageId, true, {});
    // A copy in the coroutine frame, so it outlives the chat during the await.
    const PluginDispatch dispatch = self->m_dispatch ? *self->m_dispatch : PluginDispatch::shared();
    const ThreadChannel channel = payload.resolvedChannel();
    for (qsizetype i = first; i < count; ++i) {
        // Dismissed, skipped or sent elsewhere since the last part: no further part goes out.
        const std::optional<CatchupDraftPayload> current = self->draftPayload(messageId);
        if (!current || current->userState != QLatin1String("pending")) {
            qCCritical(Log::catchup, "catchup send stopped: draft %s is gone or no longer pending after %lld part(s)",
                       qPrintable(messageId), qlonglong(i));
            self->m_proposals.sendGate().end(messageId);
            co_return false;
        }
        // Writes the resume point before the part leaves; it moves to i + 1 after success, so a
        // failed part is tried again.
        self->updateCatchupDraft(messageId, [i](CatchupDraftPayload &p) { p.sentParts = i; });
        // One key per part: the same key on every part would read as a resend of the first.
        const QString key = count > 1 ? messageId + QLatin1Char('#') + QString::number(i) : messageId;
        PolicyContext policy;
        // For a draft m1 of 3 parts the keys are m1#0, m1#1 and m1#2; a single part uses m1. Since
        // i counts from the first part of the draft, a resumed part gets the same key as in the
        // failed attempt.
        const PluginDispatch::Result result
            = co_await dispatch.send(channel, payload.sender, handle, parts[i], std::nullopt, std::move(policy), key);
        if (!self)
            co_return false;
        if (!result.success) {
            // When index 1 of 3 fails the text says sent 1 of 3, as i parts are already out. The
            // plugin's own text goes in last, so a %1 inside it isn't taken for a placeholder.
            const QString failure = count < 2 ? result.confirmation
                                              : QStringLiteral("sent %1 of %2 — Send again resumes the rest (%3)")
                                                    .arg(i)
                                                    .arg(count)
                                                    .arg(result.confirmation);
            co_return self->finishSend(messageId, false, failure);
        }
        self->updateCatchupDraft(messageId, [i](CatchupDraftPayload &p) { p.sentParts = i + 1; });
        if (i + 1 < count) {
            const CancellationToken token = self->m_lifetime.token();
            co_await Clock::shared().sleep(partPause, token);
            if (!self)
                co_return false;
        }
    }
    co_return self->finishSend(messageId, true, {});
}

// The shared ending of an admitted send. A failure leaves userState and sentParts as they are, so
// the draft can be sent again. Returns sent unchanged for callers to pass on.
bool ChatCatchup::finishSend(const QString &messageId, bool sent, const QString &failure)
{
    if (sent)
        updateCatchupDraft(messageId, [](CatchupDraftPayload &p) { p.userState = QStringLiteral("sent"); });
    else
        qCCritical(Log::catchup, "catchup send failed for %s: %s", qPrintable(messageId),
                   qPrintable(failure.isEmpty() ? QStringLiteral("unknown") : failure));
    // Comes after the sent state is written, so there is no moment when a sent draft is neither
    // marked sent nor held by the gate.
    m_proposals.sendGate().end(messageId);
    return sent;
}

} // namespace quillstead
