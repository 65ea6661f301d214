// The date texts of the calendar and reminder cards: any text either formats or comes back as
// written, and the relative phrase of any two dates is one of its two forms.
#include "tests/fuzz/FuzzInput.h"

#include "core/Actions/Plugins/CalendarFormat.h"
#include "core/Services/Coding/DateTexts.h"

#include <cstring>

using namespace quillstead;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const QLocale us(QLocale::English, QLocale::UnitedStates);
    static const QTimeZone zone("America/New_York");
    static const QDateTime now(QDate(2025, 3, 10), QTime(16, 0), Qt::UTC);
    const QList<QByteArrayView> parts = fuzz::pieces(data, size);
    const QString start = parts.isEmpty() ? QString() : QString::fromUtf8(parts.first());
    const QString end = parts.size() < 2 ? start : QString::fromUtf8(parts[1]);

    const std::optional<QDateTime> at = CalendarFormat::instant(start);
    const QString single = CalendarFormat::dateTime(start, us, zone);
    if (!at && single != start)
        fuzz::fail("an unreadable time did not come back as written", start);
    if (at && single.isEmpty())
        fuzz::fail("a readable time gave no text", start);
    const QString range = CalendarFormat::timeRange(start, end, us, zone);
    if ((!at || !CalendarFormat::instant(end)) && range != start + QStringLiteral(" \u2192 ") + end)
        fuzz::fail("an unreadable range did not come back as written", start + u'|' + end);
    (void)CalendarFormat::compactTimeOrDay(start, end, false, us, zone, now);
    (void)CalendarFormat::compactTimeOrDay(start, end, true, us, zone, now);
    (void)CalendarFormat::fullTimeRange(start, end, false, us, zone);
    (void)CalendarFormat::fullTimeRange(start, end, true, us, zone);

    if (size >= 2 * sizeof(qint64)) {
        qint64 a, b;
        std::memcpy(&a, data, sizeof a);
        std::memcpy(&b, data + sizeof a, sizeof b);
        // Within QDateTime's range of milliseconds the phrase must be one of its two forms.
        const QDateTime date = QDateTime::fromMSecsSinceEpoch(a % (qint64(1) << 52), Qt::UTC);
        const QDateTime other = QDateTime::fromMSecsSinceEpoch(b % (qint64(1) << 52), Qt::UTC);
        const QString phrase = DateTexts::relativeShort(date, other, us, zone);
        if (date.isValid() && other.isValid() && !phrase.startsWith(QStringLiteral("in "))
            && !phrase.endsWith(QStringLiteral(" ago")))
            fuzz::fail("a relative phrase of neither form", phrase);
        (void)DateTexts::mediumDateTime(date, us, zone);
        (void)DateTexts::fileSize(a, us);
    }
    return 0;
}
