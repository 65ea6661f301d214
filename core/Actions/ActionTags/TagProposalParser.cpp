/*
 * Turns the markup of action tags in a reply into search rules, field maps and typed payloads, and
 * rewrites some of the reply's text. The rule functions pair a tag name with an opening pattern,
 * so the search is driven by data. proposalOpening and proposalFields belong together, because the
 * second reads its attributes from group 1 of the first's match. The payload builders answer
 * unusable fields with nullopt, which a caller must check. Nothing is kept between calls here
 * except one list of closing tags, built on first use.
 */
#include "core/Actions/ActionTags/TagProposalParser.h"

#include "core/Actions/ActionTags/ProjectHandoffTag.h"
#include "core/Actions/ActionTags/TagPatterns.h"
#include "core/Chat/Payloads/CardKinds.h"
#include "core/Chat/Payloads/DelegationPayloads.h"
#include "core/Chat/Payloads/SaveSkillProposalPayload.h"
#include "core/Chat/Payloads/TaskPayloads.h"

namespace quillstead::TagProposalParser {

namespace {

// An absent key reads as an empty string, just like a blank value, so one isEmpty test covers
// both.
QString field(const TagFields &fields, const char *key)
{
    return fields.value(QLatin1String(key)).trimmed();
}

using TagPatterns::TagBlock;
// An opening "<tag" then `rest`, closed by "</tag>", in exact letter case or any.
QList<TagBlock> tagBlocks(const QString &text, const QString &tag, const QString &rest, Qt::CaseSensitivity cs)
{
    const QRegularExpression opening
        = cs == Qt::CaseSensitive ? TagPatterns::cached(u'<' + tag + rest) : TagPatterns::anyCase(u'<' + tag + rest);
    return TagPatterns::blocks(text, opening, tag, cs);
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
    // Presence decides here: the text is neither trimmed nor tested, so an empty context is still
    // handed to the draft.
    if (fields.contains(QStringLiteral("context")))
        draft.context = fields.value(QStringLiteral("context"));
    draft.taskMeta = TaskMeta::fromFields(fields);
    // The comparison is exact, so "True" or "1" leaves the flag at its default.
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
    // Beside skill_id, either a name or instructions is enough: a name alone gives an edit whose
    // instructions are empty.
    if (skillId.isEmpty() || (name.isEmpty() && instructions.isEmpty()))
        return std::nullopt;
    SaveSkillProposalPayload edit;
    edit.reason = field(fields, "reason");
    edit.sourceSessionId = sessionId;
    edit.name = name;
    edit.description = field(fields, "description");
    edit.instructions = instructions;
    // Commas and line breaks both separate triggers, and blank pieces are dropped: "plan, ,review"
    // gives "plan" and "review".
    for (const QString &piece :
         fields.value(QStringLiteral("triggers")).split(QRegularExpression(QStringLiteral("[,\n]")))) {
        if (const QString trigger = piece.trimmed(); !trigger.isEmpty())
            edit.triggers.append(trigger);
    }
    edit.suggestionLoaded = true;
    edit.targetSkillId = skillId;
    return edit;
}

// The word boundary keeps longer names out: for "task" it accepts "<Task id='1'>" but not
// "<tasks>". A hyphen is a boundary too, so "<task-x>" matches. The tag enters the pattern
// unescaped and must hold no regex metacharacters.
QRegularExpression looseOpening(const QString &tag)
{
    return TagPatterns::anyCase(u'<' + tag + QStringLiteral(R"(\b[^>]*>)"));
}

// Either quote character may open or close the name, and the name can hold neither, so an
// apostrophe inside it prevents a match.
QRegularExpression usedSkillPattern()
{
    return TagPatterns::anyCase(QStringLiteral(R"re(<used_skill\s+name\s*=\s*["']([^"']+)["']\s*/?>)re"));
}

// Attributes need whitespace after the tag name, so "<tagx>" is no match for "tag", and a plain
// "<tag>" leaves group 1 unset. The first ">" ends the opening, even one inside an attribute
// value.
QRegularExpression proposalOpening(const QString &tag)
{
    return TagPatterns::cached(u'<' + tag + QStringLiteral(R"((?:\s+([^>]*))?>)"));
}

TagFields proposalFields(const QRegularExpressionMatch &opening, QStringView inner)
{
    TagFields fields = ActionTagGrammar::parseFields(inner);
    const TagFields attributes = ActionTagGrammar::parseTagAttributes(opening.capturedView(1));
    // A field from the inner text wins over an attribute of the same name: with title "A" in the
    // opening and title "B" inside, the result holds "B".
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
    // Going from the last block to the first keeps the remaining offsets valid, since they were
    // measured in body while text changes length. With blocks at 10 and 200, replacing the one at
    // 200 first leaves 10 correct. Blocks are cut from body for the same reason.
    for (auto match = found.crbegin(); match != found.crend(); ++match) {
        const QString block = body.sliced(match->start, match->length());
        const QString channel = ActionTagGrammar::innerTagValue(block, QStringLiteral("channel")).toLower();
        // Blocks on other channels stay as written. A rewritten block carries over just the values
        // copied below, and the rest of its fields are dropped.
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
    // The line may be wrapped in emphasis marks and start with an arrow or hyphen, but must end in
    // "↗", so an ordinary sentence about something drafted stays. Because \s also matches line
    // breaks, neighbouring blank lines can go with the match.
    const QRegularExpression mimicry = TagPatterns::anyCase(
        QStringLiteral(R"((?m)^\s*[_*]*\s*[→\-]?\s*Drafted\s+(?:a\s+message\s+)?to[^\n]*↗\s*[_*]*\s*$)"));
    if (!mimicry.isValid())
        return text;
    QString out = text;
    out.remove(mimicry);
    // This covers the whole text, matched or not, in a single pass: three line breaks become two,
    // but four become three.
    out.replace(QStringLiteral("\n\n\n"), QStringLiteral("\n\n"));
    return out.trimmed();
}

// Attributes rule a tag out here: "<tag x>" does not match this opening.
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

// A card tag counts once it is closed: "<edit_skill>" alone gives false, and a following
// "</edit_skill>" makes it true. The three marker tags below count from a finished opening
// instead.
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
        // Checking the first occurrence is enough, because a ">" that follows a later one also
        // follows the first.
        const qsizetype at = text.indexOf(opener);
        if (at >= 0 && text.indexOf(u'>', at + opener.size()) >= 0)
            return true;
    }
    return false;
}

} // namespace quillstead::TagProposalParser
