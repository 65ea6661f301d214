#pragma once

// The user turn that hands a decided approval request back to the agent: what was approved, with the
// possibly edited values stated as authoritative, and what was skipped.

#include "core/Chat/Payloads/ApprovalRequestPayload.h"

#include <QString>

namespace quillstead::ApprovalResume {

// Every resume text begins with it, so other parts can tell an automatic steering line from typing.
inline const QString prefix = QStringLiteral("You approved ");

QString build(const ApprovalRequestPayload &payload);

} // namespace quillstead::ApprovalResume
