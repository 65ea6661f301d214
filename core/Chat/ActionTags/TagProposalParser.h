#pragma once

// A reply's action tags turned into the proposals they ask for, in one synchronous call without side
// effects: no chat, store, network or plugin. The chat's own path is the application's interceptor;
// this is for callers that hold a reply and no chat.

#include "core/Chat/ActionTags/ProposalBuilders.h"

#include <QList>
#include <QString>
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

// The proposal tags walked, in order. Tags whose builders live with the organisation policy plans
// are walked only once those parsers are wired in.
const QStringList &proposalTags();

// The builder of a proposal tag the core builds; none for another tag.
std::optional<Outcome> propose(const QString &tag, const TagFields &fields);

Result intercept(const QString &body, Phase phase, const std::optional<Context> &context = std::nullopt);

// Whether the text holds a closing tag of an action or a marker opening followed by ">".
bool containsClosingTrigger(const QString &text);

// A delegation on an e-mail channel becomes a gmail block.
QString rewriteEmailDelegationsToGmail(const QString &body);
// Lines in which the model imitated the app's "Drafted to … ↗" confirmation go.
QString stripDraftedMimicry(const QString &text);

} // namespace quillstead::TagProposalParser
