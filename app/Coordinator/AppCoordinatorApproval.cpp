// Hold-to-approve: the hot key held over the HUD's approval card fills its bar and, at half a second,
// runs the card's operation as the chat's card would, with the approval recorded as the user's.

#include "app/Chat/ChatProposals.h"
#include "app/Coordinator/AppCoordinator.h"
#include "app/Coordinator/VoiceApprovalRules.h"
#include "app/Services/Desktop/MainWindowOpener.h"
#include "core/Services/Async/Async.h"
#include "core/Services/Async/Clock.h"
#include "core/Services/Coding/Overloaded.h"
#include "core/Services/Diagnostics/Logger.h"

#include <QPointer>

#include <algorithm>

namespace quillstead {

namespace {

QCoro::Task<void> holdLoop(QPointer<AppCoordinator> self, QDateTime pressedAt, CancellationToken token)
{
    Clock &clock = Clock::shared();
    while (self && !token.isCancelled()) {
        const qint64 heldMs = pressedAt.msecsTo(clock.now());
        self->services().hud->setApprovalProgress(std::clamp(2.0 * double(heldMs) / 1000.0, 0.0, 1.0));
        if (heldMs >= AppCoordinator::approvalHoldTime.count()) {
            self->approvalApprove();
            co_return;
        }
        co_await clock.sleep(AppCoordinator::approvalHoldTick, token);
    }
}

} // namespace

void AppCoordinator::approvalPress()
{
    if (turn.approvalApprovingFromHud)
        return;
    const QDateTime pressedAt = Clock::shared().now();
    turn.approvalHoldStart = pressedAt;
    if (turn.approvalHoldTask)
        turn.approvalHoldTask->cancel();
    turn.approvalHoldTask.emplace();
    detach(holdLoop(QPointer<AppCoordinator>(this), pressedAt, turn.approvalHoldTask->token()),
           "AppCoordinator.approvalHold");
}

void AppCoordinator::approvalRelease()
{
    if (!turn.approvalHoldStart)
        return;
    const qint64 heldMs = turn.approvalHoldStart->msecsTo(Clock::shared().now());
    turn.approvalHoldStart.reset();
    if (turn.approvalHoldTask)
        turn.approvalHoldTask->cancel();
    turn.approvalHoldTask.reset();
    if (heldMs < approvalHoldTime.count())
        m_services.hud->setApprovalProgress(0);
}

void AppCoordinator::revealEditingCard(const QString &messageId)
{
    turn.currentApprovalRequest.reset();
    hideHud();
    setPhase(CoordinatorPhase::idle());
    const QList<ChatMessage> &messages = m_chat->messages();
    const auto found = std::find_if(messages.cbegin(), messages.cend(),
                                    [&](const ChatMessage &message) { return message.id == messageId; });
    if (found != messages.cend())
        m_chat->selectThread(found->sessionId);
    m_chat->setRevealMessageId(messageId);
    MainWindowOpener::openMain();
}

namespace {

QCoro::Task<bool> applied(QCoro::Task<ProposalStatus> apply)
{
    try {
        co_return co_await std::move(apply) == ProposalStatus::applied;
    } catch (const std::exception &error) {
        qCWarning(Log::app, "approvalApprove: apply failed — %s", error.what());
    }
    co_return false;
}

QCoro::Task<bool> sent(QCoro::Task<std::optional<PluginDispatch::Result>> send)
{
    try {
        const std::optional<PluginDispatch::Result> result = co_await std::move(send);
        co_return result && result->success;
    } catch (const std::exception &error) {
        qCWarning(Log::app, "approvalApprove: send failed — %s", error.what());
    }
    co_return false;
}

QCoro::Task<bool> already(bool success)
{
    co_return success;
}

// Starts the card's operation as the user's approval; the task tells whether it went through. The
// id must outlive the task.
QCoro::Task<bool> runOperation(AppCoordinator &self, const QString &id, const HudApprovalRequest &request)
{
    constexpr ProposalApproval user = ProposalApproval::user;
    ChatViewModel &chat = self.chat();
    ChatProposals &proposals = chat.proposals();
    return std::visit(Overloaded{
                          [&](const HudDelegationApproval &) { return sent(proposals.sendDraft(id, user, false)); },
                          [&](const HudCalendarApproval &) { return applied(proposals.apply(id, user)); },
                          [&](const HudCronApproval &) {
                              return proposals.isSupersededCronCard(id) ? already(false)
                                                                        : applied(proposals.apply(id, user));
                          },
                          [&](const HudReminderApproval &) { return applied(proposals.apply(id, user)); },
                          [&](const HudEmailApproval &) { return applied(proposals.apply(id, user)); },
                          [&](const HudSlackApproval &) { return applied(proposals.apply(id, user)); },
                          [&](const HudDriveApproval &) { return applied(proposals.apply(id, user)); },
                          [&](const HudGmailModifyApproval &) { return applied(proposals.apply(id, user)); },
                          [&](const HudLinearIssueApproval &) { return applied(proposals.apply(id, user)); },
                          [&](const HudIntegrationWriteApproval &) { return applied(proposals.apply(id, user)); },
                          [&](const HudApprovalRequestApproval &) {
                              proposals.approveAllApprovalItems(id, {});
                              proposals.submitApprovalRequest(id, {});
                              return already(true);
                          },
                          [&](const HudBrowserHandoffApproval &r) {
                              self.hideHud();
                              chat.selectThread(r.threadId);
                              chat.setRevealMessageId(id);
                              MainWindowOpener::openMain();
                              return already(true);
                          },
                          [&](const HudBrowserApprovalApproval &) { return applied(proposals.apply(id, user)); },
                      },
                      request);
}

// Runs on the main thread after approvalApprove set the flag; clears the card and the flag in
// every outcome, so the next press starts a new turn.
QCoro::Task<void> runApproval(QPointer<AppCoordinator> self, QString messageId, HudApprovalRequest request)
{
    const bool success = co_await runOperation(*self, messageId, request);
    const VoiceApprovalOutcome outcome = VoiceApprovalRules::outcome(request, success);
    if (!self)
        co_return;
    if (outcome.routed)
        self->services().hud->showRouted(outcome.routed->recipient, outcome.routed->channel, outcome.routed->summary);
    else if (outcome.error)
        self->services().hud->showError(*outcome.error, false);
    self->turn.currentApprovalRequest.reset();
    self->setPhase(CoordinatorPhase::idle());
    self->turn.approvalApprovingFromHud = false;
}

} // namespace

void AppCoordinator::approvalApprove()
{
    if (!m_phase.is(CoordinatorPhase::Case::approving))
        return;
    const QString messageId = m_phase.messageId;
    if (!turn.currentApprovalRequest || turn.approvalApprovingFromHud)
        return;
    qCInfo(Log::app, "approvalApprove: messageId=%s", qPrintable(messageId));
    if (turn.approvalHoldTask)
        turn.approvalHoldTask->cancel();
    turn.approvalHoldTask.reset();
    turn.approvalHoldStart.reset();
    if (m_chat->proposals().editingMessageIds().contains(messageId)) {
        qCInfo(Log::app, "approvalApprove: card is mid-edit — revealing it instead of sending");
        revealEditingCard(messageId);
        return;
    }
    turn.approvalApprovingFromHud = true;
    m_services.hud->setApprovalProgress(1.0);

    const QList<ChatMessage> &messages = m_chat->messages();
    const auto found = std::find_if(messages.cbegin(), messages.cend(),
                                    [&](const ChatMessage &message) { return message.id == messageId; });
    if (found != messages.cend() && isApprovalMessageResolved(*found)) {
        qCInfo(Log::app, "approvalApprove: messageId=%s already resolved — dismissing HUD without a second send",
               qPrintable(messageId));
        turn.currentApprovalRequest.reset();
        hideHud();
        setPhase(CoordinatorPhase::idle());
        turn.approvalApprovingFromHud = false;
        return;
    }
    detach(runApproval(QPointer<AppCoordinator>(this), messageId, *turn.currentApprovalRequest),
           "AppCoordinator.approvalApprove");
}

} // namespace quillstead
