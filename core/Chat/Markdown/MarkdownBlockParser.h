#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <variant>

namespace quillstead {

// The parsed form of a message body: the small, line-oriented markdown dialect the assistant writes.
// Strings of paragraphs, headings, items and cells still hold their inline markup (and every
// backslash escape but an escaped table bar); MarkdownInline reads them.

struct MarkdownTable
{
    enum class Alignment { leading, center, trailing };

    QStringList headers;          // at least one
    QList<Alignment> alignments;  // one per header
    QList<QStringList> rows;      // each exactly as long as headers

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
struct BulletList
{
    QStringList items;
    bool operator==(const BulletList &) const = default;
};
struct NumberedList
{
    QStringList items;
    int start = 1; // the number the first item was written with; the next items count on from it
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

} // namespace MarkdownBlockParser

} // namespace quillstead
