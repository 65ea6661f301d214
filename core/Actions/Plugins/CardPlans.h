#pragma once

// The reader of each proposal card's tag fields, one overload per kind the proposal pass walks: the
// reply's parser and the plugin maker both take it from here, so a kind has its plan in one place and
// a kind without one does not compile. Some read into the encoded proposal, the others into their
// payload's plan result; `readsIntoOutcome` tells which.

#include "core/Actions/ActionTags/ApprovalRequestParsing.h"
#include "core/Actions/ActionTags/ConnectIntegrationProposal.h"
#include "core/Actions/ActionTags/ProposalBuilders.h"
#include "core/Actions/Plugins/BrowserHandoffPlan.h"
#include "core/Actions/Plugins/GmailModifyPlan.h"
#include "core/Actions/Plugins/LinearIssuePlan.h"
#include "core/Actions/Plugins/PurchasePlan.h"
#include "core/Actions/Plugins/VaultRequestPlan.h"

#include <type_traits>

namespace quillstead::CardPlans {

using Outcome = TagProposalParser::Outcome;

inline auto plan(std::type_identity<CalendarProposalPayload>)
{
    return &TagProposalParser::proposeCalendar;
}
inline auto plan(std::type_identity<CronProposalPayload>)
{
    return &TagProposalParser::proposeCron;
}
inline auto plan(std::type_identity<ReminderProposalPayload>)
{
    return &TagProposalParser::proposeReminder;
}
inline auto plan(std::type_identity<EmailProposalPayload>)
{
    return &TagProposalParser::proposeGmail;
}
inline auto plan(std::type_identity<SlackProposalPayload>)
{
    return &TagProposalParser::proposeSlack;
}
inline auto plan(std::type_identity<DriveProposalPayload>)
{
    return &TagProposalParser::proposeDrive;
}
inline auto plan(std::type_identity<IntegrationWritePayload>)
{
    return &TagProposalParser::proposeIntegrationWrite;
}
inline auto plan(std::type_identity<ReplyTargetPickerPayload>)
{
    return &TagProposalParser::proposeReplyPicker;
}
inline auto plan(std::type_identity<GmailModifyProposalPayload>)
{
    return &GmailModifyPlan::parse;
}
inline auto plan(std::type_identity<LinearIssueProposalPayload>)
{
    return &LinearIssuePlan::parse;
}
inline auto plan(std::type_identity<BrowserHandoffProposalPayload>)
{
    return &BrowserHandoffPlan::parse;
}
inline auto plan(std::type_identity<BrowserApprovalProposalPayload>)
{
    return &PurchasePlan::parse;
}
inline auto plan(std::type_identity<VaultRequestProposalPayload>)
{
    return &VaultRequestPlan::parse;
}
inline auto plan(std::type_identity<ApprovalRequestPayload>)
{
    return &ApprovalRequestParsing::parse;
}
inline auto plan(std::type_identity<ConnectIntegrationPayload>)
{
    return &ConnectIntegrationProposal::propose;
}

template <typename P>
inline constexpr bool readsIntoOutcome
    = std::is_same_v<decltype(plan(std::type_identity<P>())), Outcome (*)(const TagFields &)>;

} // namespace quillstead::CardPlans
