#pragma once

// The rules behind the Gmail modify tag: archive messages or change their read state, once approved.

#include "core/Actions/Plugins/TagFields.h"
#include "core/Chat/Payloads/GmailModifyProposalPayload.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <optional>

namespace quillstead::GmailModifyPlan {

using ParseResult = PlanParseResult<GmailModifyProposalPayload>;

// The body of the modify call: message ids or a thread id, never both.
struct RequestBody
{
    QString action;
    std::optional<QStringList> message_ids;
    std::optional<QString> thread_id;

    QJsonObject jsonObject() const;
    bool operator==(const RequestBody &) const = default;
};

inline const QString endpointPath = QStringLiteral("/integrations/google/gmail-modify");
// Enforced only when parsing; a stored payload is sent as it is.
inline constexpr int maxIds = 50;

ParseResult parse(const TagFields &fields);
RequestBody requestBody(const GmailModifyProposalPayload &payload);
QString appliedLabel(GmailModifyProposalPayload::Action action, std::optional<qint64> count);
QString scopeLabel(qint64 idCount, bool isThread);

} // namespace quillstead::GmailModifyPlan
