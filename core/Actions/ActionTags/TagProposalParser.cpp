#include "core/Actions/ActionTags/TagProposalParser.h"

#include "core/Actions/ActionTags/ApprovalRequestParsing.h"
#include "core/Actions/ActionTags/ConnectIntegrationProposal.h"
#include "core/Actions/ActionTags/ProjectHandoffTag.h"
#include "core/Actions/ActionTags/TagPatterns.h"
#include "core/Actions/Plugins/BrowserHandoffPlan.h"
#include "core/Actions/Plugins/GmailModifyPlan.h"
#include "core/Actions/Plugins/LinearIssuePlan.h"
#include "core/Actions/Plugins/PurchasePlan.h"
#include "core/Actions/Plugins/VaultRequestPlan.h"
#include "core/Chat/Payloads/DelegationPayloads.h"
#include "core/Chat/Payloads/SaveSkillProposalPayload.h"
#include "core/Chat/Payloads/TaskPayloads.h"
#include "core/Services/Coding/Utf16.h"

#include <functional>

namespace quillstead::TagProposalParser {

namespace {

using Builder = std::function<Outcome(const TagFields &)>;

struct ProposalTag
{
    QString tag;
    Builder build;
};

// A plan's payload encoded as `kind`, or its line unchanged.
template <typename Payload>
Builder fromPlan(MessageKind kind, PlanParseResult<Payload> (*parse)(const TagFields &))
{
    return [kind, parse](const TagFields &fields) {
        const PlanParseResult<Payload> parsed = parse(fields);
        if (const Payload *payload = parsed.payload())
            return encoded(kind, *payload);
        return Outcome::failure(*parsed.errorLine());
    };
}

// The walks in the order they run; it differs from the interceptor's for drive, reply_picker and approval.
const QList<ProposalTag> &builders()
{
    static const QList<ProposalTag> table = {
        {QStringLiteral("calendar"), proposeCalendar},
        {QStringLiteral("cron"), proposeCron},
        {QStringLiteral("reminder"), proposeReminder},
        {QStringLiteral("gmail"), proposeGmail},
        {QStringLiteral("gmail_modify"), fromPlan(MessageKind::gmailModifyProposal, GmailModifyPlan::parse)},
        {QStringLiteral("linear_issue"), fromPlan(MessageKind::linearIssueProposal, LinearIssuePlan::parse)},
        {QStringLiteral("browser_handoff"), fromPlan(MessageKind::browserHandoffProposal, BrowserHandoffPlan::parse)},
        {QStringLiteral("browser_approval"), fromPlan(MessageKind::browserApprovalProposal, PurchasePlan::parse)},
        {QStringLiteral("vault_request"), fromPlan(MessageKind::vaultRequestProposal, VaultRequestPlan::parse)},
        {QStringLiteral("slack"), proposeSlack},
        {QStringLiteral("connect_integration"),
         fromPlan(MessageKind::connectIntegration, ConnectIntegrationProposal::propose)},
        {QStringLiteral("integration_write"), proposeIntegrationWrite},
        {QStringLiteral("reply_picker"), proposeReplyPicker},
        {QStringLiteral("drive"), proposeDrive},
        {QStringLiteral("approval"), fromPlan(MessageKind::approvalRequest, ApprovalRequestParsing::parse)},
    };
    return table;
}

QString field(const TagFields &fields, const char *key)
{
    return fields.value(QLatin1String(key)).trimmed();
}

using TagPatterns::TagBlock;

// Blocks of one tag, last to first, each replaced by what `visit` returns for it.
template <typename Visit>
QString replaceBlocksBackwards(const QString &body, const QList<TagBlock> &found, Visit visit)
{
    QString text = body;
    for (auto block = found.crbegin(); block != found.crend(); ++block)
        text.replace(block->start, block->length(), visit(*block));
    return text;
}

// An opening "<tag" then `rest`, closed by "</tag>", in exact letter case or any.
QList<TagBlock> tagBlocks(const QString &text, const QString &tag, const QString &rest, Qt::CaseSensitivity cs)
{
    const QRegularExpression opening
        = cs == Qt::CaseSensitive ? TagPatterns::cached(u'<' + tag + rest) : TagPatterns::anyCase(u'<' + tag + rest);
    return TagPatterns::blocks(text, opening, tag, cs);
}

QString handleDelegationTags(const QString &body, QList<Inserted> &inserted)
{
    QList<Inserted> collected;
    const QString text = replaceBlocksBackwards(
        body, tagBlocks(body, QStringLiteral("delegation"), QStringLiteral(">"), Qt::CaseSensitive),
        [&](const TagBlock &block) {
            const std::optional<DraftPayload> draft
                = draftFromDelegation(ActionTagGrammar::parseFields(block.inner(body)));
            if (!draft)
                return malformedDelegationLine;
            const Outcome outcome = encoded(MessageKind::draft, *draft);
            if (!outcome.isProposal())
                return outcome.error;
            collected.append({outcome.kind, outcome.payloadJSON, true});
            return QString();
        });
    if (collected.isEmpty())
        return text;
    inserted += collected;
    return stripDraftedMimicry(text);
}

using Take = std::function<QString(const Outcome &)>;

QString walkProposalBlocks(const ProposalTag &entry, const QString &body, const Take &take)
{
    const QList<ProposalBlock> found = proposalBlocks(entry.tag, body);
    QString text = body;
    for (auto block = found.crbegin(); block != found.crend(); ++block)
        text.replace(block->block.start, block->block.length(), take(entry.build(block->fields)));
    return text;
}

QString handlePersonalTaskTags(const QString &body, QList<Inserted> &inserted)
{
    return replaceBlocksBackwards(
        body,
        TagPatterns::blocks(body, looseOpening(QStringLiteral("task")), QStringLiteral("task"), Qt::CaseInsensitive),
        [&](const TagBlock &block) {
            const TagFields fields = ActionTagGrammar::parseFields(block.inner(body));
            PersonalTaskPayload task;
            task.ask = field(fields, "ask");
            if (task.ask.isEmpty())
                return QString();
            const QString due = field(fields, "due_iso");
            if (!due.isEmpty())
                task.dueAt = ChatDateCoding::date(due);
            const Outcome outcome = encoded(MessageKind::personalTask, task);
            if (outcome.isProposal())
                inserted.append({outcome.kind, outcome.payloadJSON, true});
            return QString();
        });
}

std::optional<TagFields> takeFirstBlock(QString &body, const QString &tag)
{
    const std::optional<QString> inner = takeFirstBlockInner(body, tag);
    if (!inner)
        return std::nullopt;
    return ActionTagGrammar::parseFields(*inner);
}

QString handleSaveSkillOfferTags(QString body, QList<Inserted> &inserted, const std::optional<Context> &context)
{
    const std::optional<TagFields> fields = takeFirstBlock(body, QStringLiteral("save_skill_offer"));
    if (!fields)
        return body;
    SaveSkillProposalPayload offer;
    offer.reason = field(*fields, "reason");
    offer.sourceSessionId = context ? context->sessionId : QString();
    offer.anchorMessageId = context ? context->anchorMessageId : std::nullopt;
    const Outcome outcome = encoded(MessageKind::saveSkillProposal, offer);
    if (outcome.isProposal())
        inserted.append({outcome.kind, outcome.payloadJSON, true});
    return body;
}

QString handleEditSkillTags(QString body, QList<Inserted> &inserted, const std::optional<Context> &context)
{
    const std::optional<TagFields> fields = takeFirstBlock(body, QStringLiteral("edit_skill"));
    if (!fields)
        return body;
    const std::optional<SaveSkillProposalPayload> edit
        = editSkillProposal(*fields, context ? context->sessionId : QString());
    if (!edit)
        return body;
    const Outcome outcome = encoded(MessageKind::saveSkillProposal, *edit);
    if (outcome.isProposal())
        inserted.append({outcome.kind, outcome.payloadJSON, true});
    return body;
}

QString handleUsedSkillTags(QString body, std::optional<QString> &name)
{
    const QStringList names = takeUsedSkillNames(body);
    if (!names.isEmpty())
        name = names.first();
    return body;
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

std::optional<QString> takeFirstBlockInner(QString &body, const QString &tag)
{
    const QList<TagBlock> found = TagPatterns::blocks(body, looseOpening(tag), tag, Qt::CaseInsensitive);
    if (found.isEmpty())
        return std::nullopt;
    const QString inner = found.first().inner(body).toString();
    body = TagPatterns::replaced(body, found, QString());
    return inner;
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

QStringList takeUsedSkillNames(QString &body)
{
    const QRegularExpression pattern = usedSkillPattern();
    if (!pattern.isValid())
        return {};
    const QList<QRegularExpressionMatch> found = TagPatterns::allMatches(pattern, body);
    QStringList names;
    for (const QRegularExpressionMatch &match : found) {
        if (const QString name = match.captured(1).trimmed(); !name.isEmpty())
            names.append(name);
    }
    for (auto match = found.crbegin(); match != found.crend(); ++match)
        body.remove(match->capturedStart(0), match->capturedLength(0));
    return names;
}

QList<ProposalBlock> proposalBlocks(const QString &tag, const QString &body)
{
    if (!body.contains(QStringLiteral("</") + tag + u'>'))
        return {};
    QList<ProposalBlock> out;
    for (const TagBlock &block : TagPatterns::blocks(body, proposalOpening(tag), tag, Qt::CaseSensitive))
        out.append({block, proposalFields(block.opening, block.inner(body))});
    return out;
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

QString walkProposalTag(const QString &tag, const QString &body, const Take &take)
{
    for (const ProposalTag &entry : builders()) {
        if (entry.tag == tag)
            return walkProposalBlocks(entry, body, take);
    }
    return body;
}

QString rewriteEmailDelegationsToGmail(const QString &body)
{
    if (!body.contains(QLatin1String("<delegation>"), Qt::CaseInsensitive))
        return body;
    const QList<TagBlock> found
        = tagBlocks(body, QStringLiteral("delegation"), QStringLiteral(">"), Qt::CaseInsensitive);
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

Result intercept(const QString &body, Phase phase, const std::optional<Context> &context)
{
    Result result;
    QString text = rewriteEmailDelegationsToGmail(Utf16::replacingLoneSurrogates(body));
    text = handleDelegationTags(text, result.inserted);
    const Take insert = [&](const Outcome &outcome) {
        if (!outcome.isProposal())
            return outcome.error;
        result.inserted.append({outcome.kind, outcome.payloadJSON, true});
        return QString();
    };
    for (const ProposalTag &entry : builders())
        text = walkProposalBlocks(entry, text, insert);
    text = handlePersonalTaskTags(text, result.inserted);
    text = handleSaveSkillOfferTags(text, result.inserted, context);
    text = handleEditSkillTags(text, result.inserted, context);
    text = handleUsedSkillTags(text, result.usedSkillName);
    const ProjectHandoffTag::Extracted handoff = ProjectHandoffTag::extract(text);
    text = handoff.stripped;
    if (!handoff.ids.isEmpty())
        result.projectHandoffId = handoff.ids.first();
    if (phase == Phase::terminal)
        text = ActionTagGrammar::stripOrphanTagOpenings(text).text;
    result.rewrittenBody = text;
    return result;
}

bool containsClosingTrigger(const QString &text)
{
    static const QStringList closings = {
        QStringLiteral("</delegation>"),
        QStringLiteral("</gmail>"),
        QStringLiteral("</slack>"),
        QStringLiteral("</calendar>"),
        QStringLiteral("</cron>"),
        QStringLiteral("</reminder>"),
        QStringLiteral("</gmail_modify>"),
        QStringLiteral("</linear_issue>"),
        QStringLiteral("</browser_handoff>"),
        QStringLiteral("</browser_approval>"),
        QStringLiteral("</vault_request>"),
        QStringLiteral("</connect_integration>"),
        QStringLiteral("</integration_write>"),
        QStringLiteral("</reply_picker>"),
        QStringLiteral("</task>"),
        QStringLiteral("</drive>"),
        QStringLiteral("</save_skill_offer>"),
        QStringLiteral("</edit_skill>"),
        QStringLiteral("</approval>"),
    };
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
