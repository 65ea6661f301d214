#pragma once

// The cards interception inserted for one finished reply, as handed to a waiting voice turn.

#include "core/Chat/Payloads/ProposalPayloadKinds.h"

#include <QString>
#include <variant>

namespace quillstead {

// A delegation draft (kind draft) that interception put into a thread.
struct InsertedDraft
{
    QString threadId;
    QString messageId;
    DraftPayload payload;
    bool operator==(const InsertedDraft &) const = default;
};

// A proposal message of payload type P that interception put into a thread.
template <typename P>
struct InsertedCard
{
    QString threadId;
    QString messageId;
    P payload;
    bool operator==(const InsertedCard &) const = default;
};

// One alternative per card a reply can produce, in this order: delegation, calendar, cron, reminder,
// email, slack, replyPicker, drive, gmailModify, linearIssue, browserHandoff, browserApproval,
// vaultRequest, connectIntegration, integrationWrite, approvalRequest.
class InsertedProposal
{
public:
    using Value = std::variant<InsertedDraft, InsertedCard<CalendarProposalPayload>, InsertedCard<CronProposalPayload>,
                               InsertedCard<ReminderProposalPayload>, InsertedCard<EmailProposalPayload>,
                               InsertedCard<SlackProposalPayload>, InsertedCard<ReplyTargetPickerPayload>,
                               InsertedCard<DriveProposalPayload>, InsertedCard<GmailModifyProposalPayload>,
                               InsertedCard<LinearIssueProposalPayload>, InsertedCard<BrowserHandoffProposalPayload>,
                               InsertedCard<BrowserApprovalProposalPayload>, InsertedCard<VaultRequestProposalPayload>,
                               InsertedCard<ConnectIntegrationPayload>, InsertedCard<IntegrationWritePayload>,
                               InsertedCard<ApprovalRequestPayload>>;

    InsertedProposal(Value value)
        : m_value(std::move(value))
    {
    }

    const Value &value() const { return m_value; }
    const QString &messageId() const
    {
        return std::visit([](const auto &card) -> const QString & { return card.messageId; }, m_value);
    }
    const QString &threadId() const
    {
        return std::visit([](const auto &card) -> const QString & { return card.threadId; }, m_value);
    }
    bool isCron() const { return std::holds_alternative<InsertedCard<CronProposalPayload>>(m_value); }

    bool operator==(const InsertedProposal &) const = default;

private:
    Value m_value;
};

} // namespace quillstead
