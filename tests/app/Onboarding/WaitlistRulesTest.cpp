/*
 * Checks the waiting-list rules through direct calls on an optional snapshot: which headline is
 * shown, whether a card with a place number appears, when someone counts as admitted, and how the
 * age of the last check is worded. The wider cases sit in tables of named rows, and a failing row
 * prints its name. The current time is passed in as a value, so no test waits or depends on the
 * real clock.
 */
#include "app/Onboarding/WaitlistRules.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace quillstead;
using namespace quillstead::WaitlistRules;

namespace {

// Leaves standing at its default, and StandingDecidesTheState relies on that default not counting
// as admitted.
std::optional<CapacitySnapshot> queued(std::optional<qint64> position, std::optional<qint64> total = std::nullopt)
{
    CapacitySnapshot snapshot;
    snapshot.position = position;
    snapshot.total = total;
    return snapshot;
}

TEST(WaitlistRules, HeadlineCardAndTotalByPosition)
{
    const Headline onTheList{QStringLiteral("You're on the"), QStringLiteral("list.")};
    const Headline inLine{QStringLiteral("You're in"), QStringLiteral("line.")};
    const struct
    {
        const char *name;
        std::optional<CapacitySnapshot> capacity;
        Headline headline;
        // Empty means no card. Position 0 still gets the "on the list" headline but no card, so
        // the two depend on different conditions.
        std::optional<qint64> card;
        std::optional<QString> total;
    } rows[] = {
        {"position and total", queued(12, 240), onTheList, 12, QStringLiteral("of 240 waiting")},
        {"no total", queued(12), onTheList, 12, std::nullopt},
        {"total 0", queued(12, 0), onTheList, 12, std::nullopt},
        {"position 0", queued(0, 240), onTheList, std::nullopt, std::nullopt},
        {"no position", queued(std::nullopt, 240), inLine, std::nullopt, std::nullopt},
        {"no snapshot", std::nullopt, inLine, std::nullopt, std::nullopt},
    };
    for (const auto &row : rows) {
        EXPECT_EQ(headline(row.capacity), row.headline) << row.name;
        EXPECT_EQ(cardPosition(row.capacity), row.card) << row.name;
        // The label is compared only where a card is expected, because row.capacity is
        // dereferenced below and is empty in the "no snapshot" row.
        if (row.card) {
            EXPECT_EQ(CapacitySnapshot::totalLabel(row.capacity->position, row.capacity->total), row.total) << row.name;
        }
    }
}

TEST(WaitlistRules, StandingDecidesTheState)
{
    std::optional<CapacitySnapshot> snapshot = queued(3);
    EXPECT_FALSE(isAdmitted(std::nullopt));
    EXPECT_FALSE(isAdmitted(snapshot));
    snapshot->standing = CapacitySnapshot::Standing::admitted;
    EXPECT_TRUE(isAdmitted(snapshot));
}

TEST(WaitlistRules, RailLabels)
{
    const QDateTime now(QDate(2026, 1, 15), QTime(9, 0, 0), Qt::UTC);
    const struct
    {
        const char *name;
        // Once a check has succeeded, its age is shown whatever the checking flag says. Part
        // seconds are cut off, so 12.9 s reads as 12s, and a time 5 s in the future reads as 0s,
        // not as a negative age.
        std::optional<QDateTime> lastChecked;
        bool checking;
        const char *label;
    } rows[] = {
        {"first request", std::nullopt, true, "checking now"},
        {"first request failed", std::nullopt, false, "waiting for first check"},
        {"just checked", now, false, "updated 0s ago"},
        {"checking again after a success", now.addMSecs(-12'900), true, "updated 12s ago"},
        {"failure after a success", now.addSecs(-95), false, "updated 95s ago"},
        {"clock went back", now.addSecs(5), false, "updated 0s ago"},
    };
    for (const auto &row : rows)
        EXPECT_EQ(updatedLabel(row.lastChecked, row.checking, now), QString::fromLatin1(row.label)) << row.name;
}

TEST(WaitlistRules, ParagraphNamesTheAddressOrYou)
{
    EXPECT_EQ(WaitlistCopy::waitingParagraph(QStringLiteral("ada@example.com")),
              QStringLiteral("Every Ondi runs on its own private computer, and we're out of them for the moment. New "
                             "ones come online all week. We'll email ada@example.com the moment yours is ready, and "
                             "you'll have 72 hours to claim it."));
    // Without an address the same sentence says "you" in its place.
    EXPECT_TRUE(WaitlistCopy::waitingParagraph(std::nullopt).contains(QStringLiteral("We'll email you the moment")));
}

} // namespace
