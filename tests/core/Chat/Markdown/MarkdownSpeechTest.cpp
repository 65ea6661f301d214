/*
 * Compares the text made for a screen reader with the expected sentences, one row for each kind of
 * block or markup. Blocks are separated by a newline, and text without an end mark gets a full
 * stop. Lists, tables, code and quotes are announced by a leading phrase, while rules and empty
 * code blocks add nothing.
 */
#include "core/Chat/Markdown/MarkdownSpeech.h"

#include <gtest/gtest.h>

using namespace quillstead;

namespace {

// What a screen reader would say of a reply, against what a sighted person reads of it: no mark of the
// markup (a bar, a backtick, a list dash, a fence, the address behind a link's words).
TEST(MarkdownSpeech, SaysWhatTheBubbleShowsAsProse)
{
    struct Row
    {
        const char *name;
        QString markdown;
        QString spoken;
    };
    // List counts cover the outer level only: "Plan" with two nested steps, then "Done", is a list
    // with 2 items although four are read. In a table each cell follows its header, and an empty
    // cell drops its header too, so "x" beside a blank gives "A x." alone. Line breaks in a
    // paragraph become spaces, but those in code stay, and code gets no closing full stop. Text
    // that ends in "!" or "…" gets nothing added.
    const Row rows[] = {
        {"emphasis and code spans lose their marks", QStringLiteral("Run **`make`** _now_"),
         QStringLiteral("Run make now.")},
        {"a link by its words", QStringLiteral("More in [the quarterly plan](https://a.test/plan)."),
         QStringLiteral("More in the quarterly plan.")},
        {"a bare address as written", QStringLiteral("See https://a.test/x"), QStringLiteral("See https://a.test/x.")},
        {"a heading is a sentence", QStringLiteral("## Here is what I have\n\nDone"),
         QStringLiteral("Here is what I have.\nDone.")},
        {"a paragraph's lines run on", QStringLiteral("one\ntwo!"), QStringLiteral("one two!")},
        {"a list as its items", QStringLiteral("- **Heard** your message\n- Checked `notes.md`\n- Found one"),
         QStringLiteral("List with 3 items. Heard your message. Checked notes.md. Found one.")},
        {"one item", QStringLiteral("* Only this"), QStringLiteral("List with 1 item. Only this.")},
        {"a numbered list keeps its numbers", QStringLiteral("3. Third\n4. Fourth"),
         QStringLiteral("List with 2 items. 3. Third. 4. Fourth.")},
        {"nested items are read in place", QStringLiteral("- Plan\n  1. Draft\n  2. Send\n- Done"),
         QStringLiteral("List with 2 items. Plan. 1. Draft. 2. Send. Done.")},
        {"a table by rows, each cell after its header",
         QStringLiteral("| Step | Status |\n|:--|:-:|\n| Read | done |\n| Reply | **done** |"),
         QStringLiteral("Table with 2 rows. Step Read, Status done. Step Reply, Status done.")},
        {"an empty cell is left out", QStringLiteral("| A | B |\n|---|---|\n| x |  |"),
         QStringLiteral("Table with 1 row. A x.")},
        {"a code block's lines without its fences", QStringLiteral("```sh\necho \"hi\"\nls\n```"),
         QStringLiteral("Code. echo \"hi\"\nls")},
        {"an empty code block says nothing", QStringLiteral("```\n```\nAfter"), QStringLiteral("After.")},
        {"a quote", QStringLiteral("> Keep it *short*"), QStringLiteral("Quote. Keep it short.")},
        {"a rule says nothing", QStringLiteral("Before\n\n---\n\nAfter"), QStringLiteral("Before.\nAfter.")},
        {"a sentence's own end is kept", QStringLiteral("Ready? Yes: go…"), QStringLiteral("Ready? Yes: go…")},
        {"blank", QStringLiteral(" \n\n "), QString()},
    };
    // For blank input the row expects QString(), and since Qt treats null and empty strings as
    // equal, either result passes.
    for (const Row &row : rows)
        EXPECT_EQ(MarkdownSpeech::spoken(row.markdown), row.spoken) << row.name;
}

} // namespace
