#pragma once

#include "app/Coordinator/VoiceCardKinds.h"

#include <QString>

#include <variant>

namespace quillstead {

// What the voice panel's hold-to-approve card shows: the request of the delegation draft or of a
// proposal kind whose VoiceCardKind has one. A view that switches on them with std::visit fails to
// compile when a kind has no branch.
using HudApprovalRequest = VoiceCardKinds::Approvals<CardKinds>::type;

inline const QString &messageIdOf(const HudApprovalRequest &request)
{
    return std::visit([](const auto &payload) -> const QString & { return payload.messageId; }, request);
}

} // namespace quillstead
