#pragma once

// The lexical rules every action-tag pass shares. Tags are found by regular expressions over plain
// text, not parsed as XML: no entities, no escapes, non-greedy blocks, so a block ends at the first
// closing tag of its name. Every range and cut is in UTF-16 code units. All functions are pure and
// callable from any thread; a pattern that cannot compile gives the empty result.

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

// A stretch of markdown code: a fenced block or an inline span.
struct CodeRegion
{
    qsizetype location = 0;
    qsizetype length = 0;

    qsizetype end() const { return location + length; }
    bool operator==(const CodeRegion &) const = default;
};

namespace ActionTagGrammar {

// Defined in the source file: an inline constant is initialised at start by every file that includes this.
// The action tags whose whole element is a block. The reply sanitizer removes these, the orphan cuts
// and the streaming scan cut at their unclosed openings. The picker card's tag is "reply_picker";
// the name below is the one replies used to carry and stays as it is.
extern const QStringList pairedTags;

// Child elements <name>value</name> (exact case, no attributes): keys lowered, values trimmed, the
// last of a repeated key wins; a nested element stays inside its parent's value.
TagFields parseFields(QStringView inner);

// name="value" or name='value' pairs of an opening tag; unquoted values are not attributes.
TagFields parseTagAttributes(QStringView attributes);

// The first `name = "value"` of the attribute text, untrimmed. The name is not anchored: a longer
// name ending in it matches too.
std::optional<QString> parseAttribute(QStringView attributes, const QString &name);

// The trimmed content of the first <tag>…</tag>, in any letter case; "" when there is none.
QString innerTagValue(const QString &text, const QString &tag);

// Fenced blocks first, then the inline spans that share no code unit with a region taken before,
// each group in text order. An unclosed fence makes no region.
QList<CodeRegion> markdownCodeRegions(const QString &text);

// Whether `position` lies in one of `regions` (start inclusive, end exclusive).
bool insideCode(const QList<CodeRegion> &regions, qsizetype position);

// Where the first opening of `tag` matched by `opening` stands that `skip` does not pass over and
// that no closing tag "</tag>" follows; none when every opening is closed.
std::optional<qsizetype> firstUnclosedOpening(const QString &text, const QString &tag, const QRegularExpression &opening,
                                              const std::function<bool(const QRegularExpressionMatch &)> &skip);

struct OrphanCut
{
    QString text;
    QList<ActionLog> actions; // one "<tag>_truncated" entry per cut, in cut order
};

// For each paired tag name and then events_card: the first opening outside code with no closing
// tag after it cuts the text there (trimmed). Self-closing forms and openings holding a slash are no
// openings. The code regions are those of the text as given.
OrphanCut stripOrphanTagOpenings(const QString &text);

} // namespace ActionTagGrammar

} // namespace quillstead
