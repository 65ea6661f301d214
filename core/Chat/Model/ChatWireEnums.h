#pragma once

// The closed vocabularies of a conversation and their fixed wire strings. The strings are the
// contract with stored files and the backend: never rename one. Generic operations (rawValue,
// fromRawValue<E>, allCases<E>) and the JSON form come from ChatDateCoding.h.

#include "core/Services/Coding/ChatDateCoding.h"

#include <QList>
#include <QString>
#include <array>
#include <optional>
#include <string_view>
#include <utility>

namespace quillstead {

enum class MessageRole { user, assistant, external };

enum class MessageStatus { pending, sending, sent, failed };

enum class MessageKind {
    text,
    draft,
    sent,
    externalReply,
    taskResult,
    delegationLink,
    calendarProposal,
    cronProposal,
    reminderProposal,
    calendarEventsView,
    emailProposal,
    slackProposal,
    replyTargetPicker,
    catchupDraft,
    saveSkillProposal,
    driveProposal,
    personalTask,
    connectIntegration,
    integrationWrite,
    gmailModifyProposal,
    linearIssueProposal,
    browserHandoffProposal,
    browserApprovalProposal,
    vaultRequestProposal,
    approvalRequest,
    contextGather,
};

enum class ProposalStatus { pending, executing, applied, failed, rejected };

enum class ThreadChannel { assistant, slack, imessage, email, sms, outlook, teams, linear, notion, project };

enum class ThreadStatus { active, awaitingReply, newReply, closed };

enum class TurnSource { hotkey, omi };

// Who approved a proposal or draft; has wire strings but no JSON form.
enum class ProposalApproval { user, automatic };

template <>
struct WireEnumTraits<MessageRole>
{
    static constexpr std::string_view typeName = "MessageRole";
    static constexpr std::array cases{
        std::pair{MessageRole::user, std::string_view("user")},
        std::pair{MessageRole::assistant, std::string_view("assistant")},
        std::pair{MessageRole::external, std::string_view("external")},
    };
};

template <>
struct WireEnumTraits<MessageStatus>
{
    static constexpr std::string_view typeName = "MessageStatus";
    static constexpr std::array cases{
        std::pair{MessageStatus::pending, std::string_view("pending")},
        std::pair{MessageStatus::sending, std::string_view("sending")},
        std::pair{MessageStatus::sent, std::string_view("sent")},
        std::pair{MessageStatus::failed, std::string_view("failed")},
    };
};

template <>
struct WireEnumTraits<MessageKind>
{
    static constexpr std::string_view typeName = "MessageKind";
    // The newer kinds are snake_case and do not follow the case names mechanically.
    static constexpr std::array cases{
        std::pair{MessageKind::text, std::string_view("text")},
        std::pair{MessageKind::draft, std::string_view("draft")},
        std::pair{MessageKind::sent, std::string_view("sent")},
        std::pair{MessageKind::externalReply, std::string_view("externalReply")},
        std::pair{MessageKind::taskResult, std::string_view("taskResult")},
        std::pair{MessageKind::delegationLink, std::string_view("delegationLink")},
        std::pair{MessageKind::calendarProposal, std::string_view("calendarProposal")},
        std::pair{MessageKind::cronProposal, std::string_view("cronProposal")},
        std::pair{MessageKind::reminderProposal, std::string_view("reminderProposal")},
        std::pair{MessageKind::calendarEventsView, std::string_view("calendarEventsView")},
        std::pair{MessageKind::emailProposal, std::string_view("emailProposal")},
        std::pair{MessageKind::slackProposal, std::string_view("slackProposal")},
        std::pair{MessageKind::replyTargetPicker, std::string_view("replyTargetPicker")},
        std::pair{MessageKind::catchupDraft, std::string_view("catchup_draft")},
        std::pair{MessageKind::saveSkillProposal, std::string_view("save_skill_proposal")},
        std::pair{MessageKind::driveProposal, std::string_view("drive_proposal")},
        std::pair{MessageKind::personalTask, std::string_view("personal_task")},
        std::pair{MessageKind::connectIntegration, std::string_view("connect_integration")},
        std::pair{MessageKind::integrationWrite, std::string_view("integration_write")},
        std::pair{MessageKind::gmailModifyProposal, std::string_view("gmail_modify_proposal")},
        std::pair{MessageKind::linearIssueProposal, std::string_view("linear_create_issue_proposal")},
        std::pair{MessageKind::browserHandoffProposal, std::string_view("browser_handoff_proposal")},
        std::pair{MessageKind::browserApprovalProposal, std::string_view("browser_approval_proposal")},
        std::pair{MessageKind::vaultRequestProposal, std::string_view("vault_request_proposal")},
        std::pair{MessageKind::approvalRequest, std::string_view("approval_request")},
        std::pair{MessageKind::contextGather, std::string_view("context_gather")},
    };
};

template <>
struct WireEnumTraits<ProposalStatus>
{
    static constexpr std::string_view typeName = "ProposalStatus";
    static constexpr std::array cases{
        std::pair{ProposalStatus::pending, std::string_view("pending")},
        std::pair{ProposalStatus::executing, std::string_view("executing")},
        std::pair{ProposalStatus::applied, std::string_view("applied")},
        std::pair{ProposalStatus::failed, std::string_view("failed")},
        std::pair{ProposalStatus::rejected, std::string_view("rejected")},
    };
};

template <>
struct WireEnumTraits<ThreadChannel>
{
    static constexpr std::string_view typeName = "ThreadChannel";
    static constexpr std::array cases{
        std::pair{ThreadChannel::assistant, std::string_view("assistant")},
        std::pair{ThreadChannel::slack, std::string_view("slack")},
        std::pair{ThreadChannel::imessage, std::string_view("imessage")},
        std::pair{ThreadChannel::email, std::string_view("email")},
        std::pair{ThreadChannel::sms, std::string_view("sms")},
        std::pair{ThreadChannel::outlook, std::string_view("outlook")},
        std::pair{ThreadChannel::teams, std::string_view("teams")},
        std::pair{ThreadChannel::linear, std::string_view("linear")},
        std::pair{ThreadChannel::notion, std::string_view("notion")},
        std::pair{ThreadChannel::project, std::string_view("project")},
    };
    // "log" is the legacy spelling of the project channel; it is written back as "project".
    static std::optional<ThreadChannel> decodeAlias(QStringView text);
    static QString unknownValueDescription(QStringView text);
};

template <>
struct WireEnumTraits<ThreadStatus>
{
    static constexpr std::string_view typeName = "ThreadStatus";
    static constexpr std::array cases{
        std::pair{ThreadStatus::active, std::string_view("active")},
        std::pair{ThreadStatus::awaitingReply, std::string_view("awaitingReply")},
        std::pair{ThreadStatus::newReply, std::string_view("newReply")},
        std::pair{ThreadStatus::closed, std::string_view("closed")},
    };
};

template <>
struct WireEnumTraits<TurnSource>
{
    static constexpr std::string_view typeName = "TurnSource";
    static constexpr std::array cases{
        std::pair{TurnSource::hotkey, std::string_view("hotkey")},
        std::pair{TurnSource::omi, std::string_view("omi")},
    };
};

template <>
struct WireEnumTraits<ProposalApproval>
{
    static constexpr std::string_view typeName = "ProposalApproval";
    static constexpr bool jsonCodable = false;
    static constexpr std::array cases{
        std::pair{ProposalApproval::user, std::string_view("user")},
        std::pair{ProposalApproval::automatic, std::string_view("auto")},
    };
};

// A message in either state must not be sent again.
constexpr bool blocksResend(MessageStatus status)
{
    return status == MessageStatus::sending || status == MessageStatus::sent;
}

// A proposal being carried out or already applied must not be applied again.
constexpr bool blocksReapply(ProposalStatus status)
{
    return status == ProposalStatus::executing || status == ProposalStatus::applied;
}

// Channel read from the backend: an unknown string leaves the channel absent instead of failing.
template <typename E>
std::optional<E> fromWire(const std::optional<QString> &wire) = delete;
template <>
std::optional<ThreadChannel> fromWire<ThreadChannel>(const std::optional<QString> &wire);

// Shared code reads and writes a proposal payload's status and error text through these. The
// payload types keep the plain fields `status` and `errorMessage` (their JSON keys); C++ cannot
// give a virtual accessor the name of a data member, so the accessors carry a prefix.
class HasProposalStatus
{
public:
    virtual ~HasProposalStatus() = default;
    // Lets adopters default their memberwise operator==.
    bool operator==(const HasProposalStatus &) const = default;
    virtual ProposalStatus proposalStatus() const = 0;
    virtual void setProposalStatus(ProposalStatus status) = 0;

protected:
    HasProposalStatus() = default;
    HasProposalStatus(const HasProposalStatus &) = default;
    HasProposalStatus &operator=(const HasProposalStatus &) = default;
};

class ProposalErrorCarrying
{
public:
    virtual ~ProposalErrorCarrying() = default;
    // Lets adopters default their memberwise operator==.
    bool operator==(const ProposalErrorCarrying &) const = default;
    // Why the proposal failed; absent while it has not failed.
    virtual std::optional<QString> proposalErrorMessage() const = 0;
    virtual void setProposalErrorMessage(const std::optional<QString> &message) = 0;

protected:
    ProposalErrorCarrying() = default;
    ProposalErrorCarrying(const ProposalErrorCarrying &) = default;
    ProposalErrorCarrying &operator=(const ProposalErrorCarrying &) = default;
};

// Anything that can be the origin of a delegation (a chat message).
class DelegationCandidate
{
public:
    virtual ~DelegationCandidate() = default;
    // Lets adopters default their memberwise operator==.
    bool operator==(const DelegationCandidate &) const = default;
    // The message id.
    virtual QString candidateId() const = 0;
    virtual MessageKind resolvedKind() const = 0;

protected:
    DelegationCandidate() = default;
    DelegationCandidate(const DelegationCandidate &) = default;
    DelegationCandidate &operator=(const DelegationCandidate &) = default;
};

namespace ClosureEdge {

// The delegation an incoming reply closes, over a thread's messages oldest first: the last
// draft, e-mail or Slack proposal wins wherever it stands; failing that the last sent pill.
std::optional<QString> originatingDelegationId(const QList<const DelegationCandidate *> &candidates);

template <typename T>
requires std::derived_from<T, DelegationCandidate> std::optional<QString> originatingDelegationId(
    const QList<T> &candidates)
{
    QList<const DelegationCandidate *> pointers;
    pointers.reserve(candidates.size());
    for (const T &candidate : candidates)
        pointers.append(&candidate);
    return originatingDelegationId(pointers);
}

} // namespace ClosureEdge

} // namespace quillstead
