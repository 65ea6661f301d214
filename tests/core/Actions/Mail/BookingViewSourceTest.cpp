/*
 * Runs the live booking view source against a local backend and checks that an unknown token, an
 * undecodable body and a cancelled fetch all end as "no view" instead of an error. The source is
 * given no address here, so the backend has to be started before it is used.
 */
#include "core/Actions/Mail/BookingViewSource.h"

#include "tests/support/ScopedContactsBackend.h"
#include "tests/support/WaitForTask.h"
#include "tools/devbackend/BookingRoutes.h"

#include <gtest/gtest.h>

using namespace quillstead;
using namespace quillstead::test;

TEST(LiveBookingViewSource, AnswersOfTheStandInBackend)
{
    // Declared before the source, so it is destroyed after it and stays up for the whole test.
    ScopedContactsBackend contacts;
    ASSERT_TRUE(contacts.started);
    // Valid JSON with the wrong type: slots is a string where a list is expected, so decoding
    // fails although the request succeeds.
    devbackend::setBookingAnswerBody(contacts.backend, QStringLiteral("garbled"), QByteArray(R"({"slots":"no"})"));
    LiveBookingViewSource source;
    const struct
    {
        const char *name;
        const char *token;
        bool view;
    } rows[]
        = {{"zoneAndSlots", "dev-booking", true}, {"unknown404", "nobody", false}, {"undecodable", "garbled", false}};
    for (const auto &row : rows) {
        const std::optional<BookingView> view = waitForTask(source.fetch(QString::fromLatin1(row.token), {}));
        EXPECT_EQ(view.has_value(), row.view) << row.name;
    }
    const std::optional<BookingView> view = waitForTask(source.fetch(QStringLiteral("dev-booking"), {}));
    ASSERT_TRUE(view);
    EXPECT_EQ(view->time_zone, QStringLiteral("America/Los_Angeles"));
    EXPECT_EQ(view->slots.size(), 3);
}

TEST(LiveBookingViewSource, ACancelledFetchOfAHeldAnswerGivesNothing)
{
    ScopedContactsBackend contacts;
    ASSERT_TRUE(contacts.started);
    devbackend::delayNextBookingAnswer(contacts.backend, std::chrono::milliseconds(100));
    LiveBookingViewSource source;
    CancellationSource cancel;
    QCoro::Task<std::optional<BookingView>> fetch = source.fetch(QStringLiteral("dev-booking"), cancel.token());
    // The fetch is started before the cancel, and its answer is held for 100 ms, so the cancel
    // arrives while the request is still waiting.
    cancel.cancel();
    EXPECT_FALSE(waitForTask(std::move(fetch)));
}
