#pragma once

#include "tools/devbackend/ScriptedAnswers.h"

#include <string>
#include <vector>

namespace quillstead::devbackend {

class DevBackend;

// The chat API's writes on the user's behalf, each 401 without a bearer token:
// - POST "/v1/send": 200 {"ok":true,"provider":<the request's>,"message_id":"dev-message-<n>",
//   "delivered_to":<the target's id>};
// - POST "/chat/approvals/money-action": 200 {"ok":true,"token":"dev-approval-token-<n>"}; a body with
//   "approval_id" is a redeem, answered 202 pending for that id until a redeem script says otherwise.
// Scripted answers come first.

// The next answers of `method` + " " + `path` (for example "POST /v1/send").
void scriptSendAnswers(DevBackend &backend, const std::string &route, std::vector<ScriptedAnswer> answers);
// The next answers to redeems of one admin approval request.
void scriptMoneyRedeem(DevBackend &backend, const std::string &approvalId, std::vector<ScriptedAnswer> answers);

} // namespace quillstead::devbackend
