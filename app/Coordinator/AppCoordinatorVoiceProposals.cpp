// What the voice side does with the proposals of a spoken turn's reply: the first one becomes the
// HUD's hold-to-approve card (unless it needs the main window, is switched off or has no HUD form);
// a wearable turn, which has no key to hold, runs on its own only what neither sends, deletes nor
// overwrites. Also the routing watchdog that frees the HUD when no reply comes.

#include "app/Chat/ChatProposals.h"
#include "app/Coordinator/AppCoordinator.h"
#include "app/Coordinator/VoiceApprovalRules.h"
#include "app/Coordinator/VoiceCardKinds.h"
#include "app/Services/Desktop/MainWindowOpener.h"
#include "app/Services/VoiceLog/VoiceLogStore.h"
#include "core/Actions/Policy/ClientActionGate.h"
#include "core/Actions/Policy/EffectivePolicyStore.h"
#include "core/Chat/Payloads/CardKinds.h"
#include "core/Services/Async/Async.h"
#include "core/Services/Coding/Overloaded.h"
#include "core/Services/Diagnostics/Logger.h"

#include <QMetaObject>
#include <QStringList>

namespace quillstead {

namespace {

// No routed result: a superseded job, or a card runsWithoutReview leaves to the user.
QCoro::Task<std::optional<HudRoutedResult>> nothing()
{
    co_return std::nullopt;
}

QCoro::Task<std::optional<HudRoutedResult>> routedIfApplied(QCoro::Task<ProposalStatus> apply,
                                                            std::optional<HudRoutedResult> routed)
{
    // Awaited into a variable: GCC 12 miscompiles a co_await inside an if condition.
    const ProposalStatus status = co_await std::move(apply);
    if (status != ProposalStatus::applied)
        co_return std::nullopt;
    co_return routed;
}

// Closes the HUD and brings the main window forward, where the cards wait.
void handToMainWindow(QPointer<AppCoordinator> self)
{
    QMetaObject::invokeMethod(
        self.data(),
        [self] {
            if (!self)
                return;
            self->hideHud();
            self->setPhase(CoordinatorPhase::idle());
            MainWindowOpener::openMain();
        },
        Qt::QueuedConnection);
}

} // namespace

bool AppCoordinator::needsCardReview(const InsertedProposal &proposal)
{
    return std::visit([](const auto &card) { return CardKindTable::needsCardReview(card.payload); }, proposal.value());
}

bool AppCoordinator::runsWithoutReview(const InsertedProposal &proposal)
{
    return std::visit(Overloaded{
                          [](const InsertedDraft &) { return false; },
                          [](const auto &card) { return CardKindTable::runsWithoutReview(card.payload); },
                      },
                      proposal.value());
}

std::optional<HudApprovalRequest> AppCoordinator::approvalRequest(const InsertedProposal &proposal)
{
    return std::visit(
        [](const auto &card) -> std::optional<HudApprovalRequest> {
            using Kind = VoiceCardKind<std::decay_t<decltype(card.payload)>>;
            if constexpr (std::is_void_v<typename Kind::Approval>)
                return std::nullopt;
            else
                return Kind::approval(card);
        },
        proposal.value());
}

void AppCoordinator::handleVoiceProposals(const QList<InsertedProposal> &proposals)
{
    m_routingWatchdog.disarm();
    const TurnSource source = std::exchange(turn.currentVoiceSource, TurnSource::hotkey);
    turn.lastVoiceUserMessageId.reset();
    if (source == TurnSource::omi) {
        autoExecuteProposals(proposals);
        return;
    }
    if (turn.pendingVoiceLogEntryId && !proposals.isEmpty()) {
        const InsertedProposal &first = proposals.first();
        VoiceLogStore::shared().attachOutcome(*turn.pendingVoiceLogEntryId, first.threadId(), first.messageId(),
                                              voiceRouteLabel(first));
    }
    turn.pendingVoiceLogEntryId.reset();
    const QPointer<AppCoordinator> self(this);
    if (proposals.isEmpty() || needsCardReview(proposals.first())) {
        handToMainWindow(self);
        return;
    }
    // Only the first proposal; the others stay cards in the chat.
    const InsertedProposal &first = proposals.first();
    const QList<ChatMessage> &messages = m_chat->messages();
    const auto found = std::find_if(messages.cbegin(), messages.cend(),
                                    [&](const ChatMessage &message) { return message.id == first.messageId(); });
    if (found != messages.cend()) {
        const std::optional<QString> reason = PolicyPreflight::blockReason(EffectivePolicyStore::shared().policy(),
                                                                           found->kind.value_or(MessageKind::text));
        if (reason) {
            m_services.hud->showCancelled(*reason);
            setPhase(CoordinatorPhase::idle());
            return;
        }
    }
    const std::optional<HudApprovalRequest> request = approvalRequest(first);
    if (!request) {
        hideHud();
        setPhase(CoordinatorPhase::idle());
        return;
    }
    setPhase(CoordinatorPhase::approving(first.messageId()));
    turn.currentApprovalRequest = request;
    turn.approvalHoldStart.reset();
    m_services.hud->showApproval(*request);
}

void AppCoordinator::routingTimedOut(qint64 token)
{
    if (token != turn.voiceTurnToken || !m_phase.is(CoordinatorPhase::Case::sending))
        return;
    qCCritical(Log::app, "routing watchdog fired after %.1fs — releasing HUD", routingWatchdogSeconds);
    // The late reply still arrives as cards in the chat; the voice side no longer reacts to it.
    m_chat->pendingVoiceProposalHandler = nullptr;
    m_chat->displacedVoiceProposalHandler = nullptr;
    turn.pendingVoiceLogEntryId.reset();
    turn.currentVoiceSource = TurnSource::hotkey;
    clearVoiceEdit();
    m_services.hud->showError(QStringLiteral("Still working — check the chat for the reply"), false);
    setPhase(CoordinatorPhase::idle());
}

void AppCoordinator::autoExecuteProposals(const QList<InsertedProposal> &proposals)
{
    detach(runAutoExecute(QPointer<AppCoordinator>(this), proposals), "AppCoordinator.autoExecuteProposals");
}

QCoro::Task<void> AppCoordinator::runAutoExecute(QPointer<AppCoordinator> self, QList<InsertedProposal> proposals)
{
    std::optional<HudRoutedResult> last;
    bool leftForReview = false;
    for (const InsertedProposal &proposal : proposals) {
        if (!self)
            co_return;
        // Sends, deletions, invitations and overwrites wait for the user's own decision in the chat.
        if (!runsWithoutReview(proposal)) {
            leftForReview = true;
            continue;
        }
        const std::optional<HudRoutedResult> routed = co_await autoExecuteOne(self, proposal);
        if (routed)
            last = routed;
    }
    if (!self)
        co_return;
    if (last && !leftForReview) {
        self->m_services.hud->showRouted(last->recipient, last->channel, last->summary);
    } else {
        self->hideHud();
        MainWindowOpener::openMain();
    }
    self->setPhase(CoordinatorPhase::idle());
}

QCoro::Task<std::optional<HudRoutedResult>> AppCoordinator::autoExecuteOne(QPointer<AppCoordinator> self,
                                                                           InsertedProposal proposal)
{
    constexpr ProposalApproval automatic = ProposalApproval::automatic;
    ChatProposals &cards = self->m_chat->proposals();
    const QString id = proposal.messageId();
    // Named, not a temporary of the awaited expression: GCC 12 destroys such a temporary twice when it throws.
    const auto apply = [&](const auto &card) {
        using Payload = std::decay_t<decltype(card.payload)>;
        if constexpr (std::is_same_v<Payload, DraftPayload>) {
            return nothing();
        } else {
            if (!CardKindTable::runsWithoutReview(card.payload)
                || (proposal.isCron() && cards.isSupersededCronCard(id)))
                return nothing();
            // The routed card reads as the HUD's card of the same proposal would; a kind without one shows none.
            const std::optional<HudApprovalRequest> request = approvalRequest(proposal);
            std::optional<HudRoutedResult> routed
                = request ? VoiceApprovalRules::routedCard(*request) : std::optional<HudRoutedResult>();
            if constexpr (requires { VoiceCardKind<Payload>::routedSummaryRunAlone(card.payload); }) {
                if (routed)
                    routed->summary = VoiceCardKind<Payload>::routedSummaryRunAlone(card.payload);
            }
            return routedIfApplied(cards.apply(id, automatic), std::move(routed));
        }
    };
    try {
        co_return co_await std::visit(apply, proposal.value());
    } catch (const std::exception &error) {
        qCWarning(Log::app, "autoExecuteOne: %s failed — %s", qPrintable(id), error.what());
    }
    co_return std::nullopt;
}

} // namespace quillstead
