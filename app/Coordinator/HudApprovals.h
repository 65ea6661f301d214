#pragma once

#include "core/Chat/Model/ChatWireEnums.h"
#include "core/Chat/Payloads/CardKinds.h"

#include <QString>

#include <optional>

namespace quillstead {

// What the voice panel's hold-to-approve card shows for one proposal. Every payload starts with the
// id of the chat message that holds the proposal (a delegation: the inserted draft); the coordinator
// builds the texts ready for display (VoiceCardKind). Kind is the card kind the request approves.
// Compared member by member: a new request counts as a change even when the kind stays.

struct HudDelegationApproval
{
    using Kind = DraftPayload;
    QString messageId;
    QString recipient;
    ThreadChannel channel = ThreadChannel::assistant;
    QString body;
    bool operator==(const HudDelegationApproval &) const = default;
};

struct HudCalendarApproval
{
    using Kind = CalendarProposalPayload;
    QString messageId;
    QString title;
    QString timeLabel;
    std::optional<QString> attendees;
    std::optional<QString> description;
    std::optional<QString> accountLabel;
    bool operator==(const HudCalendarApproval &) const = default;
};

struct HudCronApproval
{
    using Kind = CronProposalPayload;
    QString messageId;
    QString name;
    QString scheduleLabel;
    std::optional<QString> prompt;
    bool operator==(const HudCronApproval &) const = default;
};

struct HudReminderApproval
{
    using Kind = ReminderProposalPayload;
    QString messageId;
    QString message;
    QString whenLabel;
    QString channel;
    bool operator==(const HudReminderApproval &) const = default;
};

struct HudEmailApproval
{
    using Kind = EmailProposalPayload;
    QString messageId;
    QString recipientLabel;
    QString subject;
    QString body;
    bool isReply = false;
    std::optional<QString> bookingToken;
    std::optional<QString> signatureText;
    std::optional<QString> fromEmail;
    bool operator==(const HudEmailApproval &) const = default;
};

struct HudSlackApproval
{
    using Kind = SlackProposalPayload;
    QString messageId;
    QString target;
    QString body;
    bool isReply = false;
    std::optional<QString> bookingToken;
    bool operator==(const HudSlackApproval &) const = default;
};

struct HudDriveApproval
{
    using Kind = DriveProposalPayload;
    QString messageId;
    // Its label and symbol are the kind's own (CardKind<DriveProposalPayload>::vocabulary).
    DriveProposalPayload::Action action = DriveProposalPayload::Action::save;
    QString filename;
    std::optional<QString> detail;
    bool destructive = false;
    std::optional<QString> accountLabel;
    bool operator==(const HudDriveApproval &) const = default;
};

struct HudGmailModifyApproval
{
    using Kind = GmailModifyProposalPayload;
    QString messageId;
    QString actionLabel; // "Archive", "Mark as read", "Mark as unread"
    QString detail;
    std::optional<int> count;
    bool operator==(const HudGmailModifyApproval &) const = default;
};

struct HudLinearIssueApproval
{
    using Kind = LinearIssueProposalPayload;
    QString messageId;
    QString title;
    QString scopeLabel;
    std::optional<QString> descriptionPreview;
    std::optional<QString> accountLabel;
    bool operator==(const HudLinearIssueApproval &) const = default;
};

struct HudIntegrationWriteApproval
{
    using Kind = IntegrationWritePayload;
    QString messageId;
    QString integrationName;
    QString method;
    QString summary;
    bool operator==(const HudIntegrationWriteApproval &) const = default;
};

struct HudApprovalRequestApproval
{
    using Kind = ApprovalRequestPayload;
    QString messageId;
    QString title;
    QString actionLabel;
    int itemCount = 0;
    std::optional<QString> firstItemTitle;
    bool operator==(const HudApprovalRequestApproval &) const = default;
};

struct HudBrowserHandoffApproval
{
    using Kind = BrowserHandoffProposalPayload;
    QString messageId;
    QString threadId;
    QString site;
    QString reason;
    bool operator==(const HudBrowserHandoffApproval &) const = default;
};

struct HudBrowserApprovalApproval
{
    using Kind = BrowserApprovalProposalPayload;
    QString messageId;
    QString site;
    QString label;
    std::optional<QString> total;
    bool operator==(const HudBrowserApprovalApproval &) const = default;
};

} // namespace quillstead
