#pragma once

// How a channel-neutral message reaches a person: which of iMessage, Slack and Gmail a contact is
// written to, and the fields that channel's tag is given. Pure; the router asks the resolver for the
// two stored preferences and passes them in.

#include "core/Actions/Plugins/TagFields.h"
#include "core/Services/Contacts/ContactResolving.h"

#include <QString>

#include <optional>

namespace quillstead::MessageRoutePolicy {

inline const QString none = QStringLiteral("none");
inline const QString preferredChannelKey = QStringLiteral("preferred_channel");
inline const QString lastUsedChannelKey = QStringLiteral("last_used_channel");

// "imessage", "slack" or "gmail" (compared exactly) when the contact has that channel's address.
bool reaches(const QString &channel, const ResolvedContact &contact);

// The first that fits: the stored preferred channel; the category (work: Slack, else Gmail;
// personal and family: iMessage); the last used channel; iMessage, Slack, Gmail in that order;
// else `none`.
QString pickChannel(const ResolvedContact &contact, std::optional<MessageCategory> category,
                    const std::optional<QString> &preferred, const std::optional<QString> &lastUsed);

// "body", the category's word as "context" when there is one, and the channel's "to" (the empty
// text when the contact lacks it); Gmail adds a "subject" from the body.
TagFields channelFields(const QString &channel, const ResolvedContact &contact, const QString &body,
                        std::optional<MessageCategory> category);

// The first non-empty line, trimmed; "(no subject)" when nothing is left; past 60 characters its
// first 57 and "…".
QString deriveSubject(const QString &body);

} // namespace quillstead::MessageRoutePolicy
