#pragma once

// Proposal tags' fields to a payload of the chat model, or the one failure line that takes the tag's
// place. No input or output: they read the clock, the time zone and fresh UUIDs only. Payloads are
// encoded with the payload coders (dates as seconds since 2001). Any thread.

#include "core/Actions/ActionTags/ActionTagGrammar.h"
#include "core/Chat/Model/ChatWireEnums.h"
#include "core/Chat/Payloads/ProposalPayloadKinds.h"
#include "core/Services/Coding/ChatDateCoding.h"
#include "core/Services/Coding/WireEnum.h"

#include <QByteArray>
#include <QString>
#include <optional>

namespace quillstead::TagProposalParser {

// A proposal (its kind, payload and payload bytes) or a failure line.
struct Outcome
{
    MessageKind kind = MessageKind::text;
    QByteArray payloadJSON;
    QString error; // non-empty exactly for a failure
    std::optional<ChatPayload> payload;

    bool isProposal() const { return error.isEmpty(); }
    static Outcome failure(QString line) { return {MessageKind::text, {}, std::move(line), std::nullopt}; }
};

// The payload under `kind`, or "_✗ Couldn't encode <kind> proposal_" when it cannot be encoded.
template <typename Payload>
Outcome encoded(MessageKind kind, const Payload &payload)
{
    try {
        return {kind, JsonEncoder::plain().encode(payload), {}, ChatPayload(payload)};
    } catch (const EncodingError &) {
        return Outcome::failure(QStringLiteral("_✗ Couldn't encode ") + rawValue(kind) + QStringLiteral(" proposal_"));
    }
}

Outcome proposeCalendar(const TagFields &fields);
Outcome proposeCron(const TagFields &fields);
Outcome proposeReminder(const TagFields &fields);
Outcome proposeGmail(const TagFields &fields);
Outcome proposeSlack(const TagFields &fields);
Outcome proposeDrive(const TagFields &fields);
Outcome proposeIntegrationWrite(const TagFields &fields);
Outcome proposeReplyPicker(const TagFields &fields);

// Five whitespace-separated fields of digits and "*,-/" only.
bool looksLikeCronExpr(const QString &text);
// The decoded size of padded standard base64 (ASCII only); none for anything else.
std::optional<qint64> base64ByteLength(const QString &text);
QString driveSummary(const QString &action, const QString &filename, const QString &newName, const QString &destFolder);
// The first non-empty line up to its first dot, trimmed; "Message" when empty; 57 characters and
// an ellipsis when longer than 60.
QString deriveSubject(const QString &body);

} // namespace quillstead::TagProposalParser
