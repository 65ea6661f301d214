/*
 * Checks how inline markdown becomes plain text plus a list of styled runs. The helper describe()
 * turns that result into one string and, on the way, checks that the runs cover the text without
 * gaps or overlaps, so each row tests the run layout as well as the styles. Further tests cover
 * linking a range afterwards, empty input, and long input full of markup that never closes.
 */
#include "core/Chat/Markdown/MarkdownInline.h"

#include <gtest/gtest.h>

using namespace quillstead;

namespace {

// Plain runs as their text; styled ones as {flags:text} with e emphasis, s strong, c code,
// x strikethrough and ">url" for a link.
std::string describe(const InlineText &inlineText)
{
    QString out;
    // End of the last run seen. Each run must begin exactly there, so a gap and an overlap both
    // fail, as do runs that are out of order.
    qsizetype covered = 0;
    for (const InlineRun &run : inlineText.runs) {
        EXPECT_EQ(run.start, covered) << "runs leave a gap";
        covered = run.start + run.length;
        const QString text = inlineText.text.mid(run.start, run.length);
        // Unstyled, unlinked runs print bare, so two neighbouring plain runs look the same as one
        // in the expected string.
        if (!run.styles && run.link.isEmpty()) {
            out += text;
            continue;
        }
        QString flags;
        if (run.styles & InlineStyle::emphasis)
            flags += u'e';
        if (run.styles & InlineStyle::strong)
            flags += u's';
        if (run.styles & InlineStyle::code)
            flags += u'c';
        if (run.styles & InlineStyle::strikethrough)
            flags += u'x';
        if (!run.link.isEmpty())
            flags += u'>' + run.link.toString();
        out += u'{' + flags + u':' + text + u'}';
    }
    // Catches text left over after the last run. Empty text without runs passes, as both sides are
    // 0.
    EXPECT_EQ(covered, inlineText.text.size()) << "runs do not cover the text";
    return out.toStdString();
}

// The expected string is in the notation of describe(), with the markup characters that were used
// up already gone.
struct InlineCase
{
    const char *name;
    const char *markdown;
    const char *expected;
};

class MarkdownInlineRules : public ::testing::TestWithParam<InlineCase>
{
};

TEST_P(MarkdownInlineRules, StylesTheRun)
{
    const InlineCase &c = GetParam();
    EXPECT_EQ(describe(MarkdownInline::attributed(QString::fromUtf8(c.markdown))), c.expected) << c.name;
}

// Some rows rest on less obvious rules. In "*a**b*" the inner "**" could both open and close, and
// its length plus that of the first star is 3, a multiple of three, so they may not pair and the
// two stars stay as text. In "***a**" the closer uses two of the three stars and the first is left
// over. A link cannot hold another link, so the inner one wins and the outer brackets stay as
// text; an image's alt text may hold one, and its words keep their own address.
INSTANTIATE_TEST_SUITE_P(
    CommonMarkSubset, MarkdownInlineRules,
    ::testing::Values(
        InlineCase{"plain text", "just words", "just words"},
        InlineCase{"line breaks and spaces stay", "a  b\n  c", "a  b\n  c"},
        InlineCase{"emphasis", "an *em* word", "an {e:em} word"},
        InlineCase{"underscore emphasis", "an _em_ word", "an {e:em} word"},
        InlineCase{"strong", "**bold** and __bold__", "{s:bold} and {s:bold}"},
        InlineCase{"strong emphasis", "***both***", "{es:both}"},
        InlineCase{"nested", "*a **b** c*", "{e:a }{es:b}{e: c}"},
        InlineCase{"intraword star", "snake*case*word", "snake{e:case}word"},
        InlineCase{"intraword underscore is text", "snake_case_word", "snake_case_word"},
        InlineCase{"spaced star is text", "a * b * c", "a * b * c"}, InlineCase{"unclosed is text", "**open", "**open"},
        InlineCase{"leftover opener", "***a**", "*{s:a}"}, InlineCase{"rule of three", "*a**b*", "{e:a**b}"},
        InlineCase{"strikethrough", "~~gone~~ and ~one~", "{x:gone} and {x:one}"},
        InlineCase{"three tildes are text", "~~~no~~~", "~~~no~~~"},
        InlineCase{"mismatched tildes are text", "~~a~", "~~a~"},
        InlineCase{"code span", "run `make -j2` now", "run {c:make -j2} now"},
        InlineCase{"code keeps markup", "`*not em*`", "{c:*not em*}"},
        InlineCase{"double backticks", "`` a ` b ``", "{c:a ` b}"},
        InlineCase{"unmatched backticks are text", "``a`", "``a`"},
        InlineCase{"code line break becomes space", "`a\nb`", "{c:a b}"},
        InlineCase{"escapes", "\\*not\\* \\_x\\_ \\` \\\\", "*not* _x_ ` \\"},
        InlineCase{"backslash before a letter stays", "C:\\path", "C:\\path"},
        InlineCase{"inline link", "see [the docs](https://e.x/a?b=1) now", "see {>https://e.x/a?b=1:the docs} now"},
        InlineCase{"link with title", "[t](http://h/p \"Title\")", "{>http://h/p:t}"},
        InlineCase{"link with angle destination", "[t](<http://h/a b>)", "{>http://h/a b:t}"},
        InlineCase{"link with parentheses", "[w](http://h/a_(b))", "{>http://h/a_(b):w}"},
        InlineCase{"styled link text", "[**b** c](http://h)", "{s>http://h:b}{>http://h: c}"},
        InlineCase{"emphasis around a link", "*[a](http://h)*", "{e>http://h:a}"},
        InlineCase{"no link inside a link", "[a [b](http://in) c](http://out)", "[a {>http://in:b} c](http://out)"},
        InlineCase{"a later link after a spent bracket", "[a [b](http://in)] [c](http://c)",
                   "[a {>http://in:b}] {>http://c:c}"},
        InlineCase{"link inside image alt", "![a [b](http://in)](http://img)", "{>http://img:a }{>http://in:b}"},
        InlineCase{"brackets without destination", "[not a link] here", "[not a link] here"},
        InlineCase{"space before parenthesis is no link", "[a] (http://h)", "[a] (http://h)"},
        InlineCase{"image becomes its alt text", "![alt](http://h/i.png)", "{>http://h/i.png:alt}"},
        InlineCase{"autolink", "<https://e.x/p>", "{>https://e.x/p:https://e.x/p}"},
        InlineCase{"email autolink", "<me@e.x>", "{>mailto:me@e.x:me@e.x}"},
        InlineCase{"angle text is no autolink", "a <b> c", "a <b> c"},
        InlineCase{"emphasis does not cross a code span", "*a `b*` c*", "{e:a }{ec:b*}{e: c}"},
        InlineCase{"punctuation flanking", "**\"quoted\"**", "{s:\"quoted\"}"},
        InlineCase{"unicode text", "caf\u00e9 *cr\u00e8me* \U0001F600", "caf\u00e9 {e:cr\u00e8me} \U0001F600"}),
    [](const ::testing::TestParamInfo<InlineCase> &info) {
        // Test names may hold only letters, digits and underscores, so rows need names that still
        // differ after this replacement.
        std::string name = info.param.name;
        for (char &ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return name;
    });

TEST(InlineText, BareRangeLinksOnlyCharactersWithoutALink)
{
    InlineText text = MarkdownInline::attributed(QStringLiteral("go *www.a.com* [x](http://b) end"));
    // "www.a.com" starts at 4 in "go www.a.com x end"
    text.linkBareRange(3, 11, QUrl(QStringLiteral("http://www.a.com")));
    EXPECT_EQ(describe(text), "go {e>http://www.a.com:www.a.com}{>http://www.a.com: }{>http://b:x} end");
}

TEST(InlineText, PlainOfEmptyHasNoRuns)
{
    EXPECT_TRUE(InlineText::plain(QString()).runs.isEmpty());
    EXPECT_EQ(MarkdownInline::attributed(QString()), InlineText{});
}

TEST(MarkdownInline, PathologicalInputStaysFast)
{
    // Backtick runs of many lengths without closers and brackets without destinations: each length
    // is searched for once, not once per opener.
    QString hostile;
    // Every backtick run has a different length, 1 to 399, so none can close another.
    for (int length = 1; length < 400; ++length)
        hostile += QString(length, u'`') + QStringLiteral(" [x]( ");
    for (int i = 0; i < 3000; ++i)
        hostile += QStringLiteral("[[");
    for (int i = 0; i < 3000; ++i)
        hostile += QStringLiteral("[a](b)");
    const InlineText result = MarkdownInline::attributed(hostile);
    // The input starts with one backtick and a space before its first bracket; both must come
    // through as text, since that backtick never finds a partner.
    EXPECT_TRUE(result.text.startsWith(hostile.left(hostile.indexOf(u'['))));
    // ASSERT stops the test here, because last() must not be called on an empty list.
    ASSERT_FALSE(result.runs.isEmpty());
    EXPECT_EQ(result.runs.last().link, QUrl(QStringLiteral("b")));
    // Neighbouring characters with equal style and link form one run, so 3000 links of one letter
    // each end up as a single run of 3000.
    EXPECT_EQ(result.runs.last().length, 3000) << "every [a](b) is a link";
}

} // namespace
