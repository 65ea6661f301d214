#pragma once

// The cleaned delivery plan of a catch-up reply: one concrete way to send it, every address trimmed
// and every optional address either absent or non-empty, or notSendable.

#include "core/Chat/Model/ChatWireEnums.h"
#include "core/Chat/Payloads/CatchupReplyTarget.h"

#include <QString>

#include <optional>
#include <variant>

namespace quillstead {

namespace CatchupSendPlans {

struct Email
{
    QString to;
    QString subject;
    std::optional<QString> threadId;
    std::optional<QString> inReplyTo;
    bool operator==(const Email &) const = default;
};

struct OutlookEmail
{
    QString to;
    QString subject;
    std::optional<QString> replyToMessageId;
    bool operator==(const OutlookEmail &) const = default;
};

struct Slack
{
    // A channel, or a user when no channel is known.
    QString target;
    std::optional<QString> threadTs;
    bool operator==(const Slack &) const = default;
};

// iMessage or SMS.
struct IMessage
{
    QString handle;
    bool operator==(const IMessage &) const = default;
};

struct Linear
{
    QString issueId;
    std::optional<QString> parentCommentId;
    bool operator==(const Linear &) const = default;
};

struct NotSendable
{
    bool operator==(const NotSendable &) const = default;
};

} // namespace CatchupSendPlans

using CatchupSendPlan
    = std::variant<CatchupSendPlans::Email, CatchupSendPlans::OutlookEmail, CatchupSendPlans::Slack,
                   CatchupSendPlans::IMessage, CatchupSendPlans::Linear, CatchupSendPlans::NotSendable>;

// Any missing or blank address the channel needs, a target that is not sendable, or a channel that
// cannot be answered from here gives NotSendable.
CatchupSendPlan catchupSendPlan(ThreadChannel channel, const std::optional<CatchupReplyTarget> &reply,
                                const QString &sender);

} // namespace quillstead
