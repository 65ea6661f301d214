#pragma once

// What the voice side makes of each card kind: the voice panel's hold-to-approve card, or that the
// kind has none and waits in the chat (Approval is void), and the label the voice log files the turn
// under. The delegation draft and every proposal kind of CardKinds state theirs; the table check
// below names a kind that does not.

#include "app/Coordinator/HudApprovals.h"
#include "core/Chat/Payloads/InsertedCards.h"

#include <QString>

#include <concepts>
#include <type_traits>
#include <variant>

namespace quillstead {

template <typename Payload>
struct VoiceCardKind; // deliberately undefined: each kind states its own

template <>
struct VoiceCardKind<DraftPayload>
{
    using Approval = HudDelegationApproval;
    static Approval approval(const InsertedDraft &draft);
    static QString routeLabel(const DraftPayload &draft);
};

template <>
struct VoiceCardKind<CalendarProposalPayload>
{
    using Approval = HudCalendarApproval;
    static Approval approval(const InsertedCard<CalendarProposalPayload> &card);
    static QString routeLabel(const CalendarProposalPayload &event);
};

template <>
struct VoiceCardKind<CronProposalPayload>
{
    using Approval = HudCronApproval;
    static Approval approval(const InsertedCard<CronProposalPayload> &card);
    static QString routeLabel(const CronProposalPayload &cron);
};

template <>
struct VoiceCardKind<ReminderProposalPayload>
{
    using Approval = HudReminderApproval;
    static Approval approval(const InsertedCard<ReminderProposalPayload> &card);
    static QString routeLabel(const ReminderProposalPayload &reminder);
};

template <>
struct VoiceCardKind<EmailProposalPayload>
{
    using Approval = HudEmailApproval;
    static Approval approval(const InsertedCard<EmailProposalPayload> &card);
    static QString routeLabel(const EmailProposalPayload &email);
};

template <>
struct VoiceCardKind<GmailModifyProposalPayload>
{
    using Approval = HudGmailModifyApproval;
    static Approval approval(const InsertedCard<GmailModifyProposalPayload> &card);
    static QString routeLabel(const GmailModifyProposalPayload &change);
};

template <>
struct VoiceCardKind<LinearIssueProposalPayload>
{
    using Approval = HudLinearIssueApproval;
    static Approval approval(const InsertedCard<LinearIssueProposalPayload> &card);
    static QString routeLabel(const LinearIssueProposalPayload &issue);
};

template <>
struct VoiceCardKind<BrowserHandoffProposalPayload>
{
    using Approval = HudBrowserHandoffApproval;
    static Approval approval(const InsertedCard<BrowserHandoffProposalPayload> &card);
    static QString routeLabel(const BrowserHandoffProposalPayload &handoff);
};

template <>
struct VoiceCardKind<BrowserApprovalProposalPayload>
{
    using Approval = HudBrowserApprovalApproval;
    static Approval approval(const InsertedCard<BrowserApprovalProposalPayload> &card);
    static QString routeLabel(const BrowserApprovalProposalPayload &purchase);
};

template <>
struct VoiceCardKind<VaultRequestProposalPayload>
{
    using Approval = void; // the login is typed into the card
    static QString routeLabel(const VaultRequestProposalPayload &request);
};

template <>
struct VoiceCardKind<SlackProposalPayload>
{
    using Approval = HudSlackApproval;
    static Approval approval(const InsertedCard<SlackProposalPayload> &card);
    static QString routeLabel(const SlackProposalPayload &message);
};

template <>
struct VoiceCardKind<DriveProposalPayload>
{
    using Approval = HudDriveApproval;
    static Approval approval(const InsertedCard<DriveProposalPayload> &card);
    static QString routeLabel(const DriveProposalPayload &change);
    // Run on its own, the change is told by its summary, where the held card shows its detail.
    static QString routedSummaryRunAlone(const DriveProposalPayload &change) { return change.summary; }
};

template <>
struct VoiceCardKind<ConnectIntegrationPayload>
{
    using Approval = void; // connecting asks for a key or a sign-in in the main window
    static QString routeLabel(const ConnectIntegrationPayload &connect);
};

template <>
struct VoiceCardKind<IntegrationWritePayload>
{
    using Approval = HudIntegrationWriteApproval;
    static Approval approval(const InsertedCard<IntegrationWritePayload> &card);
    static QString routeLabel(const IntegrationWritePayload &write);
};

template <>
struct VoiceCardKind<ApprovalRequestPayload>
{
    using Approval = HudApprovalRequestApproval;
    static Approval approval(const InsertedCard<ApprovalRequestPayload> &card);
    static QString routeLabel(const ApprovalRequestPayload &request);
};

template <>
struct VoiceCardKind<ReplyTargetPickerPayload>
{
    using Approval = void; // the person picks the thread in the chat
    static QString routeLabel(const ReplyTargetPickerPayload &picker);
};

namespace VoiceCardKinds {

template <typename P>
concept Described = requires(const P &payload)
{
    typename VoiceCardKind<P>::Approval;
    {
        VoiceCardKind<P>::routeLabel(payload)
        } -> std::same_as<QString>;
};

template <typename Kinds>
inline constexpr bool everyProposalKindDescribed = false;
template <typename... P>
inline constexpr bool everyProposalKindDescribed<std::variant<P...>> = ((!isProposalCard<P>() || Described<P>)&&...);

static_assert(Described<DraftPayload> && everyProposalKindDescribed<CardKinds>,
              "every proposal kind of CardKinds states its VoiceCardKind");

// The hold-to-approve cards of the kinds that have one, the draft's first, then in CardKinds' order.
template <typename P, bool = isProposalCard<P>()>
struct ApprovalOf
{
    using type = std::variant<>;
};
template <typename P>
struct ApprovalOf<P, true>
{
    using Approval = typename VoiceCardKind<P>::Approval;
    using type = std::conditional_t<std::is_void_v<Approval>, std::variant<>, std::variant<Approval>>;
};

template <typename Kinds>
struct Approvals;
template <typename... P>
struct Approvals<std::variant<P...>>
{
    using type = typename InsertedCardsDetail::Joined<std::variant<HudDelegationApproval>,
                                                      typename ApprovalOf<P>::type...>::type;
};

} // namespace VoiceCardKinds

} // namespace quillstead
