/*
 * Stores a reminder proposal as a flat JSON object and reads it back; decode and encode must use
 * the same key names, or saved reminders stop loading.
 */
#include "core/Chat/Payloads/ReminderProposalPayload.h"

namespace quillstead {

ReminderProposalPayload::ReminderProposalPayload(QString whenIso, QString message, QString channel,
                                                 ProposalStatus status, std::optional<QString> errorMessage)
    : whenIso(std::move(whenIso))
    , message(std::move(message))
    , channel(std::move(channel))
    , status(status)
    , errorMessage(std::move(errorMessage))
{
}

ReminderProposalPayload ReminderProposalPayload::decode(const JsonReader &in)
{
    ReminderProposalPayload v;
    v.whenIso = in.required<QString>(u"whenIso");
    v.message = in.required<QString>(u"message");
    v.channel = in.required<QString>(u"channel");
    // Read as required, so the member's pending default serves new objects and does not stand in
    // for a missing key.
    v.status = in.required<ProposalStatus>(u"status");
    v.errorMessage = in.optional<QString>(u"errorMessage");
    return v;
}

void ReminderProposalPayload::encode(JsonWriter &out) const
{
    out.put(u"whenIso", whenIso);
    out.put(u"message", message);
    out.put(u"channel", channel);
    out.put(u"status", status);
    // With no error the key is left out, which decode reads back as an empty optional.
    out.putIfPresent(u"errorMessage", errorMessage);
}

} // namespace quillstead
