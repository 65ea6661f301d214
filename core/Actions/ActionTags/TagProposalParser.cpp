#include "core/Actions/ActionTags/TagProposalParser.h"

#include "core/Actions/ActionTags/ProjectHandoffTag.h"
#include "core/Actions/ActionTags/TagPatterns.h"
#include "core/Actions/Plugins/CardPlans.h"
#include "core/Chat/Payloads/CardKinds.h"
#include "core/Chat/Payloads/DelegationPayloads.h"
#include "core/Chat/Payloads/SaveSkillProposalPayload.h"
#include "core/Chat/Payloads/TaskPayloads.h"
#include "core/Services/Coding/Utf16.h"

#include <functional>
#include <tuple>
#include <type_traits>
#include <variant>

namespace quillstead::TagProposalParser {

namespace {

using Builder = std::function<Outcome(const TagFields &)>;

struct ProposalTag
{
    QString tag;
    Builder build;
};

// The kind's tag and its plan, read into the encoded proposal (a plan result's line unchanged).
template <typename Payload>
ProposalTag walked()
{
    const auto read = CardPlans::plan(std::type_identity<Payload>());
    if constexpr (CardPlans::readsIntoOutcome<Payload>) {
        return {CardKind<Payload>::tag(), read};
    } else {
        return {CardKind<Payload>::tag(), [read](const TagFields &fields) {
                    const PlanParseResult<Payload> parsed = read(fields);
                    if (const Payload *payload = parsed.payload())
                        return encoded(CardKind<Payload>::kind, *payload);
                    return Outcome::failure(*parsed.errorLine());
                }};
    }
}

// The walks in the order they run; it differs from the interceptor's for drive, reply_picker and approval.
using WalkOrder = std::tuple<CalendarProposalPayload, CronProposalPayload, ReminderProposalPayload,
                             EmailProposalPayload, GmailModifyProposalPayload, LinearIssueProposalPayload,
                             BrowserHandoffProposalPayload, BrowserApprovalProposalPayload, VaultRequestProposalPayload,
                             SlackProposalPayload, ConnectIntegrationPayload, IntegrationWritePayload,
                             ReplyTargetPickerPayload, DriveProposalPayload, ApprovalRequestPayload>;

template <typename Kind, typename... Walked>
constexpr bool walkedIn(std::tuple<Walked...> *)
{
    return (std::is_same_v<Kind, Walked> || ...);
}

template <typename... Kind>
constexpr bool walksEveryProposalKind(std::variant<Kind...> *)
{
    return ((CardKind<Kind>::pass != CardTagPass::proposal || walkedIn<Kind>(static_cast<WalkOrder *>(nullptr)))
            && ...);
}
static_assert(walksEveryProposalKind(static_cast<CardKinds *>(nullptr)),
              "a kind of the proposal pass is missing from the parser's walks");

template <typename... Walked>
QList<ProposalTag> walksOf(std::tuple<Walked...> *)
{
    return {walked<Walked>()...};
}

const QList<ProposalTag> &builders()
{
    static const QList<ProposalTag> table = walksOf(static_cast<WalkOrder *>(nullptr));
    return table;
}

QString field(const TagFields &fields, const char *key)
{
    return fields.value(QLatin1String(key)).trimmed();
}

using TagPatterns::TagBlock;
using Block = ReplyTagBlocks::Block;

// Where each tag's rule stands in the reply's rules: the delegation, the proposal tags in the
// builders' order, then these.
enum FirstRule : qsizetype { delegationRule, firstProposalRule };
qsizetype proposalRuleAt(qsizetype builder)
{
    return firstProposalRule + builder;
}
enum LaterRule : qsizetype { taskTags, saveSkillOfferTags, editSkillTags, usedSkillTags, handoffTags };
qsizetype laterRule(LaterRule rule)
{
    return firstProposalRule + builders().size() + rule;
}

const QList<ReplyTagBlocks::Rule> &rules()
{
    static const QList<ReplyTagBlocks::Rule> table = [] {
        QList<ReplyTagBlocks::Rule> out{bareRule(CardKind<DraftPayload>::tag())};
        for (const ProposalTag &entry : builders())
            out.append(proposalRule(entry.tag));
        out += {looseRule(CardKind<PersonalTaskPayload>::tag()), looseRule(CardKind<SaveSkillProposalPayload>::tag()),
                looseRule(QStringLiteral("edit_skill")), usedSkillRule(), projectHandoffRule()};
        return out;
    }();
    return table;
}

// An opening "<tag" then `rest`, closed by "</tag>", in exact letter case or any.
QList<TagBlock> tagBlocks(const QString &text, const QString &tag, const QString &rest, Qt::CaseSensitivity cs)
{
    const QRegularExpression opening
        = cs == Qt::CaseSensitive ? TagPatterns::cached(u'<' + tag + rest) : TagPatterns::anyCase(u'<' + tag + rest);
    return TagPatterns::blocks(text, opening, tag, cs);
}

// Every well-formed delegation becomes a draft, last tag first; true when one did.
bool handleDelegationTags(ReplyTagBlocks &reply, QList<Inserted> &inserted)
{
    const QList<Block> found = reply.blocks(delegationRule);
    bool drafted = false;
    for (auto block = found.crbegin(); block != found.crend(); ++block) {
        const std::optional<DraftPayload> draft = draftFromDelegation(ActionTagGrammar::parseFields(block->inner));
        if (!draft) {
            reply.replace(*block, malformedDelegationLine);
            continue;
        }
        const Outcome outcome = encoded(MessageKind::draft, *draft);
        if (!outcome.isProposal()) {
            reply.replace(*block, outcome.error);
            continue;
        }
        inserted.append({outcome.kind, outcome.payloadJSON, true});
        drafted = true;
        reply.replace(*block, QString());
    }
    return drafted;
}

using Take = std::function<QString(const Outcome &)>;

void walkProposalBlocks(qsizetype builder, ReplyTagBlocks &reply, const Take &take)
{
    const ProposalTag &entry = builders()[builder];
    const QList<Block> found = reply.blocks(proposalRuleAt(builder));
    for (auto block = found.crbegin(); block != found.crend(); ++block)
        reply.replace(*block, take(entry.build(proposalFields(block->opening, block->inner))));
}

void handlePersonalTaskTags(ReplyTagBlocks &reply, QList<Inserted> &inserted)
{
    const QList<Block> found = reply.blocks(laterRule(taskTags));
    for (auto block = found.crbegin(); block != found.crend(); ++block) {
        reply.replace(*block, QString());
        const TagFields fields = ActionTagGrammar::parseFields(block->inner);
        PersonalTaskPayload task;
        task.ask = field(fields, "ask");
        if (task.ask.isEmpty())
            continue;
        const QString due = field(fields, "due_iso");
        if (!due.isEmpty())
            task.dueAt = ChatDateCoding::date(due);
        const Outcome outcome = encoded(MessageKind::personalTask, task);
        if (outcome.isProposal())
            inserted.append({outcome.kind, outcome.payloadJSON, true});
    }
}

// Every block of the rule taken out of the reply, in text order.
QList<Block> takeAll(ReplyTagBlocks &reply, qsizetype rule)
{
    const QList<Block> found = reply.blocks(rule);
    for (const Block &block : found)
        reply.replace(block, QString());
    return found;
}

// The fields of the first block; every block of the rule leaves the reply.
std::optional<TagFields> takeFirstBlock(ReplyTagBlocks &reply, LaterRule rule)
{
    const QList<Block> found = takeAll(reply, laterRule(rule));
    if (found.isEmpty())
        return std::nullopt;
    return ActionTagGrammar::parseFields(found.first().inner);
}

void handleSaveSkillOfferTags(ReplyTagBlocks &reply, QList<Inserted> &inserted, const std::optional<Context> &context)
{
    const std::optional<TagFields> fields = takeFirstBlock(reply, saveSkillOfferTags);
    if (!fields)
        return;
    SaveSkillProposalPayload offer;
    offer.reason = field(*fields, "reason");
    offer.sourceSessionId = context ? context->sessionId : QString();
    offer.anchorMessageId = context ? context->anchorMessageId : std::nullopt;
    const Outcome outcome = encoded(MessageKind::saveSkillProposal, offer);
    if (outcome.isProposal())
        inserted.append({outcome.kind, outcome.payloadJSON, true});
}

void handleEditSkillTags(ReplyTagBlocks &reply, QList<Inserted> &inserted, const std::optional<Context> &context)
{
    const std::optional<TagFields> fields = takeFirstBlock(reply, editSkillTags);
    if (!fields)
        return;
    const std::optional<SaveSkillProposalPayload> edit
        = editSkillProposal(*fields, context ? context->sessionId : QString());
    if (!edit)
        return;
    const Outcome outcome = encoded(MessageKind::saveSkillProposal, *edit);
    if (outcome.isProposal())
        inserted.append({outcome.kind, outcome.payloadJSON, true});
}

// The first non-blank name or id of the rule's tags; every tag leaves the reply.
std::optional<QString> takeFirstCaptured(ReplyTagBlocks &reply, LaterRule rule)
{
    std::optional<QString> first;
    for (const Block &block : takeAll(reply, laterRule(rule))) {
        if (const QString captured = block.opening.captured(1).trimmed(); !captured.isEmpty() && !first)
            first = captured;
    }
    return first;
}

} // namespace

std::optional<DraftPayload> draftFromDelegation(const TagFields &fields)
{
    const std::optional<ThreadChannel> channel
        = fromRawValue<ThreadChannel>(fields.value(QStringLiteral("channel")).toLower());
    const QString to = field(fields, "to");
    const QString messageBody = field(fields, "body");
    if (!channel || to.isEmpty() || messageBody.isEmpty())
        return std::nullopt;
    DraftPayload draft;
    draft.channel = *channel;
    draft.recipient = to;
    draft.recipientHandle
        = field(fields, "handle").isEmpty() ? std::nullopt : std::optional<QString>(field(fields, "handle"));
    draft.body = messageBody;
    if (const QString attached = field(fields, "attached"); !attached.isEmpty())
        draft.attachedLabel = attached;
    draft.attachedChannel = fromRawValue<ThreadChannel>(fields.value(QStringLiteral("attached_channel")).toLower());
    if (fields.contains(QStringLiteral("context")))
        draft.context = fields.value(QStringLiteral("context"));
    draft.taskMeta = TaskMeta::fromFields(fields);
    if (fields.value(QStringLiteral("recipient_unverified")) == QLatin1String("true"))
        draft.recipientUnverified = true;
    if (fields.value(QStringLiteral("placeholder_unfilled")) == QLatin1String("true"))
        draft.placeholderUnfilled = true;
    return draft;
}

std::optional<SaveSkillProposalPayload> editSkillProposal(const TagFields &fields, const QString &sessionId)
{
    const QString skillId = field(fields, "skill_id");
    const QString name = field(fields, "name");
    const QString instructions = field(fields, "instructions");
    if (skillId.isEmpty() || (name.isEmpty() && instructions.isEmpty()))
        return std::nullopt;
    SaveSkillProposalPayload edit;
    edit.reason = field(fields, "reason");
    edit.sourceSessionId = sessionId;
    edit.name = name;
    edit.description = field(fields, "description");
    edit.instructions = instructions;
    for (const QString &piece :
         fields.value(QStringLiteral("triggers")).split(QRegularExpression(QStringLiteral("[,\n]")))) {
        if (const QString trigger = piece.trimmed(); !trigger.isEmpty())
            edit.triggers.append(trigger);
    }
    edit.suggestionLoaded = true;
    edit.targetSkillId = skillId;
    return edit;
}

QRegularExpression looseOpening(const QString &tag)
{
    return TagPatterns::anyCase(u'<' + tag + QStringLiteral(R"(\b[^>]*>)"));
}

QRegularExpression usedSkillPattern()
{
    return TagPatterns::anyCase(QStringLiteral(R"re(<used_skill\s+name\s*=\s*["']([^"']+)["']\s*/?>)re"));
}

QRegularExpression proposalOpening(const QString &tag)
{
    return TagPatterns::cached(u'<' + tag + QStringLiteral(R"((?:\s+([^>]*))?>)"));
}

TagFields proposalFields(const QRegularExpressionMatch &opening, QStringView inner)
{
    TagFields fields = ActionTagGrammar::parseFields(inner);
    const TagFields attributes = ActionTagGrammar::parseTagAttributes(opening.capturedView(1));
    for (auto it = attributes.cbegin(); it != attributes.cend(); ++it) {
        if (!fields.contains(it.key()))
            fields.insert(it.key(), it.value());
    }
    return fields;
}

QString rewriteEmailDelegationsToGmail(const QString &body)
{
    if (!body.contains(QLatin1String("<delegation>"), Qt::CaseInsensitive))
        return body;
    const QList<TagBlock> found
        = tagBlocks(body, CardKind<DraftPayload>::tag(), QStringLiteral(">"), Qt::CaseInsensitive);
    QString text = body;
    for (auto match = found.crbegin(); match != found.crend(); ++match) {
        const QString block = body.sliced(match->start, match->length());
        const QString channel = ActionTagGrammar::innerTagValue(block, QStringLiteral("channel")).toLower();
        if (channel != QLatin1String("email") && channel != QLatin1String("gmail") && channel != QLatin1String("mail"))
            continue;
        const auto value
            = [&](const char *tag) { return ActionTagGrammar::innerTagValue(block, QString::fromLatin1(tag)); };
        const QString handle = value("handle");
        const QString to = handle.isEmpty() ? value("to") : handle;
        QString gmail = QStringLiteral("<gmail>\n<to>") + to + QStringLiteral("</to>\n<subject>") + value("subject")
            + QStringLiteral("</subject>\n<body>") + value("body") + QStringLiteral("</body>\n");
        if (const QString cc = value("cc"); !cc.isEmpty())
            gmail += QStringLiteral("<cc>") + cc + QStringLiteral("</cc>\n");
        if (value("recipient_unverified") == QLatin1String("true"))
            gmail += QStringLiteral("<recipient_unverified>true</recipient_unverified>\n");
        gmail += QStringLiteral("</gmail>");
        text.replace(match->start, match->length(), gmail);
    }
    return text;
}

QString stripDraftedMimicry(const QString &text)
{
    const QRegularExpression mimicry = TagPatterns::anyCase(
        QStringLiteral(R"((?m)^\s*[_*]*\s*[→\-]?\s*Drafted\s+(?:a\s+message\s+)?to[^\n]*↗\s*[_*]*\s*$)"));
    if (!mimicry.isValid())
        return text;
    QString out = text;
    out.remove(mimicry);
    out.replace(QStringLiteral("\n\n\n"), QStringLiteral("\n\n"));
    return out.trimmed();
}

ReplyTagBlocks::Rule bareRule(const QString &tag)
{
    return {tag, {}, TagPatterns::cached(u'<' + tag + u'>')};
}

ReplyTagBlocks::Rule looseRule(const QString &tag)
{
    return {tag, {}, looseOpening(tag), true, Qt::CaseInsensitive};
}

ReplyTagBlocks::Rule proposalRule(const QString &tag)
{
    return {tag, {}, proposalOpening(tag)};
}

ReplyTagBlocks::Rule usedSkillRule()
{
    return {QStringLiteral("used_skill"),
            {},
            usedSkillPattern(),
            false,
            Qt::CaseSensitive,
            ReplyTagBlocks::Reach::firstCloseOrWhole};
}

ReplyTagBlocks::Rule projectHandoffRule()
{
    return {QStringLiteral("project_handoff"),
            {QStringLiteral("log_handoff")},
            ProjectHandoffTag::pattern(),
            false,
            Qt::CaseSensitive,
            ReplyTagBlocks::Reach::whole};
}

Result intercept(const QString &body, Phase phase, const std::optional<Context> &context)
{
    Result result;
    const QString input = Utf16::replacingLoneSurrogates(body);
    // Every pass acts on a tag: a reply without "<" comes back as it is.
    if (!input.contains(u'<')) {
        result.rewrittenBody = input;
        return result;
    }
    ReplyTagBlocks reply(rewriteEmailDelegationsToGmail(input), rules());
    // The mimicry cut reflows the whole text (and trims it): what follows reads the result.
    if (handleDelegationTags(reply, result.inserted))
        reply = ReplyTagBlocks(stripDraftedMimicry(reply.text()), rules());
    const Take insert = [&](const Outcome &outcome) {
        if (!outcome.isProposal())
            return outcome.error;
        result.inserted.append({outcome.kind, outcome.payloadJSON, true});
        return QString();
    };
    for (qsizetype builder = 0; builder < builders().size(); ++builder)
        walkProposalBlocks(builder, reply, insert);
    handlePersonalTaskTags(reply, result.inserted);
    handleSaveSkillOfferTags(reply, result.inserted, context);
    handleEditSkillTags(reply, result.inserted, context);
    result.usedSkillName = takeFirstCaptured(reply, usedSkillTags);
    result.projectHandoffId = takeFirstCaptured(reply, handoffTags);
    QString text = reply.text();
    if (phase == Phase::terminal)
        text = ActionTagGrammar::stripOrphanTagOpenings(text).text;
    result.rewrittenBody = text;
    return result;
}

bool containsClosingTrigger(const QString &text)
{
    // Every tag that makes a card or a draft, and the skill edit.
    static const QStringList closings = [] {
        QStringList tags = CardKindTable::proposalTags();
        tags << CardKind<DraftPayload>::tag() << CardKind<PersonalTaskPayload>::tag()
             << CardKind<SaveSkillProposalPayload>::tag() << QStringLiteral("edit_skill");
        for (QString &tag : tags)
            tag = QStringLiteral("</") + tag + u'>';
        return tags;
    }();
    for (const QString &closing : closings) {
        if (text.contains(closing))
            return true;
    }
    for (const QLatin1String opener :
         {QLatin1String("<used_skill"), QLatin1String("<project_handoff"), QLatin1String("<log_handoff")}) {
        const qsizetype at = text.indexOf(opener);
        if (at >= 0 && text.indexOf(u'>', at + opener.size()) >= 0)
            return true;
    }
    return false;
}

} // namespace quillstead::TagProposalParser
