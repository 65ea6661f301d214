#pragma once

// A message delegated to one person on a channel, through its life: the draft to review, the link
// to the thread holding it, and the record that it went out. None of them is a proposal.

#include "core/Chat/Model/ChatWireEnums.h"
#include "core/Chat/Payloads/TaskPayloads.h"
#include "core/Services/Coding/ChatDateCoding.h"

#include <QDateTime>
#include <QString>
#include <optional>

namespace quillstead {

struct DraftPayload
{
    ThreadChannel channel = ThreadChannel::assistant;
    // As named: a person's name or a handle.
    QString recipient;
    // A literal phone number or e-mail address, when one was given.
    std::optional<QString> recipientHandle;
    QString body;
    std::optional<QString> attachedLabel;
    std::optional<ThreadChannel> attachedChannel;
    std::optional<QString> context;
    std::optional<TaskMeta> taskMeta;
    std::optional<bool> recipientUnverified;
    std::optional<bool> placeholderUnfilled;

    // The user's edit of the text clears the placeholder warning (absent, not false).
    void applyUserBodyEdit(const QString &text);

    static DraftPayload decode(const JsonReader &in);
    void encode(JsonWriter &out) const;
    bool operator==(const DraftPayload &) const = default;
};

struct DelegationLinkPayload
{
    QString linkedThreadId;
    ThreadChannel channel = ThreadChannel::assistant;
    QString recipient;
    // The opening of the drafted text; the caller cuts it.
    QString preview;

    static DelegationLinkPayload decode(const JsonReader &in);
    void encode(JsonWriter &out) const;
    bool operator==(const DelegationLinkPayload &) const = default;
};

struct SentPayload
{
    ThreadChannel channel = ThreadChannel::assistant;
    QString recipient;
    QDateTime sentAt;

    static SentPayload decode(const JsonReader &in);
    void encode(JsonWriter &out) const;
    bool operator==(const SentPayload &) const = default;
};

} // namespace quillstead
