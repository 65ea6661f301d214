/*
 * Runs markdown through the block parser and compares the result with a compact text form, so that
 * an expected parse fits in one string. Rows of name, input and expected text feed one
 * parameterised test, which parses the input, prints the blocks with describe() and compares. Line
 * endings are checked on the blocks themselves, and code and quote ranges on positions in the
 * source text. Since the rows are read through describe(), a change to its output format changes
 * what they have to say.
 */
#include "core/Chat/Markdown/MarkdownBlockParser.h"

#include <gtest/gtest.h>

using namespace quillstead;
using namespace quillstead::MarkdownBlocks;

namespace {

// One line per block, so a failing row shows the whole parse.
std::string describe(const QList<MarkdownBlock> &blocks)
{
    const auto joinItems = [](const QStringList &items) { return items.join(QStringLiteral("|")); };
    // A nested item reads ">" for each level, then its own number if it has one: ">>2. text".
    const auto joinListItems = [&](const QList<ListItem> &items) {
        // Depth 0 repeats the mark no times, so outer items print as bare text. For "1. a", an
        // indented "1. x" and "2. y", then "2. b", the result is "a|>1. x|>2. y|b": the nested
        // items show their own numbers, while the outer ones are covered by the start number of
        // the list. Five items that each sit one space deeper print with 0, 1, 2, 3 and 3 marks,
        // because nesting stops at depth 3.
        QStringList texts;
        for (const ListItem &item : items) {
            texts.append(QString(item.depth, u'>')
                         + (item.number ? QString::number(*item.number) + QStringLiteral(". ") : QString())
                         + item.text);
        }
        return joinItems(texts);
    };
    const auto alignment = [](MarkdownTable::Alignment a) {
        switch (a) {
        case MarkdownTable::Alignment::leading:
            return QStringLiteral("L");
        case MarkdownTable::Alignment::center:
            return QStringLiteral("C");
        case MarkdownTable::Alignment::trailing:
            return QStringLiteral("R");
        }
        // Reached only by a value outside the three enumerators; such a column adds no letter, so
        // the alignment string comes out shorter than the header row.
        return QString();
    };
    QStringList lines;
    for (const MarkdownBlock &block : blocks) {
        lines.append(std::visit(
            [&](const auto &b) -> QString {
                using T = std::decay_t<decltype(b)>;
                // The branches must be "if constexpr" because b has a different type for each
                // alternative, and a plain if would have to compile b.text for types that lack it.
                // An ordered list names its start only when it is not 1, so "7. seven" prints as
                // "OL from 7[seven]". The final else takes whatever type is left, so a block type
                // added to the variant prints as "HR" until it gets a branch of its own.
                if constexpr (std::is_same_v<T, Paragraph>)
                    return QStringLiteral("P[%1]").arg(b.text);
                else if constexpr (std::is_same_v<T, Heading>)
                    return QStringLiteral("H%1[%2]").arg(b.level).arg(b.text);
                else if constexpr (std::is_same_v<T, BulletList>)
                    return QStringLiteral("UL[%1]").arg(joinListItems(b.items));
                else if constexpr (std::is_same_v<T, NumberedList>)
                    return (b.start == 1 ? QStringLiteral("OL[%1]") : QStringLiteral("OL from %2[%1]"))
                        .arg(joinListItems(b.items))
                        .arg(b.start);
                else if constexpr (std::is_same_v<T, CodeBlock>)
                    return QStringLiteral("CODE[%1]").arg(b.code);
                else if constexpr (std::is_same_v<T, Quote>)
                    return QStringLiteral("Q[%1]").arg(b.text);
                else if constexpr (std::is_same_v<T, MarkdownTable>) {
                    // The order is headers, alignments, then one part per row. Headers A and B,
                    // alignments LC and the rows "1|2" and "x|" give "T[A|B; LC; 1|2; x|]"; the
                    // bar after x shows that the row was padded with an empty cell.
                    QStringList parts{joinItems(b.headers)};
                    QStringList aligns;
                    for (const auto a : b.alignments)
                        aligns.append(alignment(a));
                    // One letter per column with no separator, so the length of this part is the
                    // number of alignments the parser kept.
                    parts.append(aligns.join(QString()));
                    for (const QStringList &row : b.rows)
                        parts.append(joinItems(row));
                    return QStringLiteral("T[%1]").arg(parts.join(QStringLiteral("; ")));
                } else
                    return QStringLiteral("HR");
            },
            block));
    }
    // No blocks at all gives an empty string, which is what the rows for empty and blank input
    // expect.
    return lines.join(QStringLiteral("\n")).toStdString();
}

// One row of a parse table: text is markdown in UTF-8, and blocks is the describe() output it must
// give, with a newline between blocks. The name serves twice, as the failure message and, through
// caseName, as part of the test's name.
struct ParseCase
{
    const char *name;
    const char *text;
    const char *blocks;
};

// GoogleTest prints a parameter through this operator; without it a failing row would be shown as
// the raw bytes of the struct.
std::ostream &operator<<(std::ostream &out, const ParseCase &c)
{
    return out << c.name;
}

// Carries no state of its own; it ties the parse test to its parameter type. Both tables, Grammar
// and Numbering, instantiate it, so a new row in either needs no new test code.
class MarkdownBlockParse : public ::testing::TestWithParam<ParseCase>
{
};

// GoogleTest accepts only letters, digits and underscores here, and the names must be unique
// within an instantiation. Two rows whose names differ only in punctuation would therefore clash,
// as "a-b" and "a b" both become "a_b".
std::string caseName(const ::testing::TestParamInfo<ParseCase> &info)
{
    std::string name = info.param.name;
    // The cast matters because std::isalnum is undefined for negative values, which a plain char
    // can hold for bytes outside ASCII.
    for (char &ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch)))
            ch = '_';
    return name;
}

TEST_P(MarkdownBlockParse, YieldsTheBlocks)
{
    const ParseCase &c = GetParam();
    EXPECT_EQ(describe(MarkdownBlockParser::parse(QString::fromUtf8(c.text))), c.blocks) << c.name;
}

// Many rows fix which rule wins when a line fits several. A bar line followed by a delimiter line
// becomes a table even if it starts like a bullet or heading, so "- a | b" over "--|--" keeps the
// dash in its first cell, but an opening fence goes before the table. The header sets the width:
// under two headers, "| 1 | 2 | 3 |" loses its third cell and "| x |" gains an empty one. Of two
// backslashes before a bar, the first escapes the second, so the bar still splits cells. Hyphens
// under text make a rule, not a heading.
INSTANTIATE_TEST_SUITE_P(
    Grammar, MarkdownBlockParse,
    ::testing::Values(
        ParseCase{"empty text", "", ""}, ParseCase{"blank lines only", "  \n\t\n \u00a0\n", ""},
        ParseCase{"two lines are one paragraph", "  first line \nsecond\t", "P[first line\nsecond]"},
        ParseCase{"a blank line splits paragraphs", "one\n\ntwo", "P[one]\nP[two]"},
        ParseCase{"heading interrupts a paragraph", "text\n# Title", "P[text]\nH1[Title]"},
        ParseCase{"seven hashes are text", "####### seven", "P[####### seven]"},
        ParseCase{"hash glued to a word is text", "#tag", "P[#tag]"},
        ParseCase{"hash and tab is text", "#\tTitle", "P[#\tTitle]"},
        ParseCase{"hashes alone are text", "###", "P[###]"}, ParseCase{"closing hashes go", "## Title ##", "H2[Title]"},
        ParseCase{"hash space hash is an empty heading", "# #", "H1[]"},
        ParseCase{"level six", "###### six", "H6[six]"},
        ParseCase{"fence with language keeps indentation", "```swift\nlet a = 1\n  indented\n```",
                  "CODE[let a = 1\n  indented]"},
        ParseCase{"other fence inside is content", "```\n~~~\n```", "CODE[~~~]"},
        ParseCase{"unclosed fence runs to the end", "text\n~~~\na\n\nb", "P[text]\nCODE[a\n\nb]"},
        ParseCase{"two fences are an empty block", "```\n```", "CODE[]"},
        ParseCase{"closing fence may be indented with trailing text", "```\nx\n   ```ignored\nafter",
                  "CODE[x]\nP[after]"},
        ParseCase{"bullets of every marker, one indented under the first", "- one\n  - two\n* three",
                  "UL[one|>two|three]"},
        ParseCase{"plus marker", "+ item", "UL[item]"},
        ParseCase{"hyphen glued to a word is text", "-word", "P[-word]"}, ParseCase{"lone hyphen is text", "-", "P[-]"},
        ParseCase{"spaced hyphens are a rule", "- - -", "HR"}, ParseCase{"three asterisks are a rule", "***", "HR"},
        ParseCase{"underscores rule", "___", "HR"}, ParseCase{"two hyphens are text", "--", "P[--]"},
        ParseCase{"two underscores are text", "__", "P[__]"}, ParseCase{"mixed rule marks are text", "-*-", "P[-*-]"},
        ParseCase{"hyphens under a line are a rule", "Title\n---", "P[Title]\nHR"},
        ParseCase{"numbered then bullet", "1. one\n2) two\n- three", "OL[one|two]\nUL[three]"},
        ParseCase{"one numbered line keeps its number", "7. seven", "OL from 7[seven]"},
        ParseCase{"digits alone are text", "2024", "P[2024]"},
        ParseCase{"digits and a final dot are text", "42.", "P[42.]"},
        ParseCase{"non-ASCII digits number and give the count", "\u0663. three", "OL from 3[three]"},
        ParseCase{"quote markers", "> one\n>two\n> > three", "Q[one\ntwo\n> three]"},
        ParseCase{"lone quote marker", ">", "Q[]"}, ParseCase{"blank line ends a quote", "> a\n\n> b", "Q[a]\nQ[b]"},
        ParseCase{"table cut and padded", "| A | B |\n|---|:-:|\n| 1 | 2 | 3 |\n| x |", "T[A|B; LC; 1|2; x|]"},
        ParseCase{"table without outer bars", "A | B\n--- | --:\n1 | 2\n\nafter", "T[A|B; LR; 1|2]\nP[after]"},
        ParseCase{"short delimiter pads alignments", "a|b|c\n-|:-", "T[a|b|c; LLL]"},
        ParseCase{"long delimiter is cut", "a|b\n-|-|:-:", "T[a|b; LL]"},
        ParseCase{"escaped bar stays in the cell", "a|b\n-|-\nx \\| y|z \\* w", "T[a|b; LL; x | y|z \\* w]"},
        ParseCase{"bar line then hyphens is paragraph and rule", "a | b\n---", "P[a | b]\nHR"},
        ParseCase{"bar line last is text", "a | b", "P[a | b]"},
        ParseCase{"line without bar ends the table", "a|b\n-|-\n1|2\nplain", "T[a|b; LL; 1|2]\nP[plain]"},
        ParseCase{"bullet with bar starts a table", "- a | b\n--|--", "T[- a|b; LL]"},
        ParseCase{"heading with bar starts a table", "# a | b\n-|-", "T[# a|b; LL]"},
        ParseCase{"fence with bar never starts a table", "```a|b\n-|-\n```", "CODE[-|-]"},
        ParseCase{"only escaped bar is no table", "a \\| b\n-|-", "P[a \\| b\n-|-]"},
        ParseCase{"two backslashes before a bar count", "a \\\\| b\n-|-", "T[a \\\\|b; LL]"},
        ParseCase{"two colons are no delimiter", "a|b\n::|-", "P[a|b\n::|-]"},
        ParseCase{"hyphens with another character are no delimiter", "a|b\n-x-|-", "P[a|b\n-x-|-]"},
        ParseCase{"table header of one cell", "|only|\n|---|\n|v|", "T[only; L; v]"},
        ParseCase{"list interrupts a paragraph", "intro\n- a", "P[intro]\nUL[a]"},
        ParseCase{"code interrupts a paragraph", "intro\n```\nx\n```", "P[intro]\nCODE[x]"}),
    caseName);

// A numbered list counts on from the number its first item was written with; the numbers of the
// items after it are not read.
INSTANTIATE_TEST_SUITE_P(
    Numbering, MarkdownBlockParse,
    ::testing::Values(
        ParseCase{"an ordered list starting at 3 counts from 3", "3. three\n7. seven", "OL from 3[three|seven]"},
        ParseCase{"zero starts at zero", "0. zero\n1. one", "OL from 0[zero|one]"},
        ParseCase{"leading zeros are dropped", "007. bond", "OL from 7[bond]"},
        ParseCase{"a list resumed after a paragraph keeps its count", "1. one\n\nNote\n\n2. two",
                  "OL[one]\nP[Note]\nOL from 2[two]"},
        ParseCase{"nested numbers count for themselves, the parent's count goes on", "1. a\n   1. x\n   2. y\n2. b",
                  "OL[a|>1. x|>2. y|b]"},
        ParseCase{"a bullet under a numbered item nests and the list goes on",
                  "1. Freeze\n2. Run\n   - on both\n3. Post", "OL[Freeze|Run|>on both|Post]"},
        ParseCase{"levels come back out to the one their indent matches", "- a\n  - b\n    - c\n  - d\n- e",
                  "UL[a|>b|>>c|>d|e]"},
        ParseCase{"a nested run of numbers starts again under the next item", "1. a\n   1. x\n2. b\n   1. y",
                  "OL[a|>1. x|b|>1. y]"},
        ParseCase{"nesting stops at the deepest level", "- a\n - b\n  - c\n   - d\n    - e", "UL[a|>b|>>c|>>>d|>>>e]"},
        ParseCase{"the other marker at the list's own indent starts a list of its own", "- a\n1. b", "UL[a]\nOL[b]"},
        ParseCase{"a number that is no decimal digit counts from 1", "\u216b. twelve", "OL[twelve]"},
        ParseCase{"more than nine digits are held under a billion", "12345678901. big\n2. next",
                  "OL from 999999999[big|next]"}),
    caseName);

TEST(MarkdownBlockParser, LineEndingsDoNotMatter)
{
    // Holds four blocks: heading, list, code and paragraph. The blank line inside the fence
    // matters, since a parser that took CR LF for two breaks would put extra lines into the code.
    const QString lf = QStringLiteral("# T\n\n- a\n- b\n\n```\nx\n\ny\n```\npara\nline");
    QString crlf = lf;
    crlf.replace(u'\n', QStringLiteral("\r\n"));
    QString cr = lf;
    cr.replace(u'\n', u'\r');
    // Compares the blocks with their own equality instead of their describe() text, which also
    // covers what describe() leaves out.
    const QList<MarkdownBlock> expected = MarkdownBlockParser::parse(lf);
    EXPECT_EQ(MarkdownBlockParser::parse(crlf), expected);
    EXPECT_EQ(MarkdownBlockParser::parse(cr), expected);
    // Guards against three parses that agree only because all of them are wrong, for example all
    // empty.
    EXPECT_EQ(expected.size(), 4);
}

TEST(MarkdownBlockParser, CodeAndQuoteRangesTable)
{
    // Each range is a start and a length, counted in QChars of the source text. With growing set,
    // the text is treated as possibly unfinished, which changes how a backtick run without a
    // closer at the very end is handled.
    struct Case
    {
        const char *name;
        QString text;
        bool growing;
        QList<MarkdownRange> ranges;
    };
    // In "a", a fence around "x", then "b", the fence starts at 2 and takes 3+1+1+1+3 = 9
    // characters, so the break after the closing line is outside. Quotes count whole lines with
    // their list markers and indentation, while code spans count just the backticks and what they
    // hold. In "a `b` c `d" the last backtick, at 8, has no closer: while growing it yields {8,
    // 2}, but in finished text an unclosed run yields nothing. A \x1e character belongs to neither
    // side: the open fence stops before it at 5, and the quote begins at 6.
    const std::vector<Case> cases = {
        {"plain text has none", "plain <b>text</b>", false, {}},
        {"a fence with its fence lines", "a\n```\nx\n```\nb", false, {{2, 9}}},
        {"an unclosed fence runs to the end", "a\n~~~\nx", false, {{2, 5}}},
        {"backticks do not close a tilde fence", "~~~\nx\n```\ny", false, {{0, 11}}},
        {"an indented fence with its indentation", "  ```\n  x\n  ```", false, {{0, 15}}},
        {"the closing fence line with text after it", "```\nx\n```tail\nafter", false, {{0, 13}}},
        {"a fence mid-line is a code span", "a ```b``` c", false, {{2, 7}}},
        {"a quote and a nested one, whole lines", "> a\n> > b\nc", false, {{0, 9}}},
        {"a quote indented under an item", "- a\n  > b", false, {{4, 5}}},
        {"an item that starts with a quote", "- > a\n- b `c`", false, {{0, 5}, {10, 3}}},
        {"nested list markers before a quote", "1. - > a", false, {{0, 8}}},
        {"a fence inside a quote is the quote's", "> ```\nb", false, {{0, 5}}},
        {"a code span", "a `b` c", false, {{2, 3}}},
        {"a code span over two lines of a paragraph", "a `b\nc` d", false, {{2, 5}}},
        {"a run closes only on a run of its length", "``a`b``", false, {{0, 7}}},
        {"an unclosed run is text", "a `b", false, {}},
        {"an escaped backtick opens nothing", "\\`a` b", false, {}},
        {"a link destination keeps its backtick", "[x](`y) `z`", false, {{8, 3}}},
        {"a table cell holds its own spans", "a|b\n-|-\n`x`|y", false, {{8, 3}}},
        {"a span does not cross a cell bar", "a|b\n-|-\n`x|y`", false, {}},
        {"a heading's span", "# `a`", false, {{2, 3}}},
        {"the run boundary starts a text of its own", "```\na\x1e> b", false, {{0, 5}, {6, 3}}},
        {"growing: an open run in the last paragraph runs on", "a `b` c `d", true, {{2, 3}, {8, 2}}},
        {"growing: a paragraph goes on after one line break", "a `b\n", true, {{2, 2}}},
        {"growing: a blank line ends the paragraph", "a `b\n\n", true, {}},
        {"growing: an earlier block is done", "a `b\n\nc", true, {}},
        {"growing: an item's line is done at its break", "- a `b\n", true, {}},
        {"growing: the last cell of the last row runs on", "a|b\n-|-\nx|`y", true, {{10, 2}}},
    };
    // EXPECT_EQ lets the loop go on, so one run reports every failing row by name.
    for (const Case &c : cases)
        EXPECT_EQ(MarkdownBlockParser::codeAndQuoteRanges(c.text, c.growing), c.ranges) << c.name;
}

TEST(MarkdownBlockParser, CombiningMarkOnTheMarkerMakesNoItem)
{
    // "-" with a combining acute is one character that is not a hyphen.
    EXPECT_EQ(describe(MarkdownBlockParser::parse(QString::fromUtf8("-\u0301 x"))), "P[-\u0301 x]");
}

} // namespace
