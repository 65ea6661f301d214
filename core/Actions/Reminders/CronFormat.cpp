#include "core/Actions/Reminders/CronFormat.h"

#include <QStringList>

namespace quillstead {

namespace {

const QString dot = QStringLiteral(" \u00B7 ");

} // namespace

std::optional<int> CronFormat::decimal(QStringView text)
{
    qsizetype start = 0;
    if (!text.isEmpty() && (text.front() == QLatin1Char('+') || text.front() == QLatin1Char('-')))
        start = 1;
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
    return text.front() == QLatin1Char('-') ? -value : value;
}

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
    const int twelve = *hour % 12 == 0 ? 12 : *hour % 12;
    return QStringLiteral("%1:%2 %3")
        .arg(twelve)
        .arg(*minute, 2, 10, QLatin1Char('0'))
        .arg(*hour < 12 ? QStringLiteral("AM") : QStringLiteral("PM"));
}

QString CronFormat::humanize(const QString &expr)
{
    const QStringList pieces = fields(expr);
    if (pieces.size() != 5)
        return expr;
    const QString &minute = pieces[0];
    const QString &hour = pieces[1];
    const QString &dayOfMonth = pieces[2];
    const QString &dayOfWeek = pieces[4];
    const std::optional<QString> clock = cronClockText(hour, minute);
    if (dayOfMonth == QLatin1String("*") && dayOfWeek == QLatin1String("*")) {
        if (hour.startsWith(QLatin1String("*/"))) {
            if (const std::optional<int> every = decimal(QStringView(hour).mid(2))) {
                if (*every == 1)
                    return QStringLiteral("Every hour");
                return QStringLiteral("Every ") + QString::number(*every) + QStringLiteral(" hours");
            }
        }
        return clock ? QStringLiteral("Every day") + dot + *clock : expr;
    }
    if (!clock)
        return expr;
    if (dayOfWeek == QLatin1String("1-5"))
        return QStringLiteral("Weekdays") + dot + *clock;
    if (dayOfWeek == QLatin1String("5"))
        return QStringLiteral("Fridays") + dot + *clock;
    if (dayOfWeek == QLatin1String("0,6") || dayOfWeek == QLatin1String("6,0"))
        return QStringLiteral("Weekends") + dot + *clock;
    return expr;
}

} // namespace quillstead
