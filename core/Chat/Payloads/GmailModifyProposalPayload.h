#pragma once

// A proposal to archive Gmail messages or change their read state; nothing changes in the mailbox
// until the user approves it.

#include "core/Chat/Model/ChatWireEnums.h"
#include "core/Chat/Payloads/ProposalPayloadBase.h"
#include "core/Services/Coding/ChatDateCoding.h"

#include <QString>
#include <QStringList>
#include <array>
#include <optional>
#include <string_view>
#include <utility>

namespace quillstead {

// Exactly one form: message ids and no thread, or a non-empty thread id and no message ids. The
// builder makes nothing else; a decoded payload is used without further checks.
struct GmailModifyProposalPayload : AdoptsProposalStatusAndError<GmailModifyProposalPayload>
{
    // The wire string is used in the tag, the stored payload and the request body alike.
    enum class Action { archive, markRead, markUnread };

    Action action = Action::archive;
    QStringList messageIds;
    std::optional<QString> threadId;
    QString summary;
    ProposalStatus status = ProposalStatus::pending;
    std::optional<QString> errorMessage;
    // How many messages the backend reports as changed after a successful apply.
    std::optional<qint64> modifiedCount;

    GmailModifyProposalPayload() = default;
    GmailModifyProposalPayload(Action action, QStringList messageIds, std::optional<QString> threadId, QString summary,
                               ProposalStatus status, std::optional<QString> errorMessage = std::nullopt,
                               std::optional<qint64> modifiedCount = std::nullopt);

    static GmailModifyProposalPayload decode(const JsonReader &in);
    void encode(JsonWriter &out) const;
    bool operator==(const GmailModifyProposalPayload &) const = default;
};

template <>
struct WireEnumTraits<GmailModifyProposalPayload::Action>
{
    using Action = GmailModifyProposalPayload::Action;
    static constexpr std::string_view typeName = "Action";
    static constexpr std::array cases{
        std::pair{Action::archive, std::string_view("archive")},
        std::pair{Action::markRead, std::string_view("mark_read")},
        std::pair{Action::markUnread, std::string_view("mark_unread")},
    };
};

// The action's display text: "Archive", "Mark as read", "Mark as unread".
QString label(GmailModifyProposalPayload::Action action);

} // namespace quillstead
