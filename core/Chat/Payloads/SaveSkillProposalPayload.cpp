/*
 * Carries a skill offer between its JSON form and the struct, field by field. The same key names
 * appear in decode and encode, and an optional field is written only when set, so a round trip
 * keeps the difference between an absent value and an empty one.
 */
#include "core/Chat/Payloads/SaveSkillProposalPayload.h"

namespace quillstead {

// Arguments are matched by position, and neighbours often share a type: name, description and
// instructions are all QString, and the last three are all optional strings. Swapping two of them
// still compiles, so check the order at each call.
SaveSkillProposalPayload::SaveSkillProposalPayload(
    QString reason, QString sourceSessionId, std::optional<QString> anchorMessageId, QString name, QString description,
    QString instructions, QStringList triggers, bool suggestionLoaded, ProposalStatus status,
    std::optional<QString> errorMessage, std::optional<QString> savedSkillId, std::optional<QString> targetSkillId)
    : reason(std::move(reason))
    , sourceSessionId(std::move(sourceSessionId))
    , anchorMessageId(std::move(anchorMessageId))
    , name(std::move(name))
    , description(std::move(description))
    , instructions(std::move(instructions))
    , triggers(std::move(triggers))
    , suggestionLoaded(suggestionLoaded)
    , status(status)
    , errorMessage(std::move(errorMessage))
    , savedSkillId(std::move(savedSkillId))
    , targetSkillId(std::move(targetSkillId))
{
}

SaveSkillProposalPayload SaveSkillProposalPayload::decode(const JsonReader &in)
{
    SaveSkillProposalPayload v;
    v.reason = in.required<QString>(u"reason");
    v.sourceSessionId = in.required<QString>(u"sourceSessionId");
    v.anchorMessageId = in.optional<QString>(u"anchorMessageId");
    // The suggestion fields are required keys even before a suggestion has loaded; they are then
    // present as empty strings and an empty list, with suggestionLoaded telling the two states
    // apart.
    v.name = in.required<QString>(u"name");
    v.description = in.required<QString>(u"description");
    v.instructions = in.required<QString>(u"instructions");
    v.triggers = in.required<QList<QString>>(u"triggers");
    v.suggestionLoaded = in.required<bool>(u"suggestionLoaded");
    v.status = in.required<ProposalStatus>(u"status");
    v.errorMessage = in.optional<QString>(u"errorMessage");
    v.savedSkillId = in.optional<QString>(u"savedSkillId");
    // Absence carries meaning here: it marks an offer of a new skill, so it must not be replaced
    // by an empty string.
    v.targetSkillId = in.optional<QString>(u"targetSkillId");
    return v;
}

void SaveSkillProposalPayload::encode(JsonWriter &out) const
{
    out.put(u"reason", reason);
    out.put(u"sourceSessionId", sourceSessionId);
    out.putIfPresent(u"anchorMessageId", anchorMessageId);
    out.put(u"name", name);
    out.put(u"description", description);
    out.put(u"instructions", instructions);
    out.put(u"triggers", triggers);
    out.put(u"suggestionLoaded", suggestionLoaded);
    out.put(u"status", status);
    out.putIfPresent(u"errorMessage", errorMessage);
    out.putIfPresent(u"savedSkillId", savedSkillId);
    out.putIfPresent(u"targetSkillId", targetSkillId);
}

} // namespace quillstead
