#pragma once

// The rules of the booking link preview: finding a booking link in a text, taking its token, and
// the texts of the slots and their day in the booking page's own zone. Pure: the locale, the
// fallback zone (for an identifier that names none) and the current moment are arguments.

#include "core/Chat/Payloads/EmailProposalPayload.h"

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QTimeZone>

#include <optional>

namespace quillstead {

namespace BookingPreviewRules {

// The first "http(s)://…/book?token=<letters, digits, _ or ->" in the text, ending at the token's
// last such character; the token must be the first query item and the link holds no white space.
// The same as the pattern https?://[^\s]+/book\?token=[A-Za-z0-9_\-]+ searched leftmost, in one
// pass rather than the pattern's backtracking (bodies can be large).
std::optional<QString> firstBookingUrl(const QString &text);
// The percent-decoded value of the link's first query item named exactly "token"; none for a text
// that is no URL, has no query or no such item, or an item without "=". "token=" gives "".
std::optional<QString> extractToken(const QString &link);

// The text as a card shows it beside the link's preview: each booking link ends at "/book…", its
// token (a key to the person's calendar) left out of what is on screen. The text sent is not this.
QString withBookingTokensHidden(const QString &text);

// The zone of an IANA identifier, `fallback` when it names none.
QTimeZone zoneOf(const QString &zoneId, const QTimeZone &fallback);

struct SlotTime
{
    QString time;   // "10:00", 12-hour, no leading zero
    QString period; // "AM", the locale's day period upper-cased
    bool operator==(const SlotTime &) const = default;
};
// A slot's start in the booking zone; a start that does not parse shows `now`.
SlotTime slotTime(const QString &startIso, const QTimeZone &zone, const QLocale &locale, const QDateTime &now);
// "Tue · Mar 4" for the first slot's start; none without slots or when that start does not parse.
std::optional<QString> firstDayLabel(const BookingView &view, const QTimeZone &zone, const QLocale &locale);

inline constexpr qsizetype fullSlotLimit = 10;
inline constexpr qsizetype compactSlotLimit = 4;
// "+3" for seven slots in the compact layout; none up to four.
std::optional<QString> compactOverflowText(qsizetype slotCount);
// "+1 more" for eleven slots in the full layout: a time it leaves out is never dropped unsaid.
std::optional<QString> fullOverflowText(qsizetype slotCount);

// Only whether a first name is given counts, not what it is.
QString ownerText(const std::optional<QString> &recipientFirstName);
QString headlineRecipient(const std::optional<QString> &recipientFirstName);
// "30 MIN" and "30m · EASTERN".
QString fullDurationText(const BookingView &view);
QString compactMetaText(const BookingView &view);

// The host of the web base, else the base itself.
QString footerHost(const QString &webBase);

} // namespace BookingPreviewRules

} // namespace quillstead
