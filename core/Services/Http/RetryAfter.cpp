/*
 * Turns a header value into a waiting time. delay() tries the value as a number first and as a
 * date only if that fails; date() matches three strict patterns in turn and builds a UTC moment
 * from the captured fields. Whatever cannot be read, or names an impossible date or time, comes
 * back as nothing.
 */
#include "core/Services/Http/RetryAfter.h"

#include <QByteArray>
#include <QRegularExpression>

#include <cmath>
#include <limits>

namespace quillstead {

namespace {

QByteArrayView trimmedOfBlanks(QByteArrayView value)
{
    while (!value.isEmpty() && (value.front() == ' ' || value.front() == '\t'))
        value = value.sliced(1);
    while (!value.isEmpty() && (value.back() == ' ' || value.back() == '\t'))
        value.chop(1);
    return value;
}

int monthNumber(QStringView name)
{
    static const QStringList months{QStringLiteral("Jan"), QStringLiteral("Feb"), QStringLiteral("Mar"),
                                    QStringLiteral("Apr"), QStringLiteral("May"), QStringLiteral("Jun"),
                                    QStringLiteral("Jul"), QStringLiteral("Aug"), QStringLiteral("Sep"),
                                    QStringLiteral("Oct"), QStringLiteral("Nov"), QStringLiteral("Dec")};
    // An unknown name gives an index of -1, hence month 0, which moment() refuses as an invalid
    // date.
    return int(months.indexOf(name.toString())) + 1;
}

// Day names are matched by form only: a date whose weekday is wrong still names its moment.
const QRegularExpression &fixedForm()
{
    static const QRegularExpression form(QStringLiteral(
        R"(^(?:Mon|Tue|Wed|Thu|Fri|Sat|Sun), (\d\d) ([A-Z][a-z]{2}) (\d{4}) (\d\d):(\d\d):(\d\d) GMT$)"));
    return form;
}

const QRegularExpression &rfc850Form()
{
    static const QRegularExpression form(QStringLiteral(
        R"(^(?:Monday|Tuesday|Wednesday|Thursday|Friday|Saturday|Sunday), (\d\d)-([A-Z][a-z]{2})-(\d\d) (\d\d):(\d\d):(\d\d) GMT$)"));
    return form;
}

const QRegularExpression &asctimeForm()
{
    // A one-digit day may be padded with a blank instead of a zero; date() trims the capture
    // before converting it.
    static const QRegularExpression form(
        QStringLiteral(R"(^(?:Mon|Tue|Wed|Thu|Fri|Sat|Sun) ([A-Z][a-z]{2}) ([ \d]\d) (\d\d):(\d\d):(\d\d) (\d{4})$)"));
    return form;
}

std::optional<QDateTime> moment(int year, int month, int day, int hour, int minute, int second)
{
    const QDate date(year, month, day);
    const QTime time(hour, minute, second);
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return QDateTime(date, time, Qt::UTC);
}

} // namespace

std::optional<double> RetryAfter::seconds(QByteArrayView value)
{
    const QByteArrayView trimmed = trimmedOfBlanks(value);
    if (trimmed.isEmpty())
        return std::nullopt;
    bool ok = false;
    const double number = trimmed.toByteArray().toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return number;
}

std::optional<QDateTime> RetryAfter::date(QByteArrayView value, const QDateTime &now)
{
    const QString text = QString::fromLatin1(trimmedOfBlanks(value));
    auto number
        = [](const QRegularExpressionMatch &match, int group) { return match.capturedView(group).trimmed().toInt(); };
    if (const QRegularExpressionMatch match = fixedForm().match(text); match.hasMatch())
        return moment(number(match, 3), monthNumber(match.capturedView(2)), number(match, 1), number(match, 4),
                      number(match, 5), number(match, 6));
    if (const QRegularExpressionMatch match = rfc850Form().match(text); match.hasMatch()) {
        // With now in 2024, latest is 2074: "94" first becomes 2094, which is past it, and so
        // 1994, while "30" stays 2030.
        const int latest = now.toUTC().date().year() + 50;
        int year = latest - (latest % 100) + number(match, 3);
        if (year > latest)
            year -= 100;
        return moment(year, monthNumber(match.capturedView(2)), number(match, 1), number(match, 4), number(match, 5),
                      number(match, 6));
    }
    if (const QRegularExpressionMatch match = asctimeForm().match(text); match.hasMatch())
        return moment(number(match, 6), monthNumber(match.capturedView(1)), number(match, 2), number(match, 3),
                      number(match, 4), number(match, 5));
    return std::nullopt;
}

std::optional<std::chrono::milliseconds> RetryAfter::delay(QByteArrayView value, const QDateTime &now)
{
    using std::chrono::milliseconds;
    if (const std::optional<double> asked = seconds(value)) {
        // A negative or non-finite number ends here and is not tried as a date.
        if (!std::isfinite(*asked) || *asked < 0)
            return std::nullopt;
        const double ms = std::ceil(*asked * 1000);
        // As a double, the largest 64-bit count rounds up to 2^63, which no longer fits the
        // integer. Hence >= and not >, since converting that value would be undefined.
        if (ms >= double(std::numeric_limits<milliseconds::rep>::max()))
            return milliseconds::max();
        return milliseconds(milliseconds::rep(ms));
    }
    // A date 30 seconds ahead gives 30000; for one already past the difference is negative and is
    // raised to 0.
    if (const std::optional<QDateTime> until = date(value, now))
        return milliseconds(std::max<qint64>(0, now.msecsTo(*until)));
    return std::nullopt;
}

} // namespace quillstead
