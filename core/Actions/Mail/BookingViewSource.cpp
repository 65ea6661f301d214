/*
 * Hands out the shared source of booking views, whose default implementation reads the contacts
 * base address from the configuration and leaves the request itself to BookingChips.
 */
#include "core/Actions/Mail/BookingViewSource.h"

#include "core/Actions/Mail/BookingChips.h"
#include "core/Services/Config/AppConfig.h"
#include "core/Services/Config/SharedInstance.h"

namespace quillstead {

BookingViewSource &BookingViewSource::shared()
{
    return SharedInstance<BookingViewSource>::get();
}

BookingViewSource *BookingViewSource::makeDefault()
{
    return new LiveBookingViewSource;
}

QCoro::Task<std::optional<BookingView>> LiveBookingViewSource::fetch(QString token, CancellationToken cancel)
{
    // Read anew on each fetch; a missing setting becomes a blank base, for which there is no view
    // address.
    const QString base = AppConfig::shared().value(AppConfig::ContactsApiBaseUrl).value_or(QString()).trimmed();
    co_return co_await BookingChips::fetchBookingView(base, std::move(token), BookingChips::viewTimeout,
                                                      std::move(cancel));
}

} // namespace quillstead
