/*
 * Checks the JSON form of task payloads, above all that their dates travel as plain numbers.
 * Literal documents are decoded and values encoded, and a date must come out the same whichever
 * encoder writes it.
 */
#include "core/Chat/Payloads/TaskPayloads.h"
#include "core/Chat/Payloads/DelegationPayloads.h"
#include "tests/core/Chat/Payloads/PayloadJsonSupport.h"

#include <gtest/gtest.h>

using namespace quillstead;
using namespace quillstead::test;

namespace {

// Zero point of the numeric dates: 86400 in a document is one day later, 2 January 2001.
const QDateTime reference(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);

TEST(TaskMeta, DatesAreSecondsSince2001AsNumbers)
{
    const TaskMeta due{QStringLiteral("x"), reference.addSecs(10), std::nullopt};
    EXPECT_EQ(encodedObject(due), jsonObject(R"({"ask":"x","dueAt":10})"));

    // Fractions survive to the millisecond, so 10.5 becomes 10500 ms, and a negative number is a
    // moment before the reference.
    EXPECT_EQ(decodePayload<TaskMeta>(R"({"ask":"x","dueAt":10.5})").dueAt, reference.addMSecs(10500));
    EXPECT_EQ(decodePayload<TaskMeta>(R"({"ask":"x","dueAt":-60})").dueAt, reference.addSecs(-60));
    EXPECT_EQ(decodePayload<SentPayload>(R"({"channel":"email","recipient":"A","sentAt":86400})").sentAt,
              QDateTime(QDate(2001, 1, 2), QTime(0, 0), Qt::UTC));
}

TEST(TaskMeta, PayloadDatesStayNumbersEvenUnderTheStoredMessageCoder)
{
    // The chat persistence coder writes ISO text; a payload document never does.
    const TaskMeta due{QStringLiteral("x"), reference.addSecs(10), std::nullopt};
    EXPECT_EQ(jsonObject(JsonEncoder::chatPersistence().encode(due)), jsonObject(R"({"ask":"x","dueAt":10})"));
}

TEST(PersonalTaskPayload, SharesTheShapeOfTaskMeta)
{
    const QByteArray json = R"({"ask":"x"})";
    const TaskMeta meta = decodePayload<TaskMeta>(json);
    const PersonalTaskPayload task = decodePayload<PersonalTaskPayload>(json);
    EXPECT_EQ(meta.ask, task.ask);
    EXPECT_FALSE(task.dueAt || task.completedAt);
    EXPECT_TRUE(task.isOpen());
    // Unset dates leave no key behind, not even a null one.
    EXPECT_EQ(encodedObject(task), jsonObject(json));

    PersonalTaskPayload done = task;
    done.completedAt = reference;
    EXPECT_FALSE(done.isOpen());
    // The two values differ in completedAt alone, so equality has to take that field into account.
    EXPECT_NE(done, task);
}

} // namespace
