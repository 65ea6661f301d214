/*
 * Pins the mute wording and the tomorrow-morning and clock-time helpers to fixed UTC moments, so
 * the machine's own clock and zone cannot change a result. The table test sends its rows through
 * both statusText and isMuted, which ties the two together: a thread has a status text exactly
 * when it counts as muted.
 */
#include "app/Main/Thread/NotificationMuteRules.h"

#include <gtest/gtest.h>

using namespace quillstead;

namespace {

const QTimeZone zone = QTimeZone::utc();

ChatSession mutedUntil(const std::optional<QDateTime> &end)
{
    ChatSession thread;
    thread.id = QStringLiteral("t");
    thread.notificationMutedUntil = end;
    return thread;
}

TEST(NotificationMuteRules, StatusTextTable)
{
    const QDateTime now(QDate(2026, 3, 9), QTime(14, 20), zone);
    // The limit itself still shows a time: this many seconds after now reads "muted until 2:20p",
    // and one second more reads plain "muted".
    const qint64 year = ChatSession::mutedForeverAfterSeconds;
    struct Row
    {
        const char *name;
        std::optional<QDateTime> end;
        std::optional<QString> status;
    };
    const Row rows[] = {
        {"never muted", std::nullopt, std::nullopt},
        {"mute ended", now.addSecs(-1), std::nullopt},
        {"ends exactly now", now, std::nullopt},
        {"an hour", now.addSecs(3600), QStringLiteral("muted until 3:20p")},
        {"tomorrow morning", NotificationMuteRules::tomorrowMorning(now, zone), QStringLiteral("muted until 9:00a")},
        {"exactly a year", now.addSecs(year), QStringLiteral("muted until 2:20p")},
        {"a year and a second", now.addSecs(year + 1), QStringLiteral("muted")},
        {"forever", NotificationMuteRules::forever(), QStringLiteral("muted")},
    };
    for (const Row &row : rows) {
        const ChatSession thread = mutedUntil(row.end);
        EXPECT_EQ(NotificationMuteRules::statusText(thread, now, zone), row.status) << row.name;
        EXPECT_EQ(NotificationMuteRules::isMuted(thread, now), row.status.has_value()) << row.name;
    }
}

TEST(NotificationMuteRules, TomorrowMorningIsNineOnTheNextCalendarDay)
{
    // The calendar day counts, not the next nine o'clock: 0:30 on the 9th gives 9:00 on the 10th,
    // not 9:00 the same morning.
    const QDateTime mondayAfterMidnight(QDate(2026, 3, 9), QTime(0, 30), zone);
    EXPECT_EQ(NotificationMuteRules::tomorrowMorning(mondayAfterMidnight, zone),
              QDateTime(QDate(2026, 3, 10), QTime(9, 0), zone));
    const QDateTime lateEvening(QDate(2026, 12, 31), QTime(23, 59), zone);
    EXPECT_EQ(NotificationMuteRules::tomorrowMorning(lateEvening, zone),
              QDateTime(QDate(2027, 1, 1), QTime(9, 0), zone));
}

TEST(NotificationMuteRules, TimeTextUsesSingleLetterHalves)
{
    EXPECT_EQ(NotificationMuteRules::timeText(QDateTime(QDate(2026, 1, 1), QTime(15, 15), zone), zone),
              QStringLiteral("3:15p"));
    // Hour 0 is written as 12 with an "a", and the minute keeps its zero, so 0:05 reads "12:05a";
    // noon takes the "p".
    EXPECT_EQ(NotificationMuteRules::timeText(QDateTime(QDate(2026, 1, 1), QTime(0, 5), zone), zone),
              QStringLiteral("12:05a"));
    EXPECT_EQ(NotificationMuteRules::timeText(QDateTime(QDate(2026, 1, 1), QTime(12, 0), zone), zone),
              QStringLiteral("12:00p"));
}

} // namespace
