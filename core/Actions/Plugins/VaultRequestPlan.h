#pragma once

// The rules behind the vault request tag: a login wall blocked a browser errand and the assistant asks
// the user to save a site login. The password itself never passes through here.

#include "core/Actions/Plugins/TagFields.h"
#include "core/Chat/Payloads/VaultRequestProposalPayload.h"

#include <QString>
#include <optional>

namespace quillstead::VaultRequestPlan {

using ParseResult = PlanParseResult<VaultRequestProposalPayload>;

inline constexpr int maxReasonLength = 300;
// A longer suggestion is dropped, not cut.
inline constexpr int maxUsernameLength = 320;
inline constexpr const char *totpSecretPattern = "^[A-Z2-7]{16,64}$";

ParseResult parse(const TagFields &fields);
// A leading www label stays; a user part or a port without a scheme makes the site unacceptable.
std::optional<QString> normalizeSite(const QString &raw);
// Tests the text unchanged: callers trim and upper-case typed input first and send that form.
bool isValidTotpSecret(const QString &secret);
QString savedMessage(const QString &site);
QString headline(const QString &site);

} // namespace quillstead::VaultRequestPlan
