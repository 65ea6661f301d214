#include "core/Services/Coding/DateTexts.h"

#include <QRegularExpression>

#include <algorithm>
#include <array>

namespace quillstead {

namespace DateTexts {

namespace {

// Counts whole steps from `from` towards `to` (from <= to) that `add` can take without passing `to`.
// `guess` is close to the answer; an invalid step (past the range of dates) counts as passing.
template <typename Add>
qint64 wholeSteps(const QDateTime &from, const QDateTime &to, qint64 guess, Add add)
{
    qint64 steps = std::max<qint64>(guess, 0);
    const auto fits = [&](qint64 n) {
        const QDateTime moved = add(from, n);
        return moved.isValid() && moved <= to;
    };
    while (steps > 0 && !fits(steps))
        --steps;
    while (fits(steps + 1))
        ++steps;
    return steps;
}

struct Unit
{
    const char *one;
    const char *many;
};

// The C locale (LANG=C) writes dates day first beside the month-first fixed patterns of the
// application ("Mar 5", "Fri · 3:30 PM"); it reads as US English does, so one screen keeps one order.
QLocale dateLocale(const QLocale &locale)
{
    return locale.language() == QLocale::C ? QLocale(QLocale::English, QLocale::UnitedStates) : locale;
}

} // namespace

// The locale's long date without the weekday and with the short month name: its own order and
// separators ("Mar 4, 2025", "4 Mar 2025", "4. März 2025").
QString mediumDateFormat(const QLocale &locale)
{
    QString format = dateLocale(locale).dateFormat(QLocale::LongFormat);
    static const QRegularExpression weekday(QStringLiteral("dddd[,.]?\\s*|\\s*[,.]?\\s*dddd"));
    format.remove(weekday);
    format.replace(QStringLiteral("MMMM"), QStringLiteral("MMM"));
    return format.trimmed();
}

QString mediumDate(QDate date, const QLocale &locale)
{
    if (!date.isValid())
        return {};
    return dateLocale(locale).toString(date, mediumDateFormat(locale));
}

QString mediumDate(const QDateTime &instant, const QLocale &locale, const QTimeZone &zone)
{
    if (!instant.isValid())
        return {};
    return mediumDate(instant.toTimeZone(zone).date(), locale);
}

QString shortTimeFormat(const QLocale &locale)
{
    if (locale.language() == QLocale::C)
        return QStringLiteral("h:mm AP");
    QString format = locale.timeFormat(QLocale::ShortFormat);
    // Seconds with the separator before them: "HH:mm:ss" and "H.mm.ss" alike.
    static const QRegularExpression seconds(QStringLiteral("[^hHmaApP]?s+"));
    format.remove(seconds);
    return format.trimmed();
}

QString shortTime(const QDateTime &instant, const QLocale &locale, const QTimeZone &zone)
{
    if (!instant.isValid())
        return {};
    return locale.toString(instant.toTimeZone(zone).time(), shortTimeFormat(locale));
}

QString mediumDateTimeFormat(const QLocale &locale)
{
    return mediumDateFormat(locale) + QStringLiteral(", ") + shortTimeFormat(locale);
}

QString mediumDateTime(const QDateTime &instant, const QLocale &locale, const QTimeZone &zone)
{
    if (!instant.isValid())
        return {};
    return mediumDate(instant, locale, zone) + QStringLiteral(", ") + shortTime(instant, locale, zone);
}

QString fullDate(QDate date, const QLocale &locale)
{
    if (!date.isValid())
        return {};
    return dateLocale(locale).toString(date, QLocale::LongFormat);
}

QString fullDate(const QDateTime &instant, const QLocale &locale, const QTimeZone &zone)
{
    if (!instant.isValid())
        return {};
    return fullDate(instant.toTimeZone(zone).date(), locale);
}

bool sameDay(const QDateTime &a, const QDateTime &b, const QTimeZone &zone)
{
    return a.isValid() && b.isValid() && a.toTimeZone(zone).date() == b.toTimeZone(zone).date();
}

QString fileSize(qint64 bytes, const QLocale &locale)
{
    if (bytes < 0)
        return {};
    if (bytes < 1000)
        return locale.toString(bytes) + (bytes == 1 ? QStringLiteral(" byte") : QStringLiteral(" bytes"));
    // "KB" as the Drive card spells it, so two cards never write the unit two ways; three figures at most:
    // "930 KB", not "930.0 KB"; "1.2 KB" and "3.0 GB" keep their tenth.
    static const char *const units[] = {"KB", "MB", "GB", "TB", "PB", "EB"};
    qreal inUnit = qreal(bytes) / 1000;
    int unit = 0;
    while (inUnit >= 999.95 && unit + 1 < int(std::size(units))) {
        inUnit /= 1000;
        ++unit;
    }
    const int decimals = inUnit >= 99.95 ? 0 : 1;
    return locale.toString(inUnit, 'f', decimals) + QLatin1Char(' ') + QLatin1String(units[unit]);
}

QString count(qint64 n, const QLocale &locale)
{
    QLocale grouping = locale;
    grouping.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
    return grouping.toString(n);
}

QString badgeCount(qint64 n, const QLocale &locale)
{
    return n > 99 ? count(99, locale) + QLatin1Char('+') : count(n, locale);
}

QString relativeShort(const QDateTime &date, const QDateTime &now, const QLocale &locale, const QTimeZone &zone)
{
    if (!date.isValid() || !now.isValid())
        return {};
    const bool future = date >= now;
    // Counted from the earlier to the later moment on the zone's wall clock, as a calendar does: a
    // month from Jan 31 is Feb 28, a day across a clock change is still one day.
    QDateTime from = (future ? now : date).toTimeZone(zone);
    const QDateTime to = (future ? date : now).toTimeZone(zone);

    const qint64 years = wholeSteps(from, to, qint64(to.date().year()) - from.date().year(),
                                    [](const QDateTime &d, qint64 n) { return d.addYears(int(n)); });
    from = from.addYears(int(years));
    const qint64 months = wholeSteps(
        from, to, (qint64(to.date().year()) - from.date().year()) * 12 + to.date().month() - from.date().month(),
        [](const QDateTime &d, qint64 n) { return d.addMonths(int(n)); });
    from = from.addMonths(int(months));
    const qint64 days = wholeSteps(from, to, from.date().daysTo(to.date()),
                                   [](const QDateTime &d, qint64 n) { return d.addDays(n); });
    from = from.addDays(days);
    const qint64 seconds = std::max<qint64>(from.secsTo(to), 0);

    static constexpr std::array<Unit, 7> units{{{"yr.", "yr."},
                                                {"mo.", "mo."},
                                                {"wk.", "wk."},
                                                {"day", "days"},
                                                {"hr.", "hr."},
                                                {"min.", "min."},
                                                {"sec.", "sec."}}};
    const std::array<qint64, 7> counts{years,       months, days / 7, days % 7, seconds / 3600, seconds / 60 % 60,
                                       seconds % 60};
    std::size_t pick = counts.size() - 1;
    for (std::size_t i = 0; i < counts.size(); ++i) {
        if (counts[i] != 0) {
            pick = i;
            break;
        }
    }
    const qint64 count = counts[pick];
    const QString phrase
        = locale.toString(count) + QLatin1Char(' ') + QLatin1String(count == 1 ? units[pick].one : units[pick].many);
    return future ? QStringLiteral("in ") + phrase : phrase + QStringLiteral(" ago");
}

} // namespace DateTexts

} // namespace quillstead
