/*
 * Pins how an agent's id and name choose its tile and its symbol, and that the badge keeps what it
 * is given. Both choices search the same text for keywords, but by separate rules, so a name can
 * get a special tile and still fall back to the default symbol. The table covers order, case and
 * matches inside words; the later tests cover the fallback and whether the symbols can be drawn.
 */
#include "ui/AgentVisual.h"
#include "ui/AgentTileBadge.h"
#include "ui/SymbolGlyphs.h"

#include <gtest/gtest.h>

#include <optional>

namespace quillstead {
namespace {

TEST(AgentVisualTest, FirstMatchingKeywordPicksTileAndSymbol)
{
    const struct
    {
        const char *name;
        const char *id;
        const char *helperName;
        // The expected tile; AgentTile::cos is the one for a text without a keyword, as "Weekly
        // digest" shows.
        AgentTile tile;
        const char *icon; // with no fallback
    } rows[] = {
        {"briefBeatsMorning", "", "Morning brief", AgentTile::doc, "doc.text.fill"},
        {"emailIsInboxTileButEnvelope", "", "Email digest", AgentTile::inbox, "envelope.fill"},
        {"morningAloneHasNoSymbol", "", "Morning digest", AgentTile::clock, "sparkles"},
        {"substringNote", "", "Notebook cleanup", AgentTile::doc, "sparkles"},
        {"substringLead", "", "Team leader sync", AgentTile::target, "sparkles"},
        {"substringBook", "", "Guestbook export", AgentTile::cal, "calendar"},
        {"idAloneDecides", "daily-REMIND-42", "Ping", AgentTile::bell, "bell.fill"},
        {"caseIgnored", "", "INBOX ZERO", AgentTile::inbox, "tray.full.fill"},
        {"catchup", "catchup", "", AgentTile::inbox, "tray.full.fill"},
        {"task", "", "Task triage", AgentTile::tasks, "checklist"},
        {"followUp", "", "Follow up", AgentTile::flag, "arrow.uturn.forward.circle.fill"},
        {"flagHasNoSymbol", "", "Flag urgent", AgentTile::flag, "sparkles"},
        {"thankYou", "", "Thank-you notes", AgentTile::doc, "envelope.fill"},
        {"availability", "", "Share availability", AgentTile::cal, "calendar"},
        {"scout", "", "Opportunity scout", AgentTile::target, "target"},
        {"nothing", "", "Weekly digest", AgentTile::cos, "sparkles"},
        {"empty", "", "", AgentTile::cos, "sparkles"},
        // The key joins id and name with a blank: a word split across them does not match.
        {"splitAcrossTheBlank", "rem", "ind", AgentTile::cos, "sparkles"},
    };
    // The order of the rules shows in the results: "Morning brief" gets the doc tile and "Morning
    // digest" the clock, so "brief" is tried before "morning". A rule moved up or down can change
    // the tile of names that hold two keywords.
    for (const auto &row : rows) {
        const QString id = QString::fromUtf8(row.id);
        const QString name = QString::fromUtf8(row.helperName);
        EXPECT_EQ(AgentVisual::tile(id, name), row.tile) << row.name;
        EXPECT_EQ(AgentVisual::icon(id, name), QString::fromLatin1(row.icon)) << row.name;
    }
}

TEST(AgentVisualTest, FallbackOnlyWhenNoKeywordMatches)
{
    const QString fallback = QStringLiteral("clock.arrow.circlepath");
    // "Morning" decides a tile but no symbol, so the fallback is returned here; in the next line
    // "brief" has a symbol and the fallback is ignored.
    EXPECT_EQ(AgentVisual::icon({}, QStringLiteral("Morning digest"), fallback), fallback);
    EXPECT_EQ(AgentVisual::icon({}, QStringLiteral("Morning brief"), fallback), QStringLiteral("doc.text.fill"));
}

TEST(AgentVisualTest, EverySymbolItPicksIsDrawable)
{
    // A symbol name without a code point has no glyph to draw, so a new keyword with a symbol of
    // its own belongs in this list too.
    for (const char *name : {"inbox", "remind", "task", "follow", "brief", "email", "calendar", "scout"})
        EXPECT_TRUE(SymbolGlyphs::codePoint(AgentVisual::icon({}, QString::fromLatin1(name)))) << name;
}

TEST(AgentVisualTest, BadgeIsASquareOfItsSize)
{
    // The third argument is the side of the square: 36 gives 36 by 36.
    AgentTileBadge badge(AgentTile::bell, QStringLiteral("bell.fill"), 36, 17);
    EXPECT_EQ(badge.size(), QSize(36, 36));
    EXPECT_EQ(badge.tile(), AgentTile::bell);
    EXPECT_EQ(badge.systemImage(), QStringLiteral("bell.fill"));
}

} // namespace
} // namespace quillstead
