/*
 * Checks how Markdown is flattened to plain text where markup cannot be shown. One table feeds
 * MarkdownFlattening::flatten, and each row pairs a source text with its exact result. Rows that
 * remove markup stand next to rows where similar characters must survive, such as snake_case
 * names, spaced asterisks and code.
 */
#include "core/Chat/Presentation/MarkdownFlattening.h"

#include <gtest/gtest.h>

using namespace quillstead;

namespace {

TEST(MarkdownFlattening, FlatteningTable)
{
    struct Row
    {
        const char *name;
        QString markdown;
        QString expected;
    };
    // A link becomes "label (url)", but the url stands alone when the label is blank or equal to
    // it. Code is set aside before emphasis is matched: a lone backtick opens no span, so "**b**"
    // after it still loses its marks, while a bold pair split by a code span keeps them. A heading
    // allows up to three leading spaces and fewer than seven marks.
    const Row rows[] = {
        {"link with label", QStringLiteral("See [the report](files/q3.pdf) now"),
         QStringLiteral("See the report (files/q3.pdf) now")},
        {"label equals url", QStringLiteral("[https://a.b](https://a.b)"), QStringLiteral("https://a.b")},
        {"blank label", QStringLiteral("[ ](https://a.b)"), QStringLiteral("https://a.b")},
        {"image form", QStringLiteral("![chart](img.png)"), QStringLiteral("chart (img.png)")},
        {"quoted title dropped", QStringLiteral("[doc](d.pdf \"Title\")"), QStringLiteral("doc (d.pdf)")},
        {"bold and underscore italic", QStringLiteral("**Done** and _shipped_"), QStringLiteral("Done and shipped")},
        {"strikethrough", QStringLiteral("~~old~~ new"), QStringLiteral("old new")},
        {"snake case kept", QStringLiteral("use snake_case_name here"), QStringLiteral("use snake_case_name here")},
        {"blanks around asterisks kept", QStringLiteral("Pro * Max * Ultra"), QStringLiteral("Pro * Max * Ultra")},
        {"accented word keeps its underscore", QStringLiteral("café_x_y"), QStringLiteral("café_x_y")},
        {"code span untouched", QStringLiteral("run `**x**` now"), QStringLiteral("run `**x**` now")},
        {"lone backtick", QStringLiteral("a ` **b**"), QStringLiteral("a ` b")},
        {"bold cannot reach across a code span", QStringLiteral("**a `b` c**"), QStringLiteral("**a `b` c**")},
        {"heading", QStringLiteral("## Plan"), QStringLiteral("Plan")},
        {"indented heading keeps its spaces", QStringLiteral("x\n   # Plan"), QStringLiteral("x\n   Plan")},
        {"four spaces is no heading", QStringLiteral("x\n    # Plan"), QStringLiteral("x\n    # Plan")},
        {"seven marks is no heading", QStringLiteral("####### Plan"), QStringLiteral("####### Plan")},
        {"fenced block kept", QStringLiteral("```\n**a** _b_\n```\n**c**"), QStringLiteral("```\n**a** _b_\n```\nc")},
        {"tilde fence kept", QStringLiteral("~~~\n# not a heading\n~~~"), QStringLiteral("~~~\n# not a heading\n~~~")},
        {"blank runs shrink", QStringLiteral("\n\na\n\n\n\nb\n\n\n"), QStringLiteral("a\n\nb")},
    };
    // Blank lines at both ends of the text disappear, and inner runs shrink to a single blank
    // line.
    for (const Row &row : rows)
        EXPECT_EQ(MarkdownFlattening::flatten(row.markdown), row.expected) << row.name;
}

} // namespace
