// The coordinator's commands on the voice turn in progress: cancel, reject the HUD approval, drop an
// approval decided in the chat, voice edit of a card, and the composer's microphone.

#include "app/Chat/ChatProposals.h"
#include "app/Coordinator/AppCoordinator.h"
#include "core/Chat/Payloads/ProposalPayloadKinds.h"
#include "core/Services/Diagnostics/Logger.h"

namespace quillstead {

// Ends or redirects a voice turn that is already under way: it cancels the turn, closes the HUD
// approval by a rejection or because the chat has decided it, and starts or finishes capture from
// a card or the composer. The commands branch on m_phase, and those that end a turn clear the
// shared turn fields before setting the phase to idle. Raising turn.currentTurnId is how a cancel
// reaches release coroutines that are still suspended, since they compare it with the id they
// started with.
bool AppCoordinator::isApprovalMessageResolved(const ChatMessage &message)
{
    // A delegation draft is decided once it left pending (sending, sent or failed): a draft sent from
    // the chat must close the HUD card, or a hold would send it a second time.
    if (!message.kind || *message.kind == MessageKind::text || *message.kind == MessageKind::draft)
        return message.status != MessageStatus::pending;
    std::optional<ProposalStatus> status = ProposalPayloadKinds::proposalStatus(message);
    // A kind without a typed status still carries the shared "status" member in its document.
    if (!status && message.payload)
        status = ProposalPayloadKinds::topLevelStatus(*message.payload);
    // When neither lookup yields a status, the message counts as undecided and the HUD card stays.
    return status && *status != ProposalStatus::pending;
}

// Returns the voice fields to their hotkey command defaults. The turn id, the revision target and
// the approval fields are not touched, so a caller that ends a turn clears those itself.
void AppCoordinator::resetVoiceTurnFields()
{
    turn.currentVoiceSource = TurnSource::hotkey;
    turn.currentTurnKind = TurnKind::command;
    turn.currentVoiceEntry = VoiceEntryPoint::hotkey;
    turn.sawSpeechThisCapture = false;
    setActiveVoiceEditId(std::nullopt);
    turn.voiceEditSink = nullptr;
}

// Drops the card's id and its sink together, so no sink outlives the edit it belongs to. The
// source, kind and entry point of the turn stay as they are.
void AppCoordinator::clearVoiceEdit()
{
    setActiveVoiceEditId(std::nullopt);
    turn.voiceEditSink = nullptr;
}

void AppCoordinator::cancelActiveTurn()
{
    qCInfo(Log::app, "cancelActiveTurn: Esc pressed — phase=%s", qPrintable(m_phase.name()));
    if (m_phase.is(CoordinatorPhase::Case::approving)) {
        // Esc on an approval counts as a rejection. The return skips the teardown below, so the
        // turn id does not move.
        approvalReject();
        return;
    }
    // A release in flight holds the id it began with. If it began as turn 7 and this makes the
    // current one 8, runDictationRelease finds the mismatch when it resumes and drops its text
    // instead of inserting it.
    ++turn.currentTurnId;
    m_hotkeyDebouncer.cancel();
    cancelLiveTranscribeLoop();
    // Whatever was recorded is deleted at once, so nothing is transcribed.
    m_services.voice->discardCapture(turn.currentVoiceSource);
    // Only these three phases report a cancelled voice turn; the teardown itself runs from the
    // other phases too.
    if (m_phase.is(CoordinatorPhase::Case::recording) || m_phase.is(CoordinatorPhase::Case::sending)
        || m_phase.is(CoordinatorPhase::Case::dictating))
        captureVoiceAssistantStopped(VoiceTurnOutcome::cancelled, std::nullopt, 0);
    // Has to follow discardCapture, which needs the source that was really recording: this sets
    // currentVoiceSource back to hotkey.
    resetVoiceTurnFields();
    turn.pendingRevisionTarget.reset();
    m_chat->pendingVoiceProposalHandler = nullptr;
    m_chat->displacedVoiceProposalHandler = nullptr;
    // Taking the id out of the field means a second cancel cannot pass the same message to
    // cancelTurn again.
    const std::optional<QString> userMessageId = std::exchange(turn.lastVoiceUserMessageId, std::nullopt);
    const bool cancelled = m_chat->cancelTurn(userMessageId);
    turn.pendingVoiceLogEntryId.reset();
    if (cancelled)
        m_services.hud->showCancelled(QStringLiteral("Cancelled"));
    else
        hideHud();
    setPhase(CoordinatorPhase::idle());
}

void AppCoordinator::approvalReject()
{
    if (!m_phase.is(CoordinatorPhase::Case::approving))
        return;
    qCInfo(Log::app, "approvalReject");
    // The hold is stopped before the card is rejected, so it cannot run on against a request that
    // is being cleared.
    if (turn.approvalHoldTask)
        turn.approvalHoldTask->cancel();
    turn.approvalHoldTask.reset();
    turn.approvalHoldStart.reset();
    const QString messageId = m_phase.messageId;
    // A card being edited in the chat stays pending: only the HUD closes.
    if (!m_chat->proposals().editingMessageIds().contains(messageId) && turn.currentApprovalRequest
        && !std::holds_alternative<HudDelegationApproval>(*turn.currentApprovalRequest))
        m_services.proposals->rejectProposal(messageId);
    turn.currentApprovalRequest.reset();
    hideHud();
    setPhase(CoordinatorPhase::idle());
}

void AppCoordinator::dismissApprovalIfResolvedFromChat()
{
    // While the HUD is itself approving, the message's status change comes from here and not from
    // the chat, so it must not be taken for an outside decision.
    if (!m_phase.is(CoordinatorPhase::Case::approving) || turn.approvalApprovingFromHud)
        return;
    const QString messageId = m_phase.messageId;
    const QList<ChatMessage> &messages = m_chat->messages();
    const auto found = std::find_if(messages.cbegin(), messages.cend(),
                                    [&](const ChatMessage &message) { return message.id == messageId; });
    // A message that is no longer in the list is not taken as decided, so the card stays open.
    if (found == messages.cend() || !isApprovalMessageResolved(*found))
        return;
    qCInfo(Log::app, "dismissApprovalIfResolvedFromChat: messageId=%s resolved via chat UI", qPrintable(messageId));
    if (turn.approvalHoldTask)
        turn.approvalHoldTask->cancel();
    turn.approvalHoldTask.reset();
    turn.approvalHoldStart.reset();
    // The same teardown as in approvalReject, but without rejectProposal: the decision already
    // stands in the message.
    turn.currentApprovalRequest.reset();
    hideHud();
    setPhase(CoordinatorPhase::idle());
}

void AppCoordinator::toggleVoiceEdit(const QString &id, std::function<QCoro::Task<void>(QString)> sink)
{
    qCInfo(Log::app, "toggleVoiceEdit: tapped — id=%s phase=%s activeId=%s", qPrintable(id), qPrintable(m_phase.name()),
           qPrintable(m_activeVoiceEditId.value_or(QStringLiteral("nil"))));
    switch (m_phase.value) {
    case CoordinatorPhase::Case::idle:
    case CoordinatorPhase::Case::onboarding:
        // The id and sink are stored before capture starts, so they are in place for whatever the
        // capture leads to.
        setActiveVoiceEditId(id);
        turn.voiceEditSink = std::move(sink);
        startVoiceCapture(TurnSource::hotkey, TurnKind::command, VoiceEntryPoint::voiceEdit);
        return;
    case CoordinatorPhase::Case::recording:
        // A second tap on the same card ends the recording and sends it. A tap on card B while
        // card A records, or while a recording without any card runs, falls through and is
        // ignored.
        if (m_activeVoiceEditId == id) {
            stopAndSend();
            return;
        }
        [[fallthrough]];
    case CoordinatorPhase::Case::sending:
        qCInfo(Log::app, "toggleVoiceEdit: ignored — another voice turn is active (activeId=%s)",
               qPrintable(m_activeVoiceEditId.value_or(QStringLiteral("nil"))));
        return;
    default:
        qCInfo(Log::app, "toggleVoiceEdit: ignored — phase=%s", qPrintable(m_phase.name()));
        return;
    }
}

void AppCoordinator::toggleComposerDictation()
{
    qCInfo(Log::app, "toggleComposerDictation: tapped — phase=%s", qPrintable(m_phase.name()));
    // No id is compared here, unlike toggleVoiceEdit: during a recording the button stops and
    // sends it, whichever entry point began it.
    if (m_phase.is(CoordinatorPhase::Case::idle) || m_phase.is(CoordinatorPhase::Case::onboarding))
        startVoiceCapture(TurnSource::hotkey, TurnKind::command, VoiceEntryPoint::composer);
    else if (m_phase.is(CoordinatorPhase::Case::recording))
        stopAndSend();
    else
        qCInfo(Log::app, "toggleComposerDictation: ignored — phase=%s", qPrintable(m_phase.name()));
}

} // namespace quillstead
