#pragma once

// The booking card under a mail that offers times: up to ten time chips grouped by day, each a link
// to the user's booking page with the slot and the recipient filled in, and the recipient added to
// the booking links already in the body. The view of a booking token comes from the contacts backend
// ("/v1/book/<token>", no authorisation, 6 s). Pure but for the fetch; main thread for that.

#include "core/Chat/Payloads/EmailProposalPayload.h"
#include "core/Services/Async/Cancellation.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QUrl>

#include <chrono>
#include <optional>
#include <utility>

namespace quillstead {

struct BookingGroupedSlot
{
    QString startIso;  // the slot's start as it came
    QString timeLabel; // "9:30 AM"
    bool operator==(const BookingGroupedSlot &) const = default;
};

struct BookingDayGroup
{
    QString dayLabel; // "Mon · Jun 1"
    QList<BookingGroupedSlot> slots;
    bool operator==(const BookingDayGroup &) const = default;
};

namespace BookingChips {

inline constexpr std::chrono::milliseconds viewTimeout{6000};

// WEB_BASE_URL trimmed, one trailing "/" dropped; the built-in public address when it is missing,
// blank or a placeholder.
QString bookingWebBase(const std::optional<QString> &configured);
QString bookingWebBase();

QString shortTzLabel(const QString &zoneId);
// The trimmed name, unless it is blank, holds "@", or only repeats the address or its local part.
std::optional<QString> sanitizedDisplayName(const std::optional<QString> &name,
                                            const std::optional<QString> &fallbackEmail);
// "<webBase>/book?token=…[&slot=…][&email=…][&name=…]"; values keep only RFC 3986's unreserved
// characters unencoded.
QString bookingChipUrl(const QString &webBase, const QString &token, const std::optional<QString> &slot,
                       const std::optional<QString> &email, const std::optional<QString> &name);
std::pair<QString, QString> splitTimeMeridiem(const QString &label);
// Days in the order of their first slot, slots in input order; starts that do not parse are skipped.
// The zone by its IANA id, the system's when unknown; labels in the default locale.
QList<BookingDayGroup> groupBookingSlotsByDay(const QList<BookingSlot> &slots, const QString &zoneId);
QString bookingChipsHtml(const BookingView &view, const QString &token, const std::optional<QString> &recipientEmail,
                         const std::optional<QString> &recipientName, const QString &heldKeyLabel,
                         const QString &webBase);

// Adds "email=" and "name=" to every booking link ("…/book?…") that lacks them, on the web base's
// host or the built-in address's only: a link elsewhere is the sender's, not the user's page.
QString personalizeBookingUrls(const QString &text, const QString &email, const std::optional<QString> &name,
                               const QString &webBase);
// The same for the payload's one recipient; unchanged with cc recipients or without an address.
QString personalizeBookingUrlsIfPossible(const QString &body, const EmailProposalPayload &payload,
                                         const QString &webBase);

// "<contactsBase>/v1/book/<token as one segment>"; nothing for a blank base or a token that cannot
// be one segment ("", ".", "..").
std::optional<QUrl> bookingViewUrl(const QString &contactsBase, const QString &token);
std::optional<BookingView> decodeBookingView(const QByteArray &body);
// Any failure, a status outside 2xx, a body that is no view or a cancelled token gives nothing.
QCoro::Task<std::optional<BookingView>> fetchBookingView(QString contactsBase, QString token,
                                                         std::chrono::milliseconds timeout = viewTimeout,
                                                         CancellationToken cancel = {});

} // namespace BookingChips
} // namespace quillstead
