#pragma once

#include "core/Chat/Model/ChatWireEnums.h"
#include "core/Chat/Payloads/DriveProposalPayload.h"

#include <QString>

#include <optional>
#include <variant>

namespace quillstead {

// What the voice panel's hold-to-approve card shows for one proposal. Every payload starts with the
// id of the chat message that holds the proposal (a delegation: the inserted draft); the coordinator
// builds the texts ready for display. Compared member by member: a new request counts as a change
// even when the kind stays.

struct HudDelegationApproval
{
    QString messageId;
    QString recipient;
    ThreadChannel channel = ThreadChannel::assistant;
    QString body;
    bool operator==(const HudDelegationApproval &) const = default;
};

struct HudCalendarApproval
{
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
    QString messageId;
    QString name;
    QString scheduleLabel;
    std::optional<QString> prompt;
    bool operator==(const HudCronApproval &) const = default;
};

struct HudReminderApproval
{
    QString messageId;
    QString message;
    QString whenLabel;
    QString channel;
    bool operator==(const HudReminderApproval &) const = default;
};

struct HudEmailApproval
{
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
    QString messageId;
    QString target;
    QString body;
    bool isReply = false;
    std::optional<QString> bookingToken;
    bool operator==(const HudSlackApproval &) const = default;
};

struct HudDriveApproval
{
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
    QString messageId;
    QString actionLabel; // "Archive", "Mark as read", "Mark as unread"
    QString detail;
    std::optional<int> count;
    bool operator==(const HudGmailModifyApproval &) const = default;
};

struct HudLinearIssueApproval
{
    QString messageId;
    QString title;
    QString scopeLabel;
    std::optional<QString> descriptionPreview;
    std::optional<QString> accountLabel;
    bool operator==(const HudLinearIssueApproval &) const = default;
};

struct HudIntegrationWriteApproval
{
    QString messageId;
    QString integrationName;
    QString method;
    QString summary;
    bool operator==(const HudIntegrationWriteApproval &) const = default;
};

struct HudApprovalRequestApproval
{
    QString messageId;
    QString title;
    QString actionLabel;
    int itemCount = 0;
    std::optional<QString> firstItemTitle;
    bool operator==(const HudApprovalRequestApproval &) const = default;
};

struct HudBrowserHandoffApproval
{
    QString messageId;
    QString threadId;
    QString site;
    QString reason;
    bool operator==(const HudBrowserHandoffApproval &) const = default;
};

struct HudBrowserApprovalApproval
{
    QString messageId;
    QString site;
    QString label;
    std::optional<QString> total;
    bool operator==(const HudBrowserApprovalApproval &) const = default;
};

// The thirteen kinds, in this order; a view that switches on them with std::visit fails to compile
// when a kind has no branch.
using HudApprovalRequest
    = std::variant<HudDelegationApproval, HudCalendarApproval, HudCronApproval, HudReminderApproval, HudEmailApproval,
                   HudSlackApproval, HudDriveApproval, HudGmailModifyApproval, HudLinearIssueApproval,
                   HudIntegrationWriteApproval, HudApprovalRequestApproval, HudBrowserHandoffApproval,
                   HudBrowserApprovalApproval>;

inline const QString &messageIdOf(const HudApprovalRequest &request)
{
    return std::visit([](const auto &payload) -> const QString & { return payload.messageId; }, request);
}

} // namespace quillstead
