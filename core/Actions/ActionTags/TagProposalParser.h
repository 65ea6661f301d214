#pragma once

// The pure half of reading a reply's action tags: how each tag's blocks are found, what a block's
// fields read as and which payload a delegation or a skill edit asks for, with the text rewrites that
// come before the walk. The application's interceptor walks the tags with these and acts on them.

#include "core/Actions/ActionTags/ProposalBuilders.h"
#include "core/Actions/ActionTags/ReplyTagBlocks.h"
#include "core/Actions/ActionTags/TagPatterns.h"
#include "core/Chat/Payloads/DelegationPayloads.h"
#include "core/Chat/Payloads/SaveSkillProposalPayload.h"

#include <QList>
#include <QString>
#include <optional>

namespace quillstead::TagProposalParser {

// The opening of a proposal tag's block; group 1 is its attribute text.
QRegularExpression proposalOpening(const QString &tag);
// A proposal block's fields from its opening (proposalOpening) and its inner text.
TagFields proposalFields(const QRegularExpressionMatch &opening, QStringView inner);
// "<tag" then a word boundary and anything up to ">", in any letter case: the opening of a task or
// skill block.
QRegularExpression looseOpening(const QString &tag);
// A used_skill tag, whole; group 1 is the name.
QRegularExpression usedSkillPattern();

// How the application's interceptor finds a reply's tags (ReplyTagBlocks):
// "<tag>" to "</tag>" in exact letter case;
ReplyTagBlocks::Rule bareRule(const QString &tag);
// a loose opening to its closing, both in any letter case;
ReplyTagBlocks::Rule looseRule(const QString &tag);
// a proposal tag's block;
ReplyTagBlocks::Rule proposalRule(const QString &tag);
// a used_skill tag, whose name may hold a ">";
ReplyTagBlocks::Rule usedSkillRule();
// a project (or log) hand-off, with the closing that may follow it.
ReplyTagBlocks::Rule projectHandoffRule();

inline const QString malformedDelegationLine
    = QStringLiteral("_✗ Couldn't read delegation tag — missing channel or recipient_");
// A delegation's draft; none when the channel names no thread channel or to or body is empty.
std::optional<DraftPayload> draftFromDelegation(const TagFields &fields);
// An edit_skill tag's card for the session; none without skill_id or without both name and
// instructions.
std::optional<SaveSkillProposalPayload> editSkillProposal(const TagFields &fields, const QString &sessionId);

// Whether the text holds a closing tag of an action or a marker opening followed by ">".
bool containsClosingTrigger(const QString &text);

// A delegation on an e-mail channel becomes a gmail block.
QString rewriteEmailDelegationsToGmail(const QString &body);
// Lines in which the model imitated the app's "Drafted to … ↗" confirmation go.
QString stripDraftedMimicry(const QString &text);

} // namespace quillstead::TagProposalParser
