#pragma once

// When a thread card still waits for the user: what its editor and its sender choice may change.
// A draft waits while its message is pending or failed; a proposal while its status is pending or
// failed; a reply-target picker while pending. Once a card has left that state (sending, sent,
// executing, applied, rejected, picked, dismissed) nothing the user typed may reach its payload.

#include "core/Chat/Model/ChatModels.h"

namespace quillstead::CardStateRules {

// False for a text message, a message without a payload, and a payload that does not decode.
bool awaitsUser(const ChatMessage &message);

} // namespace quillstead::CardStateRules
