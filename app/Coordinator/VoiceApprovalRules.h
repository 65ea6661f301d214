#pragma once

#include "app/Coordinator/HudMode.h"

#include <optional>

namespace quillstead {

// What the HUD shows once a held approval ran: a routed card, an error, or nothing (a browser
// hand-off opens the main window instead).
struct VoiceApprovalOutcome
{
    std::optional<HudRoutedResult> routed;
    std::optional<QString> error;
    bool operator==(const VoiceApprovalOutcome &) const = default;
};

namespace VoiceApprovalRules {

// The routed card of a card whose operation succeeded, else its kind's "… — open the chat to retry".
VoiceApprovalOutcome outcome(const HudApprovalRequest &request, bool success);
// The routed card a success shows; none for a browser hand-off.
std::optional<HudRoutedResult> routedCard(const HudApprovalRequest &request);
// "iMessage" also for SMS; every other channel its display name.
QString routedChannelLabel(ThreadChannel channel);

} // namespace VoiceApprovalRules

} // namespace quillstead
