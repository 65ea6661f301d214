#pragma once

#include "core/Chat/Payloads/EmailProposalPayload.h"
#include "core/Services/Async/Cancellation.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

namespace quillstead {

// Where the booking link preview gets a booking page's snapshot. Tests install a scripted one
// through SharedInstance<BookingViewSource>::ScopedOverride.
class BookingViewSource
{
public:
    virtual ~BookingViewSource() = default;
    // Any failure, or a cancelled token, gives nothing.
    virtual QCoro::Task<std::optional<BookingView>> fetch(QString token, CancellationToken cancel) = 0;

    static BookingViewSource &shared();
    static BookingViewSource *makeDefault();
};

// The contacts backend's "/v1/book/<token>" at CONTACTS_API_BASE_URL, no credentials, 6 s.
class LiveBookingViewSource final : public BookingViewSource
{
public:
    QCoro::Task<std::optional<BookingView>> fetch(QString token, CancellationToken cancel) override;
};

} // namespace quillstead
