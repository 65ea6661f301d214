#pragma once

// A reply's action tags turned into the proposals they ask for, in one synchronous call without side
// effects: no chat, store, network or plugin. The chat's own path is the application's interceptor;
// this is for callers that hold a reply and no chat.

#include "core/Actions/ActionTags/ProposalBuilders.h"
#include "core/Actions/ActionTags/TagPatterns.h"
#include "core/Chat/Payloads/DelegationPayloads.h"
#include "core/Chat/Payloads/SaveSkillProposalPayload.h"

#include <QList>
#include <QString>
#include <functional>
#include <optional>

namespace quillstead::TagProposalParser {

enum class Phase { midStream, terminal }; // only terminal cuts unclosed openings

struct Context
{
    QString sessionId;
    std::optional<QString> anchorMessageId; // where a skill offer points back to
};

struct Inserted
{
    MessageKind kind = MessageKind::text;
    QByteArray payloadJSON;
    bool insertAfterBody = true;

    bool operator==(const Inserted &) const = default;
};

struct Result
{
    QString rewrittenBody;
    QList<Inserted> inserted; // pass order; within a pass the last tag of the body first
    std::optional<QString> usedSkillName;
    std::optional<QString> projectHandoffId;

    bool operator==(const Result &) const = default;
};

// One block of a proposal tag with its fields: the child elements, then the attributes of the
// opening that no element names.
struct ProposalBlock
{
    TagPatterns::TagBlock block;
    TagFields fields;
};

// Every block of `tag` ("<tag>" or "<tag attributes>", exact letter case, to "</tag>"), in text order.
QList<ProposalBlock> proposalBlocks(const QString &tag, const QString &body);
// The opening of a proposal tag's block; group 1 is its attribute text.
QRegularExpression proposalOpening(const QString &tag);
// A proposal block's fields from its opening (proposalOpening) and its inner text.
TagFields proposalFields(const QRegularExpressionMatch &opening, QStringView inner);
// "<tag" then a word boundary and anything up to ">", in any letter case: the opening of a task or
// skill block.
QRegularExpression looseOpening(const QString &tag);
// A used_skill tag, whole; group 1 is the name.
QRegularExpression usedSkillPattern();

// Every block of a proposal tag ("<tag>" or "<tag attributes>", exact letter case, to "</tag>"), last
// to first, replaced by what `take` returns for its builder's outcome. The builder sees the child
// elements, then the attributes of the opening that no element names. A tag the core builds no
// proposal for comes back untouched.
QString walkProposalTag(const QString &tag, const QString &body, const std::function<QString(const Outcome &)> &take);

inline const QString malformedDelegationLine
    = QStringLiteral("_✗ Couldn't read delegation tag — missing channel or recipient_");
// A delegation's draft; none when the channel names no thread channel or to or body is empty.
std::optional<DraftPayload> draftFromDelegation(const TagFields &fields);
// The inner text of the first block of `tag` (opening "<tag" + word boundary, any letter case), with
// every block of it taken out of `body`; none when there is none.
std::optional<QString> takeFirstBlockInner(QString &body, const QString &tag);
// An edit_skill tag's card for the session; none without skill_id or without both name and
// instructions.
std::optional<SaveSkillProposalPayload> editSkillProposal(const TagFields &fields, const QString &sessionId);
// The non-blank names of every used_skill tag in text order, every tag taken out of `body`.
QStringList takeUsedSkillNames(QString &body);

Result intercept(const QString &body, Phase phase, const std::optional<Context> &context = std::nullopt);

// Whether the text holds a closing tag of an action or a marker opening followed by ">".
bool containsClosingTrigger(const QString &text);

// A delegation on an e-mail channel becomes a gmail block.
QString rewriteEmailDelegationsToGmail(const QString &body);
// Lines in which the model imitated the app's "Drafted to … ↗" confirmation go.
QString stripDraftedMimicry(const QString &text);

} // namespace quillstead::TagProposalParser
