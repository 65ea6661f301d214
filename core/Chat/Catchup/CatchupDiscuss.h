#pragma once

// The opening message of a conversation with the assistant about one drafted reply: who wrote,
// what they said, the draft, and which thread-reading tool to call when the reply target names a
// thread.

#include "core/Chat/Payloads/CatchupDraftPayload.h"

#include <QString>

namespace quillstead::CatchupDiscuss {

// "Email", "Slack"... by exact channel text; "Message" for none; other texts word-capitalised.
QString channelLabel(const QString &channel);
QString seed(const CatchupDraftPayload &payload);

} // namespace quillstead::CatchupDiscuss
