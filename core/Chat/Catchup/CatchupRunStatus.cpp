#include "core/Chat/Catchup/CatchupRunStatus.h"

#include "core/Services/Coding/ChatDateCoding.h"

namespace quillstead::CatchupRunStatus {

std::optional<QDateTime> lastRunAt(const std::optional<QString> &lastRunAtIso)
{
    if (!lastRunAtIso)
        return std::nullopt;
    return ChatDateCoding::date(QStringView(*lastRunAtIso));
}

QString clockTime(const QDateTime &at, const QLocale &locale, const QTimeZone &zone)
{
    return locale.toString(at.toTimeZone(zone).time(), QStringLiteral("h:mm AP"));
}

QString statusLine(const std::optional<QString> &lastRunAtIso, const QLocale &locale, const QTimeZone &zone,
                   const std::optional<QDateTime> &nextRunAt, const std::optional<QString> &scheduleWords)
{
    if (const std::optional<QDateTime> at = lastRunAt(lastRunAtIso))
        return QStringLiteral("Daily Catchup · last ran ") + clockTime(*at, locale, zone);
    if (nextRunAt && nextRunAt->isValid())
        return QStringLiteral("Daily Catchup · next run ") + clockTime(*nextRunAt, locale, zone);
    if (scheduleWords)
        return QStringLiteral("Daily Catchup · runs ") + *scheduleWords;
    return QStringLiteral("Daily Catchup · hasn't run yet");
}

} // namespace quillstead::CatchupRunStatus
