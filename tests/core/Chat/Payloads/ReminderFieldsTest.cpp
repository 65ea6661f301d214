/*
 * Checks how a reminder's message and time are picked out of a loose string dictionary, and when a
 * cron proposal counts as superseded. One parameterised test runs over a table; the Read value of
 * a row chooses which of the two readers gets its dictionary. Two plain tests then pin the key
 * lists behind that choice and the superseded rule.
 */
#include "core/Chat/Payloads/ReminderFields.h"
#include "core/Chat/Payloads/CronProposalPayload.h"

#include <gtest/gtest.h>

using namespace quillstead;

namespace {

enum class Read { message, when };

struct FieldsCase
{
    const char *name;
    Read read;
    QHash<QString, QString> fields;
    QString expected;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// FieldsCase. A failing row is then printed by its name.
void PrintTo(const FieldsCase &c, std::ostream *os)
{
    *os << c.name;
}

class ReminderFieldsReading : public ::testing::TestWithParam<FieldsCase>
{
};

TEST_P(ReminderFieldsReading, TakesTheFirstNonBlankValueInKeyOrder)
{
    const FieldsCase &c = GetParam();
    const QString value = c.read == Read::message ? ReminderFields::message(c.fields) : ReminderFields::when(c.fields);
    EXPECT_EQ(value, c.expected) << c.name;
}

// The two-key rows show that position in the key list decides, since a QHash has no order of its
// own: with "body" and "title" both filled, "title" stands earlier in messageKeys() and wins. The
// row names also become test name suffixes, so they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Table, ReminderFieldsReading,
    ::testing::Values(FieldsCase{"titleOnlyIsTrimmed", Read::message, {{"title", "  Call mum\n"}}, "Call mum"},
                      FieldsCase{"blankMessageGivesWayToText",
                                 Read::message,
                                 {{"message", "   "}, {"text", "Water plants"}},
                                 "Water plants"},
                      FieldsCase{"listOrderNotDictionaryOrder",
                                 Read::message,
                                 {{"body", "from body"}, {"title", "from title"}},
                                 "from title"},
                      FieldsCase{"lastKeyStillCounts", Read::message, {{"name", "Gym"}}, "Gym"},
                      FieldsCase{"keysAreCaseSensitive", Read::message, {{"Message", "Call"}}, ""},
                      FieldsCase{"onlyBlanks", Read::message, {{"message", " "}, {"title", "\n\t"}}, ""},
                      FieldsCase{"emptyDictionaryMessage", Read::message, {}, ""},
                      FieldsCase{
                          "timeBeforeDueAt", Read::when, {{"due_at", "2026-05-26T18:00:00Z"}, {"time", "6pm"}}, "6pm"},
                      FieldsCase{"whenWins", Read::when, {{"start", "b"}, {"when", " a "}}, "a"},
                      FieldsCase{"messageKeysDoNotCountForWhen", Read::when, {{"message", "x"}}, ""},
                      FieldsCase{"emptyDictionaryWhen", Read::when, {}, ""}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ReminderFields, KeyListsAreInPriorityOrder)
{
    // Reordering either list changes which value wins when several keys are filled; "time"
    // standing before "due_at" is what yields "6pm" in the table above.
    EXPECT_EQ(ReminderFields::messageKeys(),
              QStringList({"message", "title", "text", "body", "reminder", "task", "name"}));
    EXPECT_EQ(ReminderFields::whenKeys(),
              QStringList({"when", "due", "remind_at", "datetime", "date_time", "time", "at", "due_at", "start"}));
}

TEST(CronProposalPayload, SupersededOnlyWhenRejectedWithAReplacement)
{
    CronProposalPayload cron(QStringLiteral("Daily"), QStringLiteral("0 8 * * *"), QStringLiteral("p"),
                             QStringLiteral("UTC"), ProposalStatus::rejected);
    EXPECT_FALSE(cron.isManagedDefault);
    EXPECT_FALSE(cron.isSuperseded()) << "rejected by the user";
    // Rejection alone was not enough above. With a replacement set it is, and going back to
    // pending undoes it although supersededBy stays filled.
    cron.supersededBy = QStringLiteral("M-2");
    EXPECT_TRUE(cron.isSuperseded());
    cron.status = ProposalStatus::pending;
    EXPECT_FALSE(cron.isSuperseded());
}

} // namespace
