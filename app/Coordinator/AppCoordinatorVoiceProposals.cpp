// What the voice side does with the proposals of a spoken turn's reply: the first one becomes the
// HUD's hold-to-approve card (unless it needs the main window, is switched off or has no HUD form);
// a wearable turn, which has no key to hold, runs on its own only what neither sends, deletes nor
// overwrites. Also the routing watchdog that frees the HUD when no reply comes.

#include "app/Chat/ChatProposals.h"
#include "app/Coordinator/AppCoordinator.h"
#include "app/Coordinator/VoiceApprovalRules.h"
#include "app/Services/Desktop/MainWindowOpener.h"
#include "app/Services/VoiceLog/VoiceLogStore.h"
#include "core/Actions/Plugins/LinearIssuePlan.h"
#include "core/Actions/Plugins/ScheduleCardRules.h"
#include "core/Actions/Policy/ClientActionGate.h"
#include "core/Actions/Policy/EffectivePolicyStore.h"
#include "core/Chat/Payloads/CardKinds.h"
#include "core/Chat/Presentation/MailCardRules.h"
#include "core/Services/Async/Async.h"
#include "core/Services/Coding/Overloaded.h"
#include "core/Services/Diagnostics/Logger.h"

#include <QMetaObject>
#include <QStringList>

namespace quillstead {

namespace {

// Text made of white space alone counts as absent: "  " gives no value, while " a " gives "a". The
// approval cards use this for optional fields, so that a blank one is not passed on as a text.
std::optional<QString> trimmedOrNone(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    const QString trimmed = text->trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
}

QString scheduleLabel(const CronProposalPayload &payload)
{
    return CronCardRules::scheduleLabel(payload);
}

// The thread id decides the wording and the copies are only counted. A reply to Ann with two
// people in copy reads "Reply to Ann (+2 cc)"; a new mail without copies reads "To Ann".
QString emailRecipientLabel(const EmailProposalPayload &payload)
{
    QString label = (payload.threadId ? QStringLiteral("Reply to ") : QStringLiteral("To ")) + payload.to.displayName;
    if (!payload.cc.isEmpty())
        label += QStringLiteral(" (+") + QString::number(payload.cc.size()) + QStringLiteral(" cc)");
    return label;
}

// No routed result: a superseded job, or a card runsWithoutReview leaves to the user.
QCoro::Task<std::optional<HudRoutedResult>> nothing()
{
    // This is a coroutine and not a plain empty value because the visitor in autoExecuteOne must
    // return the same task type from each of its overloads.
    co_return std::nullopt;
}

// The caller builds the routed card before the outcome is known, and it is dropped here unless the
// status is applied. Both parameters are taken by value, so they live in this coroutine's frame
// while it waits.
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
    // The call is queued, so it runs from the event loop after the current handler has returned.
    // With the coordinator as context object Qt drops the call if the coordinator is destroyed
    // first; the lambda checks its own pointer as well.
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

// Asks whether a proposal is too much for the hold-to-approve card and must be seen in the main
// window. It is a different question from runsWithoutReview, which asks whether a wearable turn
// may apply the proposal with no approval at all.
bool AppCoordinator::needsCardReview(const InsertedProposal &proposal)
{
    return std::visit([](const auto &card) { return CardKindTable::needsCardReview(card.payload); }, proposal.value());
}

bool AppCoordinator::runsWithoutReview(const InsertedProposal &proposal)
{
    // A draft is no card and gets its own overload, which answers false, so a message to someone
    // else is never sent by a wearable turn. The non-template overload wins over the generic one
    // for that type.
    return std::visit(Overloaded{
                          [](const InsertedDraft &) { return false; },
                          [](const auto &card) { return CardKindTable::runsWithoutReview(card.payload); },
                      },
                      proposal.value());
}

std::optional<HudApprovalRequest> AppCoordinator::approvalRequest(const InsertedProposal &proposal)
{
    using Result = std::optional<HudApprovalRequest>;
    // Each type in the variant has its own overload and there is no generic one. A new proposal
    // type therefore doesn't compile until someone decides here whether it has a HUD form. The
    // explicit Result on the lambdas is needed because std::visit wants one common return type.
    return std::visit(
        Overloaded{
            [](const InsertedDraft &d) -> Result {
                return HudDelegationApproval{d.messageId, d.payload.recipient, d.payload.channel, d.payload.body};
            },
            [](const InsertedCard<CalendarProposalPayload> &c) -> Result {
                QStringList names;
                for (const auto &attendee : c.payload.attendees)
                    names << attendee.displayName;
                return HudCalendarApproval{c.messageId,
                                           c.payload.title,
                                           timeRangeLabel(c.payload.startIso, c.payload.endIso),
                                           names.isEmpty() ? std::nullopt
                                                           : std::optional<QString>(names.join(QStringLiteral(", "))),
                                           trimmedOrNone(c.payload.description),
                                           c.payload.fromAccount};
            },
            [](const InsertedCard<CronProposalPayload> &c) -> Result {
                return HudCronApproval{c.messageId, c.payload.name, scheduleLabel(c.payload),
                                       trimmedOrNone(c.payload.prompt)};
            },
            [](const InsertedCard<ReminderProposalPayload> &c) -> Result {
                return HudReminderApproval{c.messageId, c.payload.message, dateLabel(c.payload.whenIso),
                                           c.payload.channel};
            },
            [](const InsertedCard<EmailProposalPayload> &c) -> Result {
                // The signature is turned into plain text first and trimmed afterwards, so HTML
                // that leaves nothing but white space counts as no signature.
                std::optional<QString> signature;
                if (c.payload.signatureHtml && !c.payload.signatureHtml->isEmpty())
                    signature = trimmedOrNone(MailCardRules::stripHtmlToPlainText(*c.payload.signatureHtml));
                return HudEmailApproval{c.messageId,    emailRecipientLabel(c.payload), c.payload.subject,
                                        c.payload.body, c.payload.threadId.has_value(), c.payload.bookingToken,
                                        signature,      c.payload.fromAccountEmail};
            },
            [](const InsertedCard<SlackProposalPayload> &c) -> Result {
                return HudSlackApproval{c.messageId, c.payload.displayName, c.payload.body,
                                        c.payload.threadTs.has_value(), std::nullopt};
            },
            [](const InsertedCard<DriveProposalPayload> &c) -> Result {
                return HudDriveApproval{c.messageId,
                                        c.payload.action,
                                        c.payload.filename,
                                        driveApprovalDetail(c.payload),
                                        c.payload.action == DriveProposalPayload::Action::delete_,
                                        c.payload.fromAccount};
            },
            [](const InsertedCard<GmailModifyProposalPayload> &c) -> Result {
                // The count is given only when single messages are changed: three message ids give
                // 3. With a thread id the change is aimed at the thread, and the count is left
                // out.
                return HudGmailModifyApproval{
                    c.messageId, label(c.payload.action), c.payload.summary,
                    c.payload.threadId ? std::nullopt : std::optional<int>(int(c.payload.messageIds.size()))};
            },
            [](const InsertedCard<LinearIssueProposalPayload> &c) -> Result {
                return HudLinearIssueApproval{c.messageId, c.payload.title, LinearIssuePlan::scopeLabel(c.payload),
                                              trimmedOrNone(c.payload.description), c.payload.account};
            },
            [](const InsertedCard<BrowserHandoffProposalPayload> &c) -> Result {
                return HudBrowserHandoffApproval{c.messageId, c.threadId, c.payload.site, c.payload.reason};
            },
            [](const InsertedCard<BrowserApprovalProposalPayload> &c) -> Result {
                return HudBrowserApprovalApproval{c.messageId, c.payload.site, c.payload.label, c.payload.total};
            },
            [](const InsertedCard<IntegrationWritePayload> &c) -> Result {
                // The readable connection name is preferred; without one the connection's own
                // value is shown, so the card still says where the write goes.
                return HudIntegrationWriteApproval{c.messageId, c.payload.connectionName.value_or(c.payload.connection),
                                                   c.payload.method, c.payload.summary};
            },
            [](const InsertedCard<ApprovalRequestPayload> &c) -> Result {
                // The card gets the number of items and the title of the first as a sample. An
                // empty list gives 0 and no title, and the check for it must stay in front of
                // first(), which needs a non-empty list.
                return HudApprovalRequestApproval{
                    c.messageId, c.payload.title, c.payload.resolvedActionLabel(), int(c.payload.items.size()),
                    c.payload.items.isEmpty() ? std::nullopt : std::optional<QString>(c.payload.items.first().title)};
            },
            // A reply picker, a login request and a connect card have no HUD form.
            [](const InsertedCard<ReplyTargetPickerPayload> &) -> Result { return std::nullopt; },
            [](const InsertedCard<VaultRequestProposalPayload> &) -> Result { return std::nullopt; },
            [](const InsertedCard<ConnectIntegrationPayload> &) -> Result { return std::nullopt; },
        },
        proposal.value());
}

// Runs when the reply to a spoken command is there, queued by the handler that runCommandRelease
// installs. It ends in one of four ways: automatic execution, the main window, a cancelled notice
// or a closed HUD, or the approval card with the approving phase.
void AppCoordinator::handleVoiceProposals(const QList<InsertedProposal> &proposals)
{
    // The reply has come, so the watchdog is stopped before anything else; otherwise it could
    // still fire for a turn that has been answered.
    m_routingWatchdog.disarm();
    // The source is read and set back to the hotkey in one step. The old value decides this reply,
    // and the next turn doesn't inherit a wearable source from this one.
    const TurnSource source = std::exchange(turn.currentVoiceSource, TurnSource::hotkey);
    turn.lastVoiceUserMessageId.reset();
    if (source == TurnSource::omi) {
        autoExecuteProposals(proposals);
        return;
    }
    // The outcome is logged before the checks below, so a proposal that ends up in the main window
    // or is blocked by the policy still appears in the voice log with its route.
    if (turn.pendingVoiceLogEntryId && !proposals.isEmpty()) {
        const InsertedProposal &first = proposals.first();
        VoiceLogStore::shared().attachOutcome(*turn.pendingVoiceLogEntryId, first.threadId(), first.messageId(),
                                              voiceRouteLabel(first));
    }
    turn.pendingVoiceLogEntryId.reset();
    const QPointer<AppCoordinator> self(this);
    // A reply without proposals, such as a plain answer, also goes to the main window, since there
    // is nothing to approve in the HUD. The empty check must come first, because first() needs an
    // element.
    if (proposals.isEmpty() || needsCardReview(proposals.first())) {
        handToMainWindow(self);
        return;
    }
    // Only the first proposal; the others stay cards in the chat.
    const InsertedProposal &first = proposals.first();
    // The policy judges by the kind of the chat message, which is looked up here by the proposal's
    // message id. A message without a kind is judged as text.
    const QList<ChatMessage> &messages = m_chat->messages();
    const auto found = std::find_if(messages.cbegin(), messages.cend(),
                                    [&](const ChatMessage &message) { return message.id == first.messageId(); });
    if (found != messages.cend()) {
        const std::optional<QString> reason = PolicyPreflight::blockReason(EffectivePolicyStore::shared().policy(),
                                                                           found->kind.value_or(MessageKind::text));
        // A blocked action is refused before an approval card is shown, so the user isn't asked to
        // hold the key for something the policy forbids. The reason text goes to the HUD.
        if (reason) {
            m_services.hud->showCancelled(*reason);
            setPhase(CoordinatorPhase::idle());
            return;
        }
    }
    // An empty request means that the proposal's type has no HUD form. The HUD is then closed and
    // the phase set to idle; staying in sending would leave the voice side waiting for a reply
    // that has already come.
    const std::optional<HudApprovalRequest> request = approvalRequest(first);
    if (!request) {
        hideHud();
        setPhase(CoordinatorPhase::idle());
        return;
    }
    setPhase(CoordinatorPhase::approving(first.messageId()));
    turn.currentApprovalRequest = request;
    // Any start time left from an earlier hold is cleared, so the hold for this card is measured
    // from its own key press.
    turn.approvalHoldStart.reset();
    m_services.hud->showApproval(*request);
}

// Called by the watchdog that runCommandRelease arms after a transcript is sent. It gives up only
// the voice side's wait and does not stop the chat's work on the reply.
void AppCoordinator::routingTimedOut(qint64 token)
{
    // The token ties the timer to its turn. If it was armed with token 4 and a newer send has
    // raised the counter to 5, the call returns and the newer turn keeps its HUD. The phase check
    // does the same for a turn that is past sending.
    if (token != turn.voiceTurnToken || !m_phase.is(CoordinatorPhase::Case::sending))
        return;
    qCCritical(Log::app, "routing watchdog fired after %.1fs — releasing HUD", routingWatchdogSeconds);
    // The late reply still arrives as cards in the chat; the voice side no longer reacts to it.
    m_chat->pendingVoiceProposalHandler = nullptr;
    m_chat->displacedVoiceProposalHandler = nullptr;
    // Whatever the turn still held is dropped here, as handleVoiceProposals will not run for it:
    // the log entry waiting for an outcome, the source and a voice edit.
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

// The coordinator may be destroyed during any co_await, so it is held by a guarded pointer that is
// checked again after waiting. The list is taken by value, because the caller's reference may be
// gone by the time the coroutine resumes.
QCoro::Task<void> AppCoordinator::runAutoExecute(QPointer<AppCoordinator> self, QList<InsertedProposal> proposals)
{
    std::optional<HudRoutedResult> last;
    bool leftForReview = false;
    for (const InsertedProposal &proposal : proposals) {
        if (!self)
            co_return;
        // Sends, deletions, invitations and overwrites wait for the user's own decision in the chat.
        if (!runsWithoutReview(proposal)) {
            // One proposal left to the user is enough to open the main window at the end, even if
            // others were applied. The loop goes on, so the remaining ones still get their turn.
            leftForReview = true;
            continue;
        }
        // The proposals run one after another: the next is not started before this one has
        // finished or failed.
        const std::optional<HudRoutedResult> routed = co_await autoExecuteOne(self, proposal);
        if (routed)
            last = routed;
    }
    if (!self)
        co_return;
    // The HUD has room for one result, so the last applied one is shown. With two applied it names
    // the second; with two applied and one left for review the main window opens instead, as it
    // does when nothing was applied.
    if (last && !leftForReview) {
        self->m_services.hud->showRouted(last->recipient, last->channel, last->summary);
    } else {
        self->hideHud();
        MainWindowOpener::openMain();
    }
    self->setPhase(CoordinatorPhase::idle());
}

// Applies one proposal that runAutoExecute has cleared with runsWithoutReview. The overloads
// answering nothing() are a second barrier: even if that rule let such a type through, it would
// not be run here. The proposal is a copy in this frame, which the lambdas refer to during the
// wait.
QCoro::Task<std::optional<HudRoutedResult>> AppCoordinator::autoExecuteOne(QPointer<AppCoordinator> self,
                                                                           InsertedProposal proposal)
{
    constexpr ProposalApproval automatic = ProposalApproval::automatic;
    ChatProposals &cards = self->m_chat->proposals();
    const QString id = proposal.messageId();
    // The routed card reads as the HUD's card of the same proposal would (Drive's summary aside).
    const auto routed = [&] { return VoiceApprovalRules::routedCard(*approvalRequest(proposal)); };
    // Named, not a temporary of the awaited expression: GCC 12 destroys such a temporary twice when it throws.
    const Overloaded apply{
        [&](const InsertedDraft &) { return nothing(); },
        [&](const InsertedCard<CalendarProposalPayload> &) {
            // The helper routed() dereferences the result of approvalRequest, so it may be called
            // only for types that have a HUD form. The overloads for the reply picker, the vault
            // request and the connect card must not use it.
            return routedIfApplied(cards.apply(id, automatic), routed());
        },
        [&](const InsertedCard<CronProposalPayload> &) {
            // A schedule card that has been superseded is skipped, so an outdated version of the
            // job isn't applied on its own.
            return cards.isSupersededCronCard(id) ? nothing() : routedIfApplied(cards.apply(id, automatic), routed());
        },
        [&](const InsertedCard<ReminderProposalPayload> &) {
            return routedIfApplied(cards.apply(id, automatic), routed());
        },
        [&](const InsertedCard<EmailProposalPayload> &) { return nothing(); },
        [&](const InsertedCard<SlackProposalPayload> &) { return nothing(); },
        [&](const InsertedCard<ReplyTargetPickerPayload> &) { return nothing(); },
        [&](const InsertedCard<DriveProposalPayload> &c) {
            // Run on its own, the change is told by its summary, where the held card shows its detail.
            std::optional<HudRoutedResult> result = routed();
            result->summary = c.payload.summary;
            return routedIfApplied(cards.apply(id, automatic), std::move(result));
        },
        [&](const InsertedCard<GmailModifyProposalPayload> &) {
            return routedIfApplied(cards.apply(id, automatic), routed());
        },
        [&](const InsertedCard<LinearIssueProposalPayload> &) { return nothing(); },
        [&](const InsertedCard<BrowserHandoffProposalPayload> &) { return nothing(); },
        [&](const InsertedCard<BrowserApprovalProposalPayload> &) { return nothing(); },
        [&](const InsertedCard<VaultRequestProposalPayload> &) { return nothing(); },
        [&](const InsertedCard<ConnectIntegrationPayload> &) { return nothing(); },
        [&](const InsertedCard<IntegrationWritePayload> &) { return nothing(); },
        [&](const InsertedCard<ApprovalRequestPayload> &) { return nothing(); },
    };
    // The try covers both the call that creates the task and the wait for it. A failure is logged
    // and becomes an empty result, so one failing proposal doesn't stop the ones after it in
    // runAutoExecute.
    try {
        co_return co_await std::visit(apply, proposal.value());
    } catch (const std::exception &error) {
        qCWarning(Log::app, "autoExecuteOne: %s failed — %s", qPrintable(id), error.what());
    }
    co_return std::nullopt;
}

} // namespace quillstead
