// The booking page's view: decoded, grouped and drawn as the chips card, and the body links it
// personalises. The card never shows more than ten chips, and no input text reaches it unescaped.
#include "tests/fuzz/FuzzInput.h"

#include "core/Actions/Mail/BookingChips.h"

using namespace quillstead;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray body = fuzz::bytes(data, size).toByteArray();
    const QString web = QStringLiteral("https://book.quillstead.test");
    if (const std::optional<BookingView> view = BookingChips::decodeBookingView(body)) {
        const QString html = BookingChips::bookingChipsHtml(*view, QStringLiteral("t<k>"), QStringLiteral("a@b.test"),
                                                            view->event_title, view->time_zone, web);
        if (html.count(QStringLiteral("&amp;slot=")) > 10)
            fuzz::fail("more than ten chips", QString::fromUtf8(body));
        if (html.contains(QStringLiteral("<script")) || html.contains(QStringLiteral("t<k>")))
            fuzz::fail("input text reached the card unescaped", QString::fromUtf8(body));
    }
    const QString text = QString::fromUtf8(body);
    const QString personalised = BookingChips::personalizeBookingUrls(text, QStringLiteral("a@b.test"), text, web);
    if (!text.contains(QStringLiteral("/book?")) && personalised != text)
        fuzz::fail("text without a booking link changed", text);
    (void)BookingChips::bookingViewUrl(web, text);
    return 0;
}
