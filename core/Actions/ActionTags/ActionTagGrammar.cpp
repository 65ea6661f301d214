/*
 * Finds action tags in reply text with regular expressions and reads their values and attributes.
 * TagPatterns does the block matching and the scans, so the functions here mostly choose a pattern
 * and shape the result. stripOrphanTagOpenings puts the pieces together: it walks pairedTags in
 * order, asks firstUnclosedOpening about each name and cuts the text there, each cut working on
 * what the last one left.
 */
#include "core/Actions/ActionTags/ActionTagGrammar.h"

#include "core/Actions/ActionTags/TagPatterns.h"
#include "core/Chat/Markdown/MarkdownBlockParser.h"
#include "core/Chat/Payloads/CardKinds.h"
#include "core/Services/Coding/Utf16.h"

namespace quillstead {
namespace ActionTagGrammar {

// The order is the one the orphan cut reports its cuts in; every card kind's tag the list does not
// name follows, so a card left in a reply, or still streaming, shows as nothing.
const QStringList pairedTags = [] {
    QStringList tags = {
        QStringLiteral("attachment"),
        CardKind<EmailProposalPayload>::tag(),
        CardKind<GmailModifyProposalPayload>::tag(),
        CardKind<SlackProposalPayload>::tag(),
        CardKind<CalendarProposalPayload>::tag(),
        CardKind<CronProposalPayload>::tag(),
        CardKind<ReminderProposalPayload>::tag(),
        CardKind<DraftPayload>::tag(),
        CardKind<DriveProposalPayload>::tag(),
        CardKind<PersonalTaskPayload>::tag(),
        CardKind<CalendarEventsViewPayload>::tag(),
        CardKind<SaveSkillProposalPayload>::tag(),
        QStringLiteral("reply_target_picker"),
        QStringLiteral("email"),
        CardKind<ConnectIntegrationPayload>::tag(),
        CardKind<IntegrationWritePayload>::tag(),
        CardKind<LinearIssueProposalPayload>::tag(),
        CardKind<BrowserHandoffProposalPayload>::tag(),
        QStringLiteral("edit_skill"),
    };
    // The contains test keeps the table from repeating a listed name, and a kind added to the
    // table is covered without an edit here.
    for (const CardKindTable::Entry &entry : CardKindTable::entries())
        if (!tags.contains(entry.tag))
            tags.append(entry.tag);
    return tags;
}();

} // namespace ActionTagGrammar
} // namespace quillstead

namespace quillstead::ActionTagGrammar {

namespace {

// The double-quoted value, else the single-quoted one.
std::optional<QString> quotedValue(const QRegularExpressionMatch &match, int doubleGroup, int singleGroup)
{
    // A group that took no part in the match starts at -1, while an empty value has a real start.
    // Testing the start keeps an attribute with empty quotes as an empty string, distinct from
    // nullopt.
    if (match.capturedStart(doubleGroup) >= 0)
        return match.captured(doubleGroup);
    if (match.capturedStart(singleGroup) >= 0)
        return match.captured(singleGroup);
    return std::nullopt;
}

} // namespace

TagFields parseFields(QStringView inner)
{
    TagFields fields;
    // <name>value</name>, the closing naming the opening exactly.
    const QString text = inner.toString();
    // The closing tag is built from the opening's own spelling and matched by case; names are
    // lowered only afterwards, so To and to end up under one key.
    const QList<TagPatterns::TagBlock> elements = TagPatterns::blocks(
        text, TagPatterns::cached(QStringLiteral(R"(<([a-zA-Z_][\w-]*)>)")),
        [](const QRegularExpressionMatch &open) { return QStringLiteral("</") + open.captured(1) + u'>'; },
        Qt::CaseSensitive, Reading::whole);
    for (const TagPatterns::TagBlock &element : elements)
        fields.insert(element.opening.captured(1).toLower(), element.inner(text).trimmed().toString());
    return fields;
}

TagFields parseTagAttributes(QStringView attributes)
{
    TagFields fields;
    const QStringView text = attributes.trimmed();
    if (text.isEmpty())
        return fields;
    // Group 2 is the value with its quotes, so the bare value is in group 3 or 4: for id='7',
    // group 3 stays unset and group 4 holds 7.
    const QRegularExpression pair = TagPatterns::cached(QStringLiteral(R"re((\w+)\s*=\s*("([^"]*)"|'([^']*)'))re"));
    if (!pair.isValid())
        return fields;
    for (auto it = pair.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        if (const std::optional<QString> value = quotedValue(match, 3, 4))
            fields.insert(match.captured(1).toLower(), *value);
    }
    return fields;
}

std::optional<QString> parseAttribute(QStringView attributes, const QString &name)
{
    // name goes into the pattern unescaped, so it has to be a plain word. The outer group does not
    // capture, which puts the values in groups 1 and 2 here.
    const QRegularExpression pattern
        = TagPatterns::cached(name + QStringLiteral(R"re(\s*=\s*(?:"([^"]*)"|'([^']*)'))re"));
    if (!pattern.isValid())
        return std::nullopt;
    const QRegularExpressionMatch match = pattern.match(attributes);
    if (!match.hasMatch())
        return std::nullopt;
    return quotedValue(match, 1, 2);
}

QString innerTagValue(const QString &text, const QString &tag)
{
    const QList<TagPatterns::TagBlock> found
        = TagPatterns::blocks(text, TagPatterns::anyCase(u'<' + tag + u'>'), tag, Qt::CaseInsensitive, Reading::whole);
    return found.isEmpty() ? QString() : found.first().inner(text).trimmed().toString();
}

QList<MarkdownRange> literalRegions(const QString &text, Reading reading)
{
    if (reading == Reading::whole)
        return {};
    return MarkdownBlockParser::codeAndQuoteRanges(text, reading == Reading::streamingReply);
}

std::optional<qsizetype> firstUnclosedOpening(const QString &text, const QString &tag,
                                              const QRegularExpression &opening,
                                              const std::function<bool(const QRegularExpressionMatch &)> &skip,
                                              Reading reading)
{
    // "</tag>" cannot overlap itself, so "a closing tag after this opening" is "the last closing
    // tag starts at or after the opening's end".
    const qsizetype lastClosing = text.lastIndexOf(QStringLiteral("</") + tag + u'>');
    // lastClosing is -1 when no closing tag exists, so the first opening not skipped is returned.
    // With the last closing tag at 4 and openings ending at 3 and 11, 4 < 3 fails and 4 < 11
    // holds: the second is unclosed.
    for (const QRegularExpressionMatch &match : TagPatterns::allMatches(opening, text, reading)) {
        if (!(skip && skip(match)) && lastClosing < match.capturedEnd(0))
            return match.capturedStart(0);
    }
    return std::nullopt;
}

OrphanCut stripOrphanTagOpenings(const QString &text)
{
    // Lone surrogates go before any pattern runs, because a match on invalid UTF-16 fails. The
    // returned text can therefore differ from the input even without a cut.
    OrphanCut result{Utf16::replacingLoneSurrogates(text), {}};
    QStringList names = pairedTags;
    names.append(QStringLiteral("events_card"));
    for (const QString &name : std::as_const(names)) {
        QString &current = result.text;
        const QString opener = u'<' + name;
        if (!current.contains(opener))
            continue;
        const std::optional<qsizetype> cut
            = firstUnclosedOpening(current, name, TagPatterns::cached(opener + QStringLiteral(R"(\b[^/]*?>)")));
        if (!cut)
            continue;
        // A cut drops all that follows, so an orphan of a later name behind it gets no entry. With
        // attachment open before edit_skill only attachment is logged; the other way round both
        // are, attachment first.
        current = current.left(*cut).trimmed();
        result.actions.append({name + QStringLiteral("_truncated"),
                               false,
                               {{QStringLiteral("error"), QStringLiteral("orphan_opening")}},
                               {}});
    }
    return result;
}

} // namespace quillstead::ActionTagGrammar
