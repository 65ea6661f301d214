#pragma once

#include "core/Chat/Markdown/MarkdownRange.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <variant>

namespace quillstead {

// The parsed form of a message body: the small, line-oriented markdown dialect the assistant writes.
// Strings of paragraphs, headings, items and cells still hold their inline markup (and every
// backslash escape but an escaped table bar); MarkdownInline reads them.

struct MarkdownTable
{
    enum class Alignment { leading, center, trailing };

    QStringList headers;         // at least one
    QList<Alignment> alignments; // one per header
    QList<QStringList> rows;     // each exactly as long as headers

    bool operator==(const MarkdownTable &) const = default;
};

namespace MarkdownBlocks {

struct Paragraph
{
    QString text; // trimmed lines joined by line feeds; never empty
    bool operator==(const Paragraph &) const = default;
};
struct Heading
{
    int level = 1; // 1 to 6
    QString text;
    bool operator==(const Heading &) const = default;
};
// One item of a list. An item indented under the one before it (with either marker) is nested: its
// depth is one more than that item's, and its marker is its own, a number counted within its nested
// run or a bullet. The list's own items have depth 0 and the list's marker.
struct ListItem
{
    QString text;
    int depth = 0;             // 0 to maxListDepth
    std::optional<int> number; // a nested numbered item's number; none for a bullet and at depth 0
    bool operator==(const ListItem &) const = default;
};
inline constexpr int maxListDepth = 3;

// The number each item of a list shows, in order: a numbered list's own items count on from `start`, a
// nested numbered item shows its own; none for a bullet (and for every own item of a bulleted list, with
// no start).
QList<std::optional<qint64>> shownNumbers(const QList<ListItem> &items, std::optional<int> start);

struct BulletList
{
    QList<ListItem> items;
    bool operator==(const BulletList &) const = default;
};
struct NumberedList
{
    QList<ListItem> items; // the list's own items count on from start; nested ones count for themselves
    int start = 1;         // the number the first item was written with; the next items count on from it
    bool operator==(const NumberedList &) const = default;
};
struct CodeBlock
{
    QString code; // raw lines, indentation kept; may be empty
    bool operator==(const CodeBlock &) const = default;
};
struct Quote
{
    QString text; // may be empty
    bool operator==(const Quote &) const = default;
};
struct ThematicBreak
{
    bool operator==(const ThematicBreak &) const = default;
};

} // namespace MarkdownBlocks

using MarkdownBlock = std::variant<MarkdownBlocks::Paragraph, MarkdownBlocks::Heading, MarkdownBlocks::BulletList,
                                   MarkdownBlocks::NumberedList, MarkdownBlocks::CodeBlock, MarkdownBlocks::Quote,
                                   MarkdownTable, MarkdownBlocks::ThematicBreak>;

// Pure, linear in the text, never fails.
namespace MarkdownBlockParser {

QList<MarkdownBlock> parse(const QString &text);

// Where the parsed form of `text` holds code or quotes, sorted and disjoint: code blocks with their
// fence lines (an unclosed fence runs to the end), quotes (whole lines; also a list item that starts
// with ">"), and the code spans of the other blocks as MarkdownInline finds them. With `growing`
// the text may still grow (a reply being streamed): a code span opened in its last block and not
// closed yet runs to the end. A U+001E (the boundary between the runs of a chat turn) ends a text,
// and what follows it is read as a text of its own.
QList<MarkdownRange> codeAndQuoteRanges(const QString &text, bool growing = false);

} // namespace MarkdownBlockParser

} // namespace quillstead
