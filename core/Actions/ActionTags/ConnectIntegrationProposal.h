#pragma once

// A connect_integration tag's fields to a connection card: an official provider, connected through
// its own sign-in, or a self-built connection to an HTTP API whose key the user pastes. Pure.

#include "core/Actions/Plugins/TagFields.h"
#include "core/Chat/Payloads/IntegrationPayloads.h"

namespace quillstead::ConnectIntegrationProposal {

// The payload, or the parenthesised line that takes the tag's place.
PlanParseResult<ConnectIntegrationPayload> propose(const TagFields &fields);

} // namespace quillstead::ConnectIntegrationProposal
