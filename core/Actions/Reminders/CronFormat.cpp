/*
 * Turns the pieces of a scheduled job, its cron fields and its last and next run times, into short
 * display text. The two time functions parse strictly and hand the instant to DateTexts, or give
 * the input back when it can't be read. cronClockText() builds on decimal() for its range checks,
 * and humanize() leaves the wording to CronCardRules, with a fixed sentence as the fallback.
 */
#include "core/Actions/Reminders/CronFormat.h"

#include "core/Actions/Plugins/ScheduleCardRules.h"
#include "core/Services/Coding/ChatDateCoding.h"
#include "core/Services/Coding/DateTexts.h"

#include <QRegularExpression>
#include <QStringList>

namespace quillstead {

std::optional<int> CronFormat::decimal(QStringView text)
{
    qsizetype start = 0;
    if (!text.isEmpty() && (text.front() == QLatin1Char('+') || text.front() == QLatin1Char('-')))
        start = 1;
    // Rejects an empty text or a lone sign. Nine digits at most keep the value within int, as
    // 999999999 is below 2147483647; leading zeros count towards the nine.
    if (text.size() == start || text.size() - start > 9)
        return std::nullopt;
    for (qsizetype i = start; i < text.size(); ++i) {
        if (text[i] < QLatin1Char('0') || text[i] > QLatin1Char('9'))
            return std::nullopt;
    }
    bool ok = false;
    const int value = text.mid(start).toInt(&ok);
    if (!ok)
        return std::nullopt;
    // The sign was skipped for the conversion and is applied here: "-05" is read as 5 and returned
    // as -5.
    return text.front() == QLatin1Char('-') ? -value : value;
}

std::optional<QDateTime> CronFormat::utcMinute(const QString &text)
{
    static const QRegularExpression shape(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}$"));
    if (!shape.match(text).hasMatch())
        return std::nullopt;
    QDateTime minute = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd'T'HH:mm"));
    // The pattern checks only the shape. "2024-02-30T10:00" matches it but names no real day, and
    // is dropped here.
    if (!minute.isValid())
        return std::nullopt;
    // Keeps the clock digits and changes only the zone they are read in: "2024-05-01T09:30"
    // becomes 09:30 UTC. Converting to UTC instead would shift the time by the local offset.
    minute.setTimeZone(QTimeZone::utc());
    return minute;
}

QString CronFormat::relative(const QString &iso, const QDateTime &now, const QLocale &locale, const QTimeZone &zone)
{
    const std::optional<QDateTime> instant = ChatDateCoding::date(QStringView(iso));
    return instant ? DateTexts::relativeShort(*instant, now, locale, zone) : iso;
}

QString CronFormat::nextFire(const QString &text, const QDateTime &now, const QLocale &locale, const QTimeZone &zone)
{
    const std::optional<QDateTime> instant = utcMinute(text);
    return instant ? DateTexts::relativeShort(*instant, now, locale, zone) : text;
}

// Doubled blanks do no harm: "0  9 * * 1-5" still gives five pieces. A tab stays inside its piece.
QStringList CronFormat::fields(const QString &expr)
{
    return expr.split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

std::optional<QString> cronClockText(QStringView hourText, QStringView minuteText)
{
    const std::optional<int> hour = CronFormat::decimal(hourText);
    const std::optional<int> minute = CronFormat::decimal(minuteText);
    if (!hour || !minute || *hour < 0 || *hour > 23 || *minute < 0 || *minute > 59)
        return std::nullopt;
    // Twelve-hour clock: 0 gives 12 AM, 12 gives 12 PM and 17 gives 5 PM.
    const int twelve = *hour % 12 == 0 ? 12 : *hour % 12;
    return QStringLiteral("%1:%2 %3")
        .arg(twelve)
        .arg(*minute, 2, 10, QLatin1Char('0'))
        .arg(*hour < 12 ? QStringLiteral("AM") : QStringLiteral("PM"));
}

QString CronFormat::humanize(const QString &expr, const QString &timezone, const QLocale &locale, const QTimeZone &here)
{
    return CronCardRules::scheduleSentence(expr, timezone, locale, here)
        .value_or(QString::fromUtf16(CronCardRules::customSchedule));
}

} // namespace quillstead
