// The booking link preview's helpers: the one-pass link search agrees with its pattern, finds only
// text that is in the input, and whatever it finds reads safely.
#include "tests/fuzz/FuzzInput.h"

#include "core/Actions/Mail/BookingPreviewRules.h"

#include <QRegularExpression>

using namespace quillstead;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const QRegularExpression pattern(QStringLiteral(R"(https?://[^\s]+/book\?token=[A-Za-z0-9_\-]+)"),
                                            QRegularExpression::UseUnicodePropertiesOption);
    const QString text = QString::fromUtf8(fuzz::bytes(data, size));
    const std::optional<QString> url = BookingPreviewRules::firstBookingUrl(text);
    if (url && !text.contains(*url))
        fuzz::fail("a link that is not in the text", text);
    // The pattern backtracks; compare on inputs small enough for it.
    if (text.size() <= 4096) {
        const QRegularExpressionMatch match = pattern.match(text);
        const std::optional<QString> expected
            = match.hasMatch() ? std::optional<QString>(match.captured()) : std::nullopt;
        if (url != expected)
            fuzz::fail("the link search and its pattern disagree", text);
    }
    // A found link can still carry an empty token ("…/book?token=&…/book?token=x" ends at the last
    // marker): the preview then shows nothing, so only that reading it is safe is checked.
    if (url)
        (void)BookingPreviewRules::extractToken(*url);
    (void)BookingPreviewRules::extractToken(text);
    const QTimeZone zone = BookingPreviewRules::zoneOf(text, QTimeZone::utc());
    (void)BookingPreviewRules::slotTime(text, zone, QLocale::c(), QDateTime(QDate(2025, 1, 1), QTime(), Qt::UTC));
    return 0;
}
