#pragma once

// The lexical rules every action-tag pass shares. Tags are found by regular expressions over plain
// text, not parsed as XML: no entities, no escapes, non-greedy blocks, so a block ends at the first
// closing tag of its name. A tag whose opening stands where the reply's markdown shows code or a
// quote is text the reply shows (quoted mail, an example), never an action. Every range and cut is in
// UTF-16 code units. All functions are pure and callable from any thread; a pattern that cannot
// compile gives the empty result.

#include "core/Chat/Markdown/MarkdownRange.h"

#include <QHash>
#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <functional>
#include <optional>

namespace quillstead {

// Lower-cased child-element (or attribute) names to their values, as written: nothing is decoded.
using TagFields = QHash<QString, QString>;

// One action a pass carried out or refused.
struct ActionLog
{
    QString kind; // the tag name, or a derived kind such as "gmail_truncated"
    bool success = false;
    QHash<QString, QString> details; // "error": why it failed; "messageId": an inserted card
    // The failure line the action left in the reply; empty when it left none (orphan cuts, task and
    // skill refusals, refusals with an empty line). The turn shows these, never the error codes.
    QString resultLine;

    bool operator==(const ActionLog &) const = default;
};

namespace ActionTagGrammar {

// Defined in the source file: an inline constant is initialised at start by every file that includes this.
// The action tags whose whole element is a block: every card kind's and a few more. The reply
// sanitizer removes these, the orphan cuts and the streaming scan cut at their unclosed openings.
extern const QStringList pairedTags;

// Child elements <name>value</name> (exact case, no attributes), the content read whole: keys
// lowered, values trimmed, the last of a repeated key wins; a nested element stays inside its
// parent's value.
TagFields parseFields(QStringView inner);

// name="value" or name='value' pairs of an opening tag; unquoted values are not attributes.
TagFields parseTagAttributes(QStringView attributes);

// The first `name = "value"` of the attribute text, untrimmed. The name is not anchored: a longer
// name ending in it matches too.
std::optional<QString> parseAttribute(QStringView attributes, const QString &name);

// The trimmed content of the first <tag>…</tag>, in any letter case; "" when there is none.
QString innerTagValue(const QString &text, const QString &tag);

// How a pass reads its text. In a reply, finished or still streaming in, a tag counts only where
// the markdown shows no code or quote; `whole` counts every tag: a tag's own content, or a stretch
// already cut free of code and quotes.
enum class Reading { reply, streamingReply, whole };

// Where the reply's markdown shows code or a quote (MarkdownBlockParser::codeAndQuoteRanges),
// sorted and disjoint; none when read whole. A tag counts by where its opening stands: its closing
// may stand in a quote, as a draft's body may quote the thread. While a reply streams, a code span
// not closed yet counts as code, so what the finished reply shows as text is never hidden meanwhile.
QList<MarkdownRange> literalRegions(const QString &text, Reading reading = Reading::reply);

// Where the first opening of `tag` matched by `opening` stands that `skip` (when given) does not
// pass over and that no closing tag "</tag>" follows; none when every opening is closed.
std::optional<qsizetype> firstUnclosedOpening(const QString &text, const QString &tag,
                                              const QRegularExpression &opening,
                                              const std::function<bool(const QRegularExpressionMatch &)> &skip = {},
                                              Reading reading = Reading::reply);

struct OrphanCut
{
    QString text;
    QList<ActionLog> actions; // one "<tag>_truncated" entry per cut, in cut order
};

// For each paired tag name and then events_card: the first opening with no closing tag after it
// cuts the text there (trimmed). Self-closing forms and openings holding a slash are no openings.
OrphanCut stripOrphanTagOpenings(const QString &text);

} // namespace ActionTagGrammar

} // namespace quillstead
