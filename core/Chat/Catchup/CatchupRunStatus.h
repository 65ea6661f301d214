#pragma once

// The daily catch-up job's status line, and the one reading of its last-run time that every text
// about the job shares (with or without fractional seconds).

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QTimeZone>

#include <optional>

namespace quillstead::CatchupRunStatus {

std::optional<QDateTime> lastRunAt(const std::optional<QString> &lastRunAtIso);
// "h:mm AM" in the locale, at the zone.
QString clockTime(const QDateTime &at, const QLocale &locale, const QTimeZone &zone);
// "Daily Catchup · last ran 2:05 PM"; before any run, when the job tells its next run, "Daily Catchup ·
// next run 8:00 AM"; else the job's schedule in words ("Daily Catchup · runs every day at 8:00 AM"),
// or "Daily Catchup · hasn't run yet" when there are none. Never a frequency the job does not have.
QString statusLine(const std::optional<QString> &lastRunAtIso, const QLocale &locale = QLocale(),
                   const QTimeZone &zone = QTimeZone::systemTimeZone(),
                   const std::optional<QDateTime> &nextRunAt = std::nullopt,
                   const std::optional<QString> &scheduleWords = std::nullopt);

} // namespace quillstead::CatchupRunStatus
