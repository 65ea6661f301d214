/*
 * Pins the text and the catalogue that HelperPrompts hands out. One test checks how a request is
 * joined to the fixed instruction, one that ids stay the same between calls and never collide, and
 * one the size and wording of the catalogue. The counts are exact, so adding, removing or
 * rewording an entry means changing the numbers here too.
 */
#include "ui/HelperPlaceholders.h"

#include <QSet>

#include <gtest/gtest.h>

namespace quillstead {
namespace {

// Starts with a blank line that parts it from the request, and has to match the appended text
// character for character, dash included.
const QString instruction = QStringLiteral(
    "\n\nSet this up as a reusable helper for me — a skill you can run again, on a schedule if it should recur or on "
    "demand if not. Before you build it, ask me whatever you still need (the schedule, the exact output, who or what "
    "it touches) instead of assuming. If it needs an app or service you're not connected to yet, tell me where to get "
    "the API key and wire up the connection first. Once you have enough, save it as a reusable helper and schedule it "
    "if it's recurring.");

TEST(HelperPromptsTest, BuildInstructionTrimsTheRequestAndAppendsTheInstruction)
{
    EXPECT_EQ(HelperPrompts::helperBuildInstruction(QStringLiteral("  Send my invoices\n")),
              QStringLiteral("Send my invoices") + instruction);
    // A request of nothing but whitespace trims to empty, and the instruction then stands alone
    // with its two leading newlines: the request is trimmed, not the joined result.
    EXPECT_EQ(HelperPrompts::helperBuildInstruction(QStringLiteral(" \t\n")), instruction);
}

TEST(HelperPromptsTest, IdsAreDrawnOnceAndAreDistinct)
{
    // Two separate calls are compared, so ids generated anew on each call would fail here.
    const QList<HelperExample> first = HelperPrompts::examples();
    const QList<HelperExample> again = HelperPrompts::examples();
    ASSERT_EQ(first.size(), 5);
    QSet<QUuid> ids;
    for (qsizetype i = 0; i < first.size(); ++i) {
        EXPECT_EQ(first[i].id, again[i].id);
        ids.insert(first[i].id);
    }
    for (const HelperCategory &category : HelperPrompts::categories()) {
        ids.insert(category.id);
        for (const HelperCatExample &example : category.examples)
            ids.insert(example.id);
    }
    // The set drops duplicates, so it reaches 65 only if no id is shared between the 5 examples,
    // the 11 categories and their 49 examples.
    EXPECT_EQ(ids.size(), 5 + 11 + 49);
}

TEST(HelperPromptsTest, CatalogueSeedsEndInAFullStopAndCarryNoPlaceholder)
{
    const auto &categories = HelperPrompts::categories();
    ASSERT_EQ(categories.size(), 11);
    int reworded = 0;
    for (const HelperCategory &category : categories) {
        for (const HelperCatExample &example : category.examples) {
            EXPECT_FALSE(example.pl.has_value()) << example.text.toStdString();
            EXPECT_TRUE(example.seed.endsWith(u'.')) << example.seed.toStdString();
            // Counts the seeds that are more than their text with a full stop added. The check
            // below fixes that number at 13 of the 49, so a seed that drifts from its text is
            // noticed.
            if (example.seed != example.text + u'.')
                ++reworded;
        }
    }
    EXPECT_EQ(reworded, 13);
    EXPECT_EQ(categories[1].examples[0].seed,
              QStringLiteral("Automate routine tasks — from invoice approvals and data entry to report generation."));
    EXPECT_EQ(HelperPrompts::rotating().size(), 9);
}

} // namespace
} // namespace quillstead
