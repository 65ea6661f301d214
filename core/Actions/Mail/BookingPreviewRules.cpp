/*
 * Supplies the texts of a booking link preview, from spotting the link to wording its slots.
 * firstBookingUrl scans a text run by run, and withBookingTokensHidden calls it until it finds no
 * more; extractToken works on a single link. The slot and day texts take a resolved zone, which
 * zoneOf can give, so passing both the same one keeps them in step. No state is kept between
 * calls.
 */
#include "core/Actions/Mail/BookingPreviewRules.h"

#include "core/Actions/ActionTags/TagDates.h"
#include "core/Actions/Mail/BookingChips.h"

#include <QByteArray>
#include <QStringList>
#include <QTime>
#include <QUrl>

namespace quillstead {

namespace BookingPreviewRules {

namespace {

bool isTokenChar(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9') || u == u'_' || u == u'-';
}

// The regular expression's \s: Unicode white space.
bool isSpace(QChar c)
{
    return c.isSpace();
}

constexpr QStringView marker = u"/book?token=";

// Within text[from, to): where the scheme ends ("http://" or "https://" starting at `at`), or -1.
qsizetype schemeEnd(QStringView text, qsizetype at)
{
    if (text.mid(at).startsWith(u"https://"))
        return at + 8;
    if (text.mid(at).startsWith(u"http://"))
        return at + 7;
    return -1;
}

} // namespace

std::optional<QString> firstBookingUrl(const QString &text)
{
    const QStringView all(text);
    const qsizetype size = all.size();
    qsizetype runStart = 0;
    // A link holds no white space, so each run between spaces is judged alone and the first run
    // with a link ends the search. Trailing white space leaves one empty run, which matches
    // nothing.
    while (runStart < size) {
        while (runStart < size && isSpace(all[runStart]))
            ++runStart;
        qsizetype runEnd = runStart;
        while (runEnd < size && !isSpace(all[runEnd]))
            ++runEnd;
        const QStringView run = all.mid(runStart, runEnd - runStart);
        // The pattern's greedy middle part makes the last marker that a token character follows the end.
        qsizetype last = -1;
        // Steps back to the last marker with a token character behind it. The check for 0 matters:
        // lastIndexOf takes a start of -1 as the end of the run, and the loop would begin again.
        for (qsizetype at = run.lastIndexOf(marker); at >= 0; at = at > 0 ? run.lastIndexOf(marker, at - 1) : -1) {
            const qsizetype tokenAt = at + marker.size();
            if (tokenAt < run.size() && isTokenChar(run[tokenAt])) {
                last = at;
                break;
            }
        }
        if (last >= 0) {
            // The leftmost scheme before that marker wins, so two links joined by a comma come
            // back as one match, from the first scheme to the end of the second token.
            for (qsizetype at = run.indexOf(u"http"); at >= 0 && at < last; at = run.indexOf(u"http", at + 1)) {
                const qsizetype end = schemeEnd(run, at);
                // At least one character between the scheme and the marker.
                if (end < 0 || end + 1 > last)
                    continue;
                qsizetype stop = last + marker.size();
                while (stop < run.size() && isTokenChar(run[stop]))
                    ++stop;
                return run.mid(at, stop - at).toString();
            }
        }
        runStart = runEnd;
    }
    return std::nullopt;
}

QString withBookingTokensHidden(const QString &text)
{
    QString shown = text;
    // Each pass cuts every copy of one link, so no link is found twice.
    while (const std::optional<QString> link = firstBookingUrl(shown)) {
        // Found in every link, since the marker itself holds a "?". The shortened link has no
        // marker left, which lets the loop end.
        const qsizetype queryAt = link->indexOf(u'?');
        shown.replace(*link, link->left(queryAt) + u'\u2026');
    }
    return shown;
}

std::optional<QString> extractToken(const QString &link)
{
    const QUrl url(link, QUrl::StrictMode);
    if (!url.isValid() || !url.hasQuery())
        return std::nullopt;
    // Kept encoded until the items are split, so an encoded "&" inside a value does not separate:
    // "token=a%26b" gives "a&b".
    const QString query = url.query(QUrl::FullyEncoded);
    if (query.isEmpty())
        return std::nullopt;
    for (const QString &item : query.split(u'&')) {
        const qsizetype equals = item.indexOf(u'=');
        const QString name = QUrl::fromPercentEncoding(item.left(equals < 0 ? item.size() : equals).toUtf8());
        if (name != u"token")
            continue;
        if (equals < 0)
            return std::nullopt;
        // Cut at the first "=" only: "token=a=b" gives "a=b".
        return QUrl::fromPercentEncoding(item.mid(equals + 1).toUtf8());
    }
    return std::nullopt;
}

QTimeZone zoneOf(const QString &zoneId, const QTimeZone &fallback)
{
    const QByteArray id = zoneId.toUtf8();
    if (id.isEmpty() || !QTimeZone::isTimeZoneIdAvailable(id))
        return fallback;
    const QTimeZone zone(id);
    return zone.isValid() ? zone : fallback;
}

SlotTime slotTime(const QString &startIso, const QTimeZone &zone, const QLocale &locale, const QDateTime &now)
{
    // The start is read with its own offset and then moved to the zone, so the hour below is the
    // one on the booking page's clock.
    const QDateTime at = TagDates::parseIso8601WithOffset(startIso).value_or(now).toTimeZone(zone);
    const QTime time = at.time();
    // Hours 0 and 12 both leave 0 and read as 12: 00:05 becomes "12:05" with the AM text, 13:30
    // becomes "1:30" with the PM text.
    const int hour12 = time.hour() % 12 == 0 ? 12 : time.hour() % 12;
    return {QString::number(hour12) + u':' + QStringLiteral("%1").arg(time.minute(), 2, 10, QLatin1Char('0')),
            (time.hour() < 12 ? locale.amText() : locale.pmText()).toUpper()};
}

std::optional<QString> firstDayLabel(const BookingView &view, const QTimeZone &zone, const QLocale &locale)
{
    if (view.slots.isEmpty())
        return std::nullopt;
    const std::optional<QDateTime> at = TagDates::parseIso8601WithOffset(view.slots.first().start);
    if (!at)
        return std::nullopt;
    // The zone decides the day: a start at 02:00 UTC on Mar 4 is labelled Mar 3 in a zone five
    // hours behind.
    return locale.toString(at->toTimeZone(zone), QStringLiteral("ddd \u00B7 MMM d"));
}

std::optional<QString> compactOverflowText(qsizetype slotCount)
{
    if (slotCount <= compactSlotLimit)
        return std::nullopt;
    return u'+' + QString::number(slotCount - compactSlotLimit);
}

std::optional<QString> fullOverflowText(qsizetype slotCount)
{
    if (slotCount <= fullSlotLimit)
        return std::nullopt;
    return u'+' + QString::number(slotCount - fullSlotLimit) + QStringLiteral(" more");
}

QString ownerText(const std::optional<QString> &recipientFirstName)
{
    return recipientFirstName ? *recipientFirstName + QStringLiteral("'s open windows")
                              : QStringLiteral("Open windows");
}

QString headlineRecipient(const std::optional<QString> &recipientFirstName)
{
    return recipientFirstName ? QStringLiteral("you.") : QStringLiteral("them.");
}

QString fullDurationText(const BookingView &view)
{
    return QString::number(view.duration_min) + QStringLiteral(" MIN");
}

QString compactMetaText(const BookingView &view)
{
    return QString::number(view.duration_min) + QStringLiteral("m \u00B7 ")
        + BookingChips::shortTzLabel(view.time_zone).toUpper();
}

QString footerHost(const QString &webBase)
{
    // A base without a scheme parses as a path and has no host, so it is shown whole.
    const QString host = QUrl(webBase).host();
    return host.isEmpty() ? webBase : host;
}

} // namespace BookingPreviewRules

} // namespace quillstead
