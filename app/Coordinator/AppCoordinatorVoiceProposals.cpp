// What the voice side does with the proposals of a spoken turn's reply: the first one becomes the
// HUD's hold-to-approve card (unless it needs the main window, is switched off or has no HUD form);
// a wearable turn, which has no key to hold, runs on its own only what neither sends, deletes nor
// overwrites. Also the routing watchdog that frees the HUD when no reply comes.

#include "app/Chat/ChatProposals.h"
#include "app/Coordinator/AppCoordinator.h"
#include "app/Coordinator/VoiceApprovalRules.h"
#include "app/Services/Desktop/MainWindowOpener.h"
#include "app/Services/VoiceLog/VoiceLogStore.h"
#include "core/Actions/Plugins/GmailModifyPlan.h"
#include "core/Actions/Plugins/LinearIssuePlan.h"
#include "core/Actions/Plugins/ScheduleCardRules.h"
#include "core/Actions/Policy/ClientActionGate.h"
#include "core/Actions/Policy/EffectivePolicyStore.h"
#include "core/Chat/Presentation/MailCardRules.h"
#include "core/Services/Async/Async.h"
#include "core/Services/Coding/Overloaded.h"
#include "core/Services/Diagnostics/Logger.h"

#include <QMetaObject>
#include <QStringList>

namespace quillstead {

namespace {

std::optional<QString> trimmedOrNone(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    const QString trimmed = text->trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
}

QString scheduleLabel(const CronProposalPayload &payload)
{
    return CronCardRules::friendlyCron(payload.schedule).value_or(payload.schedule);
}

QString driveActionLabel(DriveProposalPayload::Action action)
{
    using Action = DriveProposalPayload::Action;
    switch (action) {
    case Action::save:
        return QStringLiteral("Save");
    case Action::update:
        return QStringLiteral("Replace");
    case Action::rename:
        return QStringLiteral("Rename");
    case Action::move:
        return QStringLiteral("Move");
    case Action::delete_:
        return QStringLiteral("Trash");
    case Action::createFolder:
        return QStringLiteral("New folder");
    }
    return QString();
}

QString emailRecipientLabel(const EmailProposalPayload &payload)
{
    QString label = (payload.threadId ? QStringLiteral("Reply to ") : QStringLiteral("To ")) + payload.to.displayName;
    if (!payload.cc.isEmpty())
        label += QStringLiteral(" (+") + QString::number(payload.cc.size()) + QStringLiteral(" cc)");
    return label;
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
    if (const auto *draft = std::get_if<InsertedDraft>(&proposal.value()))
        return draft->payload.recipientUnverified.value_or(false) || draft->payload.placeholderUnfilled.value_or(false);
    if (const auto *email = std::get_if<InsertedCard<EmailProposalPayload>>(&proposal.value()))
        return email->payload.recipientUnverified.value_or(false) || email->payload.placeholderUnfilled.value_or(false);
    return false;
}

bool AppCoordinator::runsWithoutReview(const InsertedProposal &proposal)
{
    using Drive = DriveProposalPayload::Action;
    return std::visit(Overloaded{
                          [](const InsertedCard<CalendarProposalPayload> &c) { return c.payload.attendees.isEmpty(); },
                          [](const InsertedCard<CronProposalPayload> &) { return true; },
                          [](const InsertedCard<ReminderProposalPayload> &) { return true; },
                          [](const InsertedCard<GmailModifyProposalPayload> &) { return true; },
                          [](const InsertedCard<DriveProposalPayload> &c) {
                              return c.payload.action != Drive::update && c.payload.action != Drive::delete_;
                          },
                          [](const auto &) { return false; },
                      },
                      proposal.value());
}

std::optional<HudApprovalRequest> AppCoordinator::approvalRequest(const InsertedProposal &proposal)
{
    using Result = std::optional<HudApprovalRequest>;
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
                                        driveActionLabel(c.payload.action),
                                        c.payload.filename,
                                        driveApprovalDetail(c.payload),
                                        c.payload.action == DriveProposalPayload::Action::delete_,
                                        c.payload.fromAccount};
            },
            [](const InsertedCard<GmailModifyProposalPayload> &c) -> Result {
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
                return HudIntegrationWriteApproval{c.messageId, c.payload.connectionName.value_or(c.payload.connection),
                                                   c.payload.method, c.payload.summary};
            },
            [](const InsertedCard<ApprovalRequestPayload> &c) -> Result {
                return HudApprovalRequestApproval{
                    c.messageId, c.payload.title, c.payload.resolvedActionLabel(), int(c.payload.items.size()),
                    c.payload.items.isEmpty() ? std::nullopt : std::optional<QString>(c.payload.items.first().title)};
            },
            // A reply picker, a login request and a connect card have no HUD form.
            [](const auto &) -> Result { return std::nullopt; },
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
    ProposalStatus status = ProposalStatus::failed;
    std::optional<HudRoutedResult> routed;
    try {
        if (const auto *c = std::get_if<InsertedCard<CalendarProposalPayload>>(&proposal.value())) {
            status = co_await cards.applyCalendarProposal(id, automatic);
            routed = HudRoutedResult{c->payload.title, QStringLiteral("Calendar"),
                                     timeRangeLabel(c->payload.startIso, c->payload.endIso)};
        } else if (const auto *c = std::get_if<InsertedCard<CronProposalPayload>>(&proposal.value())) {
            if (cards.isSupersededCronCard(id))
                co_return std::nullopt;
            status = co_await cards.applyCronProposal(id, automatic);
            routed = HudRoutedResult{c->payload.name, QStringLiteral("Scheduled"), scheduleLabel(c->payload)};
        } else if (const auto *c = std::get_if<InsertedCard<ReminderProposalPayload>>(&proposal.value())) {
            status = co_await cards.applyReminderProposal(id, automatic);
            routed = HudRoutedResult{c->payload.message, QStringLiteral("Reminder · ") + c->payload.channel,
                                     dateLabel(c->payload.whenIso)};
        } else if (const auto *c = std::get_if<InsertedCard<DriveProposalPayload>>(&proposal.value())) {
            status = co_await cards.applyDriveProposal(id, automatic);
            routed
                = HudRoutedResult{c->payload.filename, QStringLiteral("Drive · ") + driveActionLabel(c->payload.action),
                                  c->payload.summary};
        } else if (const auto *c = std::get_if<InsertedCard<GmailModifyProposalPayload>>(&proposal.value())) {
            status = co_await cards.applyGmailModifyProposal(id, automatic);
            routed = HudRoutedResult{
                c->payload.summary, QStringLiteral("Gmail · ") + label(c->payload.action),
                GmailModifyPlan::scopeLabel(c->payload.messageIds.size(), c->payload.threadId.has_value())};
        } else {
            // Everything else needs the user: runsWithoutReview keeps it from here.
            co_return std::nullopt;
        }
    } catch (const std::exception &error) {
        qCWarning(Log::app, "autoExecuteOne: %s failed — %s", qPrintable(id), error.what());
        co_return std::nullopt;
    }
    if (status != ProposalStatus::applied)
        co_return std::nullopt;
    co_return routed;
}

} // namespace quillstead
