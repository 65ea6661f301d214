#pragma once

#include "core/Chat/Model/ChatWireEnums.h"

#include <QString>

namespace quillstead::ChannelColor {

// The display name of a channel: "Ondi", "Slack", "iMessage", "Email", "SMS", "Outlook", "Teams",
// "Linear", "Notion", "Project".
QString name(ThreadChannel channel);

} // namespace quillstead::ChannelColor
