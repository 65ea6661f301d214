/*
 * Chooses the wording of the brief and keeps the time it was last shown. Greeting and flourish
 * share one split of the day into bands, so they cannot disagree about the hour. window turns the
 * time since the last visit into a heading and an away flag, using humanGap for the length.
 * previousAndTouch reads the stored time and replaces it in one call.
 */
#include "core/Chat/Presentation/CosBriefRules.h"

#include "core/Services/Coding/HorizontalSpace.h"
#include "core/Services/Config/Defaults.h"

#include <algorithm>
#include <cmath>

namespace quillstead::CosBrief {

namespace {

enum class Band { morning, afternoon, evening, night };

// Bounds are inclusive and leave no gap: 11 is morning, 12 afternoon, 17 evening. Night takes 22
// to 4 and also any number that is no hour.
Band band(int hour)
{
    if (hour >= 5 && hour <= 11)
        return Band::morning;
    if (hour >= 12 && hour <= 16)
        return Band::afternoon;
    if (hour >= 17 && hour <= 21)
        return Band::evening;
    return Band::night;
}

} // namespace

QString greeting(int hour)
{
    switch (band(hour)) {
    case Band::morning:
        return QStringLiteral("Good morning");
    case Band::afternoon:
        return QStringLiteral("Good afternoon");
    case Band::evening:
        return QStringLiteral("Good evening");
    case Band::night:
        // Leaves the switch for the return below it, so the function ends in a return for a value
        // outside the enum as well.
        break;
    }
    return QStringLiteral("Still up");
}

QString greetingLine(int hour, const std::optional<QString> &name)
{
    QString line = greeting(hour);
    if (name) {
        const QString trimmed = trimHorizontal(*name).toString();
        if (!trimmed.isEmpty())
            line += QStringLiteral(", ") + trimmed;
    }
    return line + u'.';
}

QString idleFlourish(int hour)
{
    switch (band(hour)) {
    case Band::morning:
        return QStringLiteral("What's first?");
    case Band::afternoon:
        return QStringLiteral("Where do we stand?");
    case Band::evening:
        return QStringLiteral("Let's wrap the day.");
    case Band::night:
        break;
    }
    return QStringLiteral("I'm here.");
}

Verdict verdict(int needs)
{
    // A negative count is treated like zero, so the plural form starts at 2.
    if (needs <= 0)
        return {QStringLiteral("You're in good shape."), QStringLiteral("Nothing needs you right now.")};
    if (needs == 1)
        return {QStringLiteral("One thing needs you."), QStringLiteral("Just one thing's waiting on your ok.")};
    const QString n = QString::number(needs);
    return {n + QStringLiteral(" things need you."), n + QStringLiteral(" things are waiting on you.")};
}

QString narration(int handledCount, const QString &statusLine, bool away)
{
    const QString opening = away ? QStringLiteral("While you were away, I") : QStringLiteral("I");
    // Only zero or not matters; the number itself is never shown. Both phrases end in a blank
    // because statusLine follows directly.
    const QString middle = handledCount == 0
        ? QStringLiteral(" kept an eye on your inbox and the threads you're waiting on. ")
        : QStringLiteral(" handled a few things and kept an eye on what you're waiting on. ");
    return opening + middle + statusLine;
}

QString humanGap(double seconds)
{
    // Not finite: no caller passes one; read it as the shortest gap.
    const double wholeMinutes = std::isfinite(seconds) ? std::trunc(seconds / 60) : 0;
    // Converting a double outside the range of qint64 is undefined, so the value is clamped first;
    // 1e15 fits with room to spare.
    const qint64 minutes = qint64(std::clamp(wholeMinutes, -1e15, 1e15));
    // Largest unit first: 5400 seconds are 90 minutes and give "1h", while 30 seconds truncate to
    // 0 and are raised to "1m".
    if (minutes >= 1440)
        return QString::number(minutes / 1440) + u'd';
    if (minutes >= 60)
        return QString::number(minutes / 60) + u'h';
    return QString::number(std::max<qint64>(minutes, 1)) + u'm';
}

Window window(const std::optional<QDateTime> &lastSeen, const QDateTime &now, const QTimeZone &zone)
{
    const Window here{QStringLiteral("TODAY"), QStringLiteral("Where things stand"), false};
    // No earlier visit, an invalid time, or one equal to or after now gives no usable gap; past
    // this line the gap is positive.
    if (!lastSeen || !lastSeen->isValid() || !(*lastSeen < now))
        return here;
    const double gap = double(lastSeen->msecsTo(now)) / 1000.0;
    const QDateTime localNow = now.toTimeZone(zone);
    const int hour = localNow.time().hour();
    // Both dates are taken in the same zone, since one instant can fall on different days in two
    // zones.
    const bool sameDay = lastSeen->toTimeZone(zone).date() == localNow.date();
    const QString awayTitle = QStringLiteral("Handled while you were away");
    // Needs a new date, a morning hour and four hours' gap. It must come before the 45-minute
    // test, which such a gap would also pass. Seen at 23:00 and opened at 07:00 gives WHILE YOU
    // SLEPT; seen at 06:00 and opened at 11:00 is the same day and gives SINCE 5h AGO.
    if (!sameDay && hour >= 4 && hour <= 11 && gap >= 14400)
        return {QStringLiteral("WHILE YOU SLEPT"), awayTitle, true};
    if (gap >= 2700)
        return {QStringLiteral("SINCE ") + humanGap(gap) + QStringLiteral(" AGO"), awayTitle, true};
    // Under 45 minutes, even across midnight, the user does not count as away.
    return {QStringLiteral("JUST NOW"), QStringLiteral("Where things stand"), false};
}

} // namespace quillstead::CosBrief

namespace quillstead::CosLastSeen {

// Call once for each showing: a second call returns the time stored by the first, and the real gap
// is lost.
std::optional<QDateTime> previousAndTouch(const QDateTime &now, Defaults &defaults)
{
    const QVariant stored = defaults.value(key);
    std::optional<QDateTime> previous;
    // The type is tested first because toDateTime would also convert a string that holds a date.
    if (stored.typeId() == QMetaType::QDateTime && stored.toDateTime().isValid())
        previous = stored.toDateTime();
    defaults.set(key, now);
    return previous;
}

} // namespace quillstead::CosLastSeen
