/*
 * Checks the rules behind the booking preview: finding a booking link in a text, hiding or reading
 * its token, and turning a view's slots into short labels. The link search is compared with a
 * regular expression that defines the expected answer, and it also runs on very large inputs.
 * Locale, zone and current time are passed in as arguments, so the expected labels do not depend
 * on the machine's settings.
 */
#include "core/Actions/Mail/BookingPreviewRules.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace quillstead;

namespace {

const QLocale us(QLocale::English, QLocale::UnitedStates);
const QTimeZone newYork("America/New_York");

// The rows hold characters outside ASCII, such as the middle dot and the no-break space, so the
// literals are read as UTF-8.
QString s(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// The pattern the one-pass search stands for.
std::optional<QString> byPattern(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral(R"(https?://[^\s]+/book\?token=[A-Za-z0-9_\-]+)"),
                                            QRegularExpression::UseUnicodePropertiesOption);
    const QRegularExpressionMatch match = pattern.match(text);
    return match.hasMatch() ? std::optional<QString>(match.captured()) : std::nullopt;
}

// Only the starts vary between tests, so each end simply repeats its start.
BookingView viewWith(QStringList starts, const char *zone = "America/New_York", qint64 minutes = 30)
{
    BookingView view;
    view.duration_min = minutes;
    view.time_zone = s(zone);
    for (const QString &start : starts)
        view.slots.append(BookingSlot{start, start});
    return view;
}

} // namespace

TEST(BookingPreviewRules, FirstBookingUrl)
{
    const struct
    {
        const char *name;
        const char *text;
        const char *url; // null: none
    } rows[] = {
        {"plain", "Grab a time: https://q.example/book?token=abc_D-9 thanks", "https://q.example/book?token=abc_D-9"},
        {"firstOfTwo", "http://a.example/book?token=one or https://b.example/book?token=two",
         "http://a.example/book?token=one"},
        {"fullStopAfter", "Book here https://q.example/book?token=xyz.", "https://q.example/book?token=xyz"},
        {"extraQueryCut", "https://q.example/book?token=xyz&email=a%40b.c", "https://q.example/book?token=xyz"},
        {"capitalSchemeIgnored", "HTTPS://q.example/book?token=xyz", nullptr},
        {"tokenNotFirst", "https://q.example/book?email=a&token=xyz", nullptr},
        {"emptyToken", "https://q.example/book?token=", nullptr},
        {"emptyTokenThenFullStop", "https://q.example/book?token=.", nullptr},
        {"noHostPart", "https:///book?token=xyz", nullptr},
        {"deepPath", "see https://q.example/u/me/book?token=t1", "https://q.example/u/me/book?token=t1"},
        {"lastMarkerInTheRunWins", "https://a/book?token=x/book?token=y z", "https://a/book?token=x/book?token=y"},
        {"schemeInsideARun", "xxhttps://a/book?token=k", "https://a/book?token=k"},
        {"noBreakSpaceSplits", "https://a\u00A0/book?token=k", nullptr},
        {"secondRunMatches", "http://x/nothing https://y/book?token=ok", "https://y/book?token=ok"},
        // The link ends at the run's last marker; its own first token is then empty.
        {"emptyFirstTokenKeepsTheLongerLink", "https://a/book?token=&/b/book?token=k",
         "https://a/book?token=&/b/book?token=k"},
        {"httpBeforeInSameRunThenLaterMatch", "http:/x,https://y/book?token=ok", "https://y/book?token=ok"},
    };
    for (const auto &row : rows) {
        const QString text = s(row.text);
        const std::optional<QString> found = BookingPreviewRules::firstBookingUrl(text);
        if (row.url)
            EXPECT_EQ(found, std::optional<QString>(s(row.url))) << row.name;
        else
            EXPECT_FALSE(found) << row.name << ": " << qPrintable(found.value_or(QString()));
        // A second check on each row: a mistaken expectation in the table shows up here, and so
        // does a search that drifts away from the pattern.
        EXPECT_EQ(found, byPattern(text)) << row.name << " differs from the pattern";
    }
}

// The text is one run of 280,000 characters with 40,000 possible starts. A search that scanned the
// rest of the run again from each start would take billions of steps, so this test would become
// very slow.
TEST(BookingPreviewRules, FirstBookingUrlInAHugeRunIsLinear)
{
    QString text;
    for (int i = 0; i < 40000; ++i)
        text += QStringLiteral("http://");
    EXPECT_FALSE(BookingPreviewRules::firstBookingUrl(text));
    // One marker at the end turns the whole run into a match. The link starts at the first scheme,
    // so the result equals the entire text.
    text += QStringLiteral("/book?token=t");
    EXPECT_EQ(BookingPreviewRules::firstBookingUrl(text), std::optional<QString>(text));
}

// What a card shows of a body: the link's token is a key to the person's calendar, not a text to read.
TEST(BookingPreviewRules, ShownBodyHidesEveryBookingToken)
{
    // The query is cut from the question mark on and replaced by an ellipsis, while /book stays
    // readable. In "two" the token d-e_f ends before the full stop, which is kept. A link with
    // another path or with an empty token has nothing to hide and stays as it is.
    const struct
    {
        const char *name;
        const char *body;
        const char *shown;
    } rows[] = {
        {"one", "Pick a time: https://ondi.example.com/book?token=a7Fq2Lm9",
         "Pick a time: https://ondi.example.com/book\u2026"},
        {"twiceTheSame", "https://x.io/book?token=abc and https://x.io/book?token=abc",
         "https://x.io/book\u2026 and https://x.io/book\u2026"},
        {"two", "https://x.io/book?token=abc, https://y.io/book?token=d-e_f.",
         "https://x.io/book\u2026, https://y.io/book\u2026."},
        {"otherLinksStay", "See https://x.io/docs?token=abc", "See https://x.io/docs?token=abc"},
        {"noToken", "https://x.io/book?token=", "https://x.io/book?token="},
        {"none", "Thanks!", "Thanks!"},
    };
    for (const auto &row : rows)
        EXPECT_EQ(BookingPreviewRules::withBookingTokensHidden(QString::fromUtf8(row.body)),
                  QString::fromUtf8(row.shown))
            << row.name;
}

// Unlike the link search, this accepts the token at any place in the query. It returns the decoded
// value, so a%2Fb%20c becomes "a/b c", and the first of two tokens counts.
TEST(BookingPreviewRules, ExtractToken)
{
    // An empty token and a missing one differ: ?token= gives an empty string, ?token without the
    // equals sign gives none. The key is compared with its case, and a blank in the host makes the
    // link no valid URL.
    const struct
    {
        const char *name;
        const char *link;
        const char *token; // null: none
    } rows[] = {
        {"plain", "https://q.example/book?token=abc", "abc"},
        {"decoded", "https://q.example/book?token=a%2Fb%20c", "a/b c"},
        {"notFirst", "https://q.example/book?x=1&token=abc", "abc"},
        {"firstOfTwo", "https://q.example/book?token=one&token=two", "one"},
        {"empty", "https://q.example/book?token=", ""},
        {"noValue", "https://q.example/book?token", nullptr},
        {"caseSensitive", "https://q.example/book?Token=abc", nullptr},
        {"noQuery", "https://q.example/book", nullptr},
        {"notAUrl", "http://exa mple.com/book?token=abc", nullptr},
    };
    for (const auto &row : rows) {
        const std::optional<QString> token = BookingPreviewRules::extractToken(s(row.link));
        if (row.token)
            EXPECT_EQ(token, std::optional<QString>(s(row.token))) << row.name;
        else
            EXPECT_FALSE(token) << row.name;
    }
}

TEST(BookingPreviewRules, SlotTimesAndDayInTheBookingZone)
{
    const QDateTime now = QDateTime(QDate(2025, 3, 4), QTime(18, 45), Qt::UTC);
    const QTimeZone zone = BookingPreviewRules::zoneOf(s("America/New_York"), QTimeZone::utc());
    // New York is at UTC-5 on this date, so 15:00Z is 10:00 AM, and 05:00Z on March 5 is midnight,
    // shown as 12:00 AM. A start that can't be parsed takes the time from now: 18:45 UTC gives
    // 1:45 PM.
    const struct
    {
        const char *name;
        const char *start;
        BookingPreviewRules::SlotTime expected;
    } rows[] = {
        {"morning", "2025-03-04T15:00:00Z", {s("10:00"), s("AM")}},
        {"fractional", "2025-03-04T15:00:00.250Z", {s("10:00"), s("AM")}},
        {"noon", "2025-03-04T17:05:00Z", {s("12:05"), s("PM")}},
        {"midnight", "2025-03-05T05:00:00Z", {s("12:00"), s("AM")}},
        {"unparsableShowsNow", "soon", {s("1:45"), s("PM")}},
    };
    for (const auto &row : rows)
        EXPECT_EQ(BookingPreviewRules::slotTime(s(row.start), zone, us, now), row.expected) << row.name;

    EXPECT_EQ(BookingPreviewRules::firstDayLabel(viewWith({s("2025-03-04T15:00:00Z"), s("junk")}), zone, us),
              std::optional<QString>(s("Tue · Mar 4")));
    // The label depends on the first slot alone. If that one does not parse, there is no label,
    // even though the second slot would give one.
    EXPECT_FALSE(BookingPreviewRules::firstDayLabel(viewWith({s("junk"), s("2025-03-04T15:00:00Z")}), zone, us));
    EXPECT_FALSE(BookingPreviewRules::firstDayLabel(viewWith({}), zone, us));
    // Unknown zones fall back; the label still comes from the identifier's text.
    EXPECT_EQ(BookingPreviewRules::zoneOf(s("Mars/Olympus_Mons"), newYork), newYork);
    EXPECT_EQ(BookingPreviewRules::zoneOf(s(""), newYork), newYork);
    // The label takes the last part of the identifier, with the underscore as a space and in
    // capitals, so it works for a zone that does not exist. Zero minutes are shown, not left out.
    EXPECT_EQ(BookingPreviewRules::compactMetaText(viewWith({}, "Mars/Olympus_Mons", 0)), s("0m · OLYMPUS MONS"));
}

TEST(BookingPreviewRules, CountsAndTexts)
{
    // The compact card has room for 4 slots and the full one for 10. Text appears once that number
    // is exceeded: 12 slots give 12 - 4 = "+8", while exactly 4 or 10 give nothing.
    EXPECT_FALSE(BookingPreviewRules::compactOverflowText(4));
    EXPECT_EQ(BookingPreviewRules::compactOverflowText(5), std::optional<QString>(s("+1")));
    EXPECT_EQ(BookingPreviewRules::compactOverflowText(12), std::optional<QString>(s("+8")));
    EXPECT_FALSE(BookingPreviewRules::fullOverflowText(10));
    EXPECT_EQ(BookingPreviewRules::fullOverflowText(11), std::optional<QString>(s("+1 more")));
    // An empty name and an absent one are kept apart. The empty string is used as a name and
    // leaves "'s open windows", while an absent one switches to the wording without an owner.
    EXPECT_EQ(BookingPreviewRules::ownerText(s("Marlo")), s("Marlo's open windows"));
    EXPECT_EQ(BookingPreviewRules::ownerText(s("")), s("'s open windows"));
    EXPECT_EQ(BookingPreviewRules::ownerText(std::nullopt), s("Open windows"));
    EXPECT_EQ(BookingPreviewRules::headlineRecipient(s("")), s("you."));
    EXPECT_EQ(BookingPreviewRules::headlineRecipient(std::nullopt), s("them."));
    EXPECT_EQ(BookingPreviewRules::fullDurationText(viewWith({}, "UTC", 0)), s("0 MIN"));
    EXPECT_EQ(BookingPreviewRules::compactMetaText(viewWith({}, "America/New_York", 30)), s("30m · EASTERN"));
    EXPECT_EQ(BookingPreviewRules::footerHost(s("https://quillstead.example")), s("quillstead.example"));
}

TEST(BookingPreviewRules, AdversarialInputsStayBounded)
{
    // A megabyte without white space, full of near misses; lone surrogates in between.
    QString body;
    // Each piece has 29 UTF-16 units, so about 36,000 of them fill the text. The lone surrogate
    // stands between "token" and "=", which means that no piece holds a complete marker, although
    // each one looks like the start of a link.
    body.reserve(1 << 20);
    while (body.size() < (1 << 20))
        body += QStringLiteral("https://a/book?token") + QChar(0xD800) + QStringLiteral("=/book?x");
    EXPECT_FALSE(BookingPreviewRules::firstBookingUrl(body));
    EXPECT_FALSE(BookingPreviewRules::extractToken(body));

    QStringList starts;
    for (int i = 0; i < 100000; ++i)
        starts << QStringLiteral("2025-03-04T15:00:00Z");
    const BookingView view = viewWith(starts);
    // 100,000 slots less the 4 shown leave 99,996. The day label needs no more than the first
    // slot, so its cost does not grow with the list.
    EXPECT_EQ(BookingPreviewRules::compactOverflowText(view.slots.size()), std::optional<QString>(s("+99996")));
    EXPECT_EQ(BookingPreviewRules::firstDayLabel(view, newYork, us), std::optional<QString>(s("Tue · Mar 4")));
}
