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
QString statusLine(const std::optional<QString> &lastRunAtIso, const QLocale &locale = QLocale(),
                   const QTimeZone &zone = QTimeZone::systemTimeZone());

} // namespace quillstead::CatchupRunStatus
