/*
 * Checks how RetryAfter turns a header value into a delay, given as seconds or as one of three
 * HTTP date forms, measured against a "now" that is passed in and therefore fixed here.
 */
#include "core/Services/Http/RetryAfter.h"

#include <gtest/gtest.h>

namespace quillstead {
namespace {

using namespace std::chrono_literals;

TEST(RetryAfterTest, DelayOfEachForm)
{
    const QDateTime now(QDate(2026, 1, 15), QTime(9, 0), Qt::UTC);
    struct Row
    {
        const char *name;
        const char *value;
        std::optional<std::chrono::milliseconds> delay;
    };
    // Zero and nullopt mean different things: a date gone by gives 0 ms, while text that cannot be
    // read gives no delay at all. Fractions round up, so 0.0005 s, or half a millisecond, becomes
    // 1 ms. From 15 January to 6 February is 16 + 6 = 22 days. A wrong weekday name is tolerated,
    // but a single-digit asctime day needs its second blank.
    const Row rows[] = {
        {"whole seconds", "5", 5000ms},
        {"blanks around", " \t30 ", 30000ms},
        {"a fraction, rounded up", "0.0005", 1ms},
        {"zero", "0", 0ms},
        {"negative", "-4", std::nullopt},
        {"not a number", "nan", std::nullopt},
        {"infinite", "inf", std::nullopt},
        {"too large to count", "1e300", std::chrono::milliseconds::max()},
        {"empty", "", std::nullopt},
        {"other text", "soon", std::nullopt},
        {"a fixed date ahead", "Thu, 15 Jan 2026 09:00:10 GMT", 10000ms},
        {"a fixed date with the wrong weekday", "Mon, 15 Jan 2026 09:01:00 GMT", 60000ms},
        {"a fixed date gone by", "Wed, 14 Jan 2026 09:00:00 GMT", 0ms},
        {"an RFC 850 date", "Thursday, 15-Jan-26 09:00:04 GMT", 4000ms},
        {"an asctime date", "Thu Jan 15 09:00:07 2026", 7000ms},
        {"an asctime date of a single-digit day", "Fri Feb  6 09:00:00 2026", 22 * 86'400'000ms},
        {"an asctime day without its padding", "Fri Feb 6 09:00:00 2026", std::nullopt},
        {"a date in another zone", "Thu, 15 Jan 2026 10:00:00 +0100", std::nullopt},
        {"a date that does not exist", "Thu, 30 Feb 2026 09:00:00 GMT", std::nullopt},
        {"an unknown month", "Thu, 15 Foo 2026 09:00:00 GMT", std::nullopt},
    };
    for (const Row &row : rows)
        EXPECT_EQ(RetryAfter::delay(row.value, now), row.delay) << row.name;
}

TEST(RetryAfterTest, TwoDigitYearsAreTheLatestNotFiftyYearsAhead)
{
    // The cut-off goes by calendar year: 2076 - 2026 = 50 is still accepted, although November
    // 2076 lies more than fifty years after this January, while 77 would be 51 ahead and so falls
    // back to 1977.
    const QDateTime now(QDate(2026, 1, 15), QTime(9, 0), Qt::UTC);
    EXPECT_EQ(RetryAfter::date("Sunday, 06-Nov-76 08:49:37 GMT", now)->date().year(), 2076);
    EXPECT_EQ(RetryAfter::date("Sunday, 06-Nov-77 08:49:37 GMT", now)->date().year(), 1977);
    EXPECT_EQ(RetryAfter::date("Sunday, 06-Nov-94 08:49:37 GMT", now)->date().year(), 1994);
}

} // namespace
} // namespace quillstead
