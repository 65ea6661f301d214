/*
 * Runs one table of message rows through InterruptedTurn::settlements and compares the returned
 * list in full, so an extra, missing or reordered settlement fails just as a wrong status or text
 * does. To be settled, a row must be an assistant row with status sending whose id is not among
 * the live ids; its text then decides between sent and failed.
 */
#include "app/Chat/InterruptedTurn.h"

#include <gtest/gtest.h>

using namespace quillstead;
using InterruptedTurn::Row;
using InterruptedTurn::Settlement;

namespace {

TEST(InterruptedTurnTest, SettlementsOfStrandedRows)
{
    const QString notice = InterruptedTurn::interruptedNotice;
    struct Case
    {
        const char *name;
        QList<Row> rows;
        QSet<QString> liveIds;
        QList<Settlement> expected;
    };
    // A row reads id, assistant or not, status, text. Whitespace counts only for the choice of
    // status: " \n\t" is blank and gives failed with the notice, while " partial answer\n" keeps
    // its space and line break.
    const std::vector<Case> cases{
        {"an assistant row with text becomes sent, its text untrimmed",
         {{"a", true, MessageStatus::sending, " partial answer\n"}}, {},
         {{"a", MessageStatus::sent, " partial answer\n"}}},
        {"blank text becomes failed with the notice",
         {{"a", true, MessageStatus::sending, " \n\t"}}, {}, {{"a", MessageStatus::failed, notice}}},
        {"an empty body too", {{"a", true, MessageStatus::sending, ""}}, {}, {{"a", MessageStatus::failed, notice}}},
        {"a user row still sending is left alone", {{"u", false, MessageStatus::sending, "hi"}}, {}, {}},
        {"an assistant row pending is left alone", {{"a", true, MessageStatus::pending, ""}}, {}, {}},
        {"sent and failed rows are left alone",
         {{"s", true, MessageStatus::sent, ""}, {"f", true, MessageStatus::failed, ""}}, {}, {}},
        {"a live placeholder is never settled",
         {{"live", true, MessageStatus::sending, ""}, {"dead", true, MessageStatus::sending, "x"}}, {"live"},
         {{"dead", MessageStatus::sent, "x"}}},
        {"order follows the rows",
         {{"b", true, MessageStatus::sending, "b"}, {"u", false, MessageStatus::sent, ""},
          {"a", true, MessageStatus::sending, ""}},
         {},
         {{"b", MessageStatus::sent, "b"}, {"a", MessageStatus::failed, notice}}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(InterruptedTurn::settlements(c.rows, c.liveIds), c.expected) << c.name;
}

} // namespace
