// Both date forms of the chat values: the strict ISO 8601 text and the payload's seconds since
// 2001. Whatever reads must write back to text that reads as the same date.
#include "tests/fuzz/FuzzInput.h"

#include "core/Services/Coding/ChatDateCoding.h"

#include <cmath>
#include <cstring>

using namespace quillstead;

namespace {

// Takes a text through parse, format, parse and format again with one formatter, where a text that
// does not parse is accepted. The input reaches it as UTF-8 under both formatters, while
// checkSeconds gets numbers, read from the same text and from the raw leading bytes. Both compare
// from the first parsed date onward, not with the input, because one date can have several
// spellings.
void checkText(const Iso8601Formatter &formatter, const QString &text)
{
    const std::optional<QDateTime> date = formatter.date(text);
    if (!date)
        return;
    if (!date->isValid() || date->timeSpec() != Qt::UTC)
        fuzz::fail("a parsed date is not a valid UTC date", text);
    const QString written = formatter.string(*date);
    if (written.isEmpty())
        fuzz::fail("a parsed date cannot be written", text);
    const std::optional<QDateTime> again = formatter.date(written);
    if (!again || *again != *date)
        fuzz::fail("parse, format, parse is not stable", text + QStringLiteral(" -> ") + written);
    if (formatter.string(*again) != written)
        fuzz::fail("format is not stable", written);
}

void checkSeconds(double seconds)
{
    const std::optional<QDateTime> date = ChatDateCoding::fromReferenceSeconds(seconds);
    if (!date)
        return;
    if (!date->isValid())
        fuzz::fail("an invalid date from reference seconds", QString::number(seconds, 'g', 17));
    // The trip starts over from the date's own seconds, since a QDateTime keeps whole milliseconds
    // and the incoming double may be finer. From here on the comparison of doubles is exact.
    const double written = ChatDateCoding::referenceSeconds(*date);
    const std::optional<QDateTime> again = ChatDateCoding::fromReferenceSeconds(written);
    if (!again || *again != *date)
        fuzz::fail("seconds, date, seconds is not stable", QString::number(seconds, 'g', 17));
    if (ChatDateCoding::referenceSeconds(*again) != written)
        fuzz::fail("reference seconds are not stable", QString::number(written, 'g', 17));
    // Where the text form can hold the date, it must carry it unchanged.
    const QString text = ChatDateCoding::string(*date);
    // A text that fails to read back gives no date, which differs from the date held and so fails
    // as well.
    if (!text.isEmpty() && ChatDateCoding::date(text) != date)
        fuzz::fail("a payload date does not survive the stored text form", text);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(fuzz::bytes(data, size));
    checkText(ChatDateCoding::withFractional(), text);
    checkText(ChatDateCoding::wholeSecond(), text);
    if (const std::optional<QDateTime> date = ChatDateCoding::date(text)) {
        if (ChatDateCoding::date(ChatDateCoding::string(*date)) != date)
            fuzz::fail("the stored form does not read back", text);
    }

    bool ok = false;
    const double number = text.toDouble(&ok);
    if (ok)
        checkSeconds(number);
    // The first eight bytes taken as a double reach NaN, infinities and tiny values that decimal
    // text seldom spells. They are copied because the input need not be aligned for a double.
    if (size >= sizeof(double)) {
        double raw;
        std::memcpy(&raw, data, sizeof raw);
        checkSeconds(raw);
    }
    return 0;
}
