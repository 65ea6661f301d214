/*
 * Converts a proposed calendar event to and from JSON. Beside what the person sees, it carries the
 * state that a retry needs, answerLost and eventKey, so both methods must keep handling those
 * keys. CardKinds reads this payload too: an empty attendee list lets a voice turn run it without
 * review, and answerLost changes the word shown for a failure.
 */
#include "core/Chat/Payloads/CalendarProposalPayload.h"

namespace quillstead {

CalendarProposalPayload::Attendee CalendarProposalPayload::Attendee::decode(const JsonReader &in)
{
    // Filled by position, and both members are strings: swapping their declarations would still
    // compile and put names into the address field.
    return {in.required<QString>(u"email"), in.required<QString>(u"displayName")};
}

void CalendarProposalPayload::Attendee::encode(JsonWriter &out) const
{
    out.put(u"email", email);
    out.put(u"displayName", displayName);
}

// Leaves out answerLost and eventKey, so a newly built proposal has neither until its owner sets
// them.
CalendarProposalPayload::CalendarProposalPayload(QString title, QString startIso, QString endIso,
                                                 std::optional<QString> description, QList<Attendee> attendees,
                                                 std::optional<QString> context, ProposalStatus status,
                                                 std::optional<QString> errorMessage,
                                                 std::optional<QString> conferencingUrl, std::optional<QString> account,
                                                 std::optional<QString> fromAccount)
    : title(std::move(title))
    , startIso(std::move(startIso))
    , endIso(std::move(endIso))
    , description(std::move(description))
    , attendees(std::move(attendees))
    , context(std::move(context))
    , status(status)
    , errorMessage(std::move(errorMessage))
    , conferencingUrl(std::move(conferencingUrl))
    , account(std::move(account))
    , fromAccount(std::move(fromAccount))
{
}

CalendarProposalPayload CalendarProposalPayload::decode(const JsonReader &in)
{
    CalendarProposalPayload v;
    v.title = in.required<QString>(u"title");
    v.startIso = in.required<QString>(u"startIso");
    v.endIso = in.required<QString>(u"endIso");
    v.description = in.optional<QString>(u"description");
    v.attendees = in.required<QList<Attendee>>(u"attendees");
    v.context = in.optional<QString>(u"context");
    v.status = in.required<ProposalStatus>(u"status");
    v.errorMessage = in.optional<QString>(u"errorMessage");
    // Three states survive a round trip: absent, false and true. The status word treats the first
    // two alike, but the defaulted comparison does not.
    v.answerLost = in.optional<bool>(u"answerLost");
    // Has to outlive a save and reload, because a later try builds the same event id from it;
    // without it, that try could not recognise the first event.
    v.eventKey = in.optional<QString>(u"eventKey");
    v.conferencingUrl = in.optional<QString>(u"conferencingUrl");
    // Any text is accepted here; the choice of provider is left to the code that uses it.
    v.account = in.optional<QString>(u"account");
    v.fromAccount = in.optional<QString>(u"fromAccount");
    return v;
}

void CalendarProposalPayload::encode(JsonWriter &out) const
{
    out.put(u"title", title);
    out.put(u"startIso", startIso);
    out.put(u"endIso", endIso);
    out.putIfPresent(u"description", description);
    out.put(u"attendees", attendees);
    out.putIfPresent(u"context", context);
    out.put(u"status", status);
    out.putIfPresent(u"errorMessage", errorMessage);
    out.putIfPresent(u"answerLost", answerLost);
    out.putIfPresent(u"eventKey", eventKey);
    out.putIfPresent(u"conferencingUrl", conferencingUrl);
    out.putIfPresent(u"account", account);
    out.putIfPresent(u"fromAccount", fromAccount);
}

} // namespace quillstead
