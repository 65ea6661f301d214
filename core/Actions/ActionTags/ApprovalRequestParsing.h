#pragma once

// An approval tag's fields to a batch approval card: one item per thing to approve, each with
// labelled fields the user may edit. Pure; any thread.

#include "core/Actions/Plugins/TagFields.h"
#include "core/Chat/Payloads/ApprovalRequestPayload.h"

namespace quillstead::ApprovalRequestParsing {

// The payload, or the italic failure line that takes the tag's place.
PlanParseResult<ApprovalRequestPayload> parse(const TagFields &fields);

} // namespace quillstead::ApprovalRequestParsing
