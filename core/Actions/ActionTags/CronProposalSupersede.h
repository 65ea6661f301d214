#pragma once

// Which earlier scheduled-job cards a new one replaces, so that only the newest card of a job can be
// approved. A replaced card is rejected with supersededBy set; there is no separate status. Pure.

#include "core/Chat/Model/ChatMessage.h"
#include "core/Chat/Payloads/CronProposalPayload.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace quillstead::CronProposalSupersede {

// Both target ids set (trimmed): they decide, letter case counting. Otherwise the names, folded to
// lower case with white-space runs as one space, decide.
bool isSameHelper(const QString &nameA, const std::optional<QString> &targetA, const QString &nameB,
                  const std::optional<QString> &targetB);
// The pending cards of the thread for the same job, in list order.
QStringList supersededIds(const QList<ChatMessage> &messages, const QString &sessionId,
                          const CronProposalPayload &incoming);
bool isSuperseded(const CronProposalPayload &payload);

} // namespace quillstead::CronProposalSupersede
