/*
 * Checks the small decisions around editing a card: whether the typed text counts as a change, how
 * the row of actions looks while editing, and what happens to the HUD. All of them depend on their
 * arguments alone, so plain tables and direct calls cover them.
 */
#include "core/Chat/Presentation/EditCommit.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace quillstead;
using EditCommit::ActionRow;
using EditCommit::HudDecision;

TEST(EditCommitTest, ChangedBody)
{
    struct Row
    {
        const char *name;
        QString edited;
        QString original;
        std::optional<QString> changed;
    };
    // Both sides are compared without their outer blanks, and a real change is returned trimmed.
    // Blank text is no change, so clearing the editor cannot replace "Hi" with nothing.
    const std::vector<Row> rows{
        {"only a trailing line break added", QStringLiteral("Hello there\n"), QStringLiteral("Hello there"),
         std::nullopt},
        {"new sentence in blanks", QStringLiteral("  See you at five.  "), QStringLiteral("See you at four."),
         QStringLiteral("See you at five.")},
        {"blanks over a real original", QStringLiteral(" \n "), QStringLiteral("Hi"), std::nullopt},
        {"original with blanks around", QStringLiteral("Hi"), QStringLiteral("  Hi \n"), std::nullopt},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(EditCommit::changedBody(row.edited, row.original), row.changed);
        // A placeholder is cleared by just those edits that changedBody accepts; without a
        // placeholder the answer is no.
        EXPECT_EQ(EditCommit::editClearsPlaceholder(true, row.edited, row.original), row.changed.has_value());
        EXPECT_FALSE(EditCommit::editClearsPlaceholder(false, row.edited, row.original));
    }
    EXPECT_TRUE(EditCommit::hasText(QStringLiteral(" x ")));
    EXPECT_FALSE(EditCommit::hasText(QStringLiteral(" \n\t")));
}

TEST(EditCommitTest, ActionRowsAndHudDecisions)
{
    // The last flag drops when editing leaves nothing but blanks. Outside editing the empty text
    // does not matter.
    EXPECT_EQ(EditCommit::actionRow(false, QString()), (ActionRow{true, false, true, true}));
    EXPECT_EQ(EditCommit::actionRow(true, QStringLiteral("   ")), (ActionRow{false, true, false, false}));
    EXPECT_EQ(EditCommit::actionRow(true, QStringLiteral(" ok ")), (ActionRow{false, true, false, true}));

    // The first argument makes a difference only when the second is true.
    EXPECT_EQ(EditCommit::hudDecision(false, true), HudDecision::closeHud);
    EXPECT_EQ(EditCommit::hudDecision(true, true), HudDecision::revealCard);
    EXPECT_EQ(EditCommit::hudDecision(true, false), HudDecision::proceed);
    EXPECT_EQ(EditCommit::hudDecision(false, false), HudDecision::proceed);
}
