/*
 * Checks how booking links and the HTML booking card are built, how booking links in a mail body
 * get the recipient's address and name, and how a booking view is fetched and decoded. The pure
 * text functions are driven by tables of named rows, and the row name is printed on failure. The
 * fetch tests start a local backend for each test and compare the request targets it recorded, so
 * they see what was sent as well as what came back. Tests that expect weekday or AM/PM text set
 * the default locale first, since that is shared by the whole process.
 */
#include "core/Actions/Mail/BookingChips.h"
#include "core/Services/Config/PublicWebAddress.h"
#include "tests/support/WaitForTask.h"
#include "tools/devbackend/BookingRoutes.h"
#include "tools/devbackend/DevBackend.h"

#include <QLocale>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace quillstead {
namespace {

using namespace BookingChips;

// Base address handed to the functions under test. Expected links are built from it too, so it
// must stay without a trailing slash.
const QString web = QStringLiteral("https://book.quillstead.test");

// Makes US English the default locale for one scope and puts the former one back at its end, so
// that later tests in the same process are not affected.
class ScopedEnglishLocale
{
public:
    // m_previous is default-constructed before this body runs, and a default QLocale is a copy of
    // the current default. It therefore holds the old locale, not the one set here.
    ScopedEnglishLocale() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    ~ScopedEnglishLocale() { QLocale::setDefault(m_previous); }

private:
    QLocale m_previous;
};

// Builds a 30-minute view in Pacific time unless told otherwise. The window bounds are left at
// their defaults, so a test that needs them must set them itself.
BookingView viewWith(QList<BookingSlot> slots, QString zone = QStringLiteral("America/Los_Angeles"))
{
    BookingView view;
    view.event_title = QStringLiteral("Intro");
    view.duration_min = 30;
    view.time_zone = std::move(zone);
    view.slots = std::move(slots);
    return view;
}

// `count` half-hour slots starting 16:00 UTC on each of `days` June days (Pacific mornings).
QList<BookingSlot> slotsOver(int days, int perDay)
{
    // The hour is 16 + i, so perDay may be at most 8 (the last slot then starts at 23:00), and
    // days at most 30 for June. slotsOver(3, 4) gives 16:00 to 19:00 UTC on June 1, 2 and 3.
    QList<BookingSlot> slots;
    for (int day = 1; day <= days; ++day)
        for (int i = 0; i < perDay; ++i)
            slots.append({QStringLiteral("2026-06-%1T%2:00:00Z").arg(day, 2, 10, QLatin1Char('0')).arg(16 + i),
                          QStringLiteral("2026-06-%1T%2:30:00Z").arg(day, 2, 10, QLatin1Char('0')).arg(16 + i)});
    return slots;
}

qsizetype count(const QString &html, const QString &needle)
{
    return html.count(needle);
}

// Some zones have a label that their identifier does not contain (Asia/Kolkata gives India). The
// others use the last non-empty part between slashes, with underscores turned into spaces, so the
// doubled and trailing slashes around Berlin do no harm.
TEST(BookingChips, ShortZoneLabels)
{
    const QList<std::pair<QString, QString>> rows = {
        {QStringLiteral("America/Los_Angeles"), QStringLiteral("Pacific")},
        {QStringLiteral("Asia/Kolkata"), QStringLiteral("India")},
        {QStringLiteral("America/Argentina/Buenos_Aires"), QStringLiteral("Buenos Aires")},
        {QStringLiteral("Europe//Berlin/"), QStringLiteral("Berlin")},
        {QStringLiteral("UTC"), QStringLiteral("UTC")},
    };
    for (const auto &[zone, label] : rows)
        EXPECT_EQ(shortTzLabel(zone), label) << qPrintable(zone);
}

// A name is trimmed first, then dropped when it is blank, holds an @, or equals the address or the
// part before its @ in any letter case. Without an address there is nothing to compare with, so
// "Marlo" alone is kept.
TEST(BookingChips, DisplayNamesThatOnlyRepeatTheAddressAreDropped)
{
    struct Row
    {
        const char *name;
        std::optional<QString> given;
        std::optional<QString> email;
        std::optional<QString> expected;
    };
    // In equalsAddressIgnoringCase the name also holds an @, so the rule behind holdsAt would drop
    // it as well. equalsLocalPart is the row that depends on the comparison with the address.
    const QList<Row> rows = {
        {"trimmed", QStringLiteral("  Marlo Vance \n"), QStringLiteral("marlo@x.test"), QStringLiteral("Marlo Vance")},
        {"absent", std::nullopt, QStringLiteral("marlo@x.test"), std::nullopt},
        {"blank", QStringLiteral("  "), std::nullopt, std::nullopt},
        {"holdsAt", QStringLiteral("marlo@x"), std::nullopt, std::nullopt},
        {"equalsAddressIgnoringCase", QStringLiteral("MARLO@X.TEST"), QStringLiteral("marlo@x.test"), std::nullopt},
        {"equalsLocalPart", QStringLiteral("Marlo"), QStringLiteral("marlo@x.test"), std::nullopt},
        {"noFallback", QStringLiteral("Marlo"), std::nullopt, QStringLiteral("Marlo")},
    };
    for (const Row &row : rows)
        EXPECT_EQ(sanitizedDisplayName(row.given, row.email), row.expected) << row.name;
}

// The parameters come in the fixed order token, slot, email, name, and an absent or refused one
// leaves no empty key behind. A refused email does not take the name with it: "nobody" has no @
// and is left out, while "Ann" stays.
TEST(BookingChips, ChipLinksEncodeEveryValueWithTheUnreservedSetOnly)
{
    struct Row
    {
        const char *name;
        QString token;
        std::optional<QString> slot;
        std::optional<QString> email;
        std::optional<QString> name_;
        QString expected;
    };
    // The plus signs matter most here. Many servers read a bare + in a query as a space, so the
    // offset +02:00 has to travel as %2B02%3A00 and a+b as a%2Bb. Likewise & and = inside a token
    // or name must be encoded, or they would start a new parameter.
    const QList<Row> rows = {
        {"all", QStringLiteral("tok"), QStringLiteral("2026-06-01T16:00:00+02:00"), QStringLiteral("a+b@x.test"),
         QStringLiteral("Ann Lee"),
         web
             + QStringLiteral(
                 "/book?token=tok&slot=2026-06-01T16%3A00%3A00%2B02%3A00&email=a%2Bb%40x.test&name=Ann%20Lee")},
        {"hostileToken", QStringLiteral("t&email=spy@evil.test#x?y=1"), std::nullopt, std::nullopt, std::nullopt,
         web + QStringLiteral("/book?token=t%26email%3Dspy%40evil.test%23x%3Fy%3D1")},
        {"emailWithoutAtLeftOut", QStringLiteral("tok"), std::nullopt, QStringLiteral("nobody"), QStringLiteral("Ann"),
         web + QStringLiteral("/book?token=tok&name=Ann")},
        {"nameRepeatingAddressLeftOut", QStringLiteral("tok"), std::nullopt, QStringLiteral("ann@x.test"),
         QStringLiteral("ann"), web + QStringLiteral("/book?token=tok&email=ann%40x.test")},
        {"nameWithAmpersand", QStringLiteral("tok"), std::nullopt, std::nullopt, QStringLiteral("Q&A=1"),
         web + QStringLiteral("/book?token=tok&name=Q%26A%3D1")},
    };
    for (const Row &row : rows)
        EXPECT_EQ(bookingChipUrl(web, row.token, row.slot, row.email, row.name_), row.expected) << row.name;
}

// A configured address is trimmed and loses its final slash, because paths such as /book are
// appended directly. The literal REPLACE_WITH_WEB_BASE, a null string and an absent value all
// count as not configured. If the build has no address either, the result is empty.
TEST(BookingChips, WebBaseFallsBackToTheBuiltInAddress)
{
    const QList<std::pair<std::optional<QString>, QString>> rows = {
        {QStringLiteral(" https://x.test/ "), QStringLiteral("https://x.test")},
        {QStringLiteral("https://x.test"), QStringLiteral("https://x.test")},
        {QStringLiteral("REPLACE_WITH_WEB_BASE"), PublicWebAddress::builtIn().value_or(QString())},
        {QString(), PublicWebAddress::builtIn().value_or(QString())},
        {std::nullopt, PublicWebAddress::builtIn().value_or(QString())},
    };
    for (const auto &[configured, expected] : rows)
        EXPECT_EQ(bookingWebBase(configured), expected) << qPrintable(configured.value_or(QStringLiteral("<none>")));
}

// Groups appear in the order in which their day is first met, not by date, which is why June 2
// comes before June 1 below. The day is that of the owner's zone, whatever offset the slot was
// written with.
TEST(BookingChips, SlotsGroupByDayInTheOwnersZoneInInputOrder)
{
    ScopedEnglishLocale english;
    // The text is trimmed and the suffix put in capitals. A 24-hour time has no suffix, so the
    // second part is empty and the time is returned unchanged.
    EXPECT_EQ(splitTimeMeridiem(QStringLiteral(" 9:30 am ")),
              std::make_pair(QStringLiteral("9:30"), QStringLiteral("AM")));
    EXPECT_EQ(splitTimeMeridiem(QStringLiteral("14:00")), std::make_pair(QStringLiteral("14:00"), QString()));

    // Pacific time is UTC-7 in June: 16:00Z is 9:00 AM on June 2 and 17:30Z is 10:30 AM on June 1.
    // The slot at 09:15-07:00 joins the June 2 group although a June 1 slot stands between them.
    // Unparsable starts are skipped without an error.
    const QList<BookingSlot> slots = {
        {QStringLiteral("2026-06-02T16:00:00Z"), {}},     {QStringLiteral("not a date"), {}},
        {QStringLiteral("2026-06-01T17:30:00.250Z"), {}}, {QStringLiteral("2026-06-02T09:15:00-07:00"), {}},
        {QStringLiteral("2026-06-01T16:00:00"), {}}, // no zone: skipped
    };
    const QList<BookingDayGroup> groups = groupBookingSlotsByDay(slots, QStringLiteral("America/Los_Angeles"));
    // Must be an ASSERT: the lines below index both groups and would read past the list if one
    // were missing.
    ASSERT_EQ(groups.size(), 2);
    EXPECT_EQ(groups[0].dayLabel, QStringLiteral("Tue \u00B7 Jun 2"));
    // Each grouped slot keeps its start string exactly as it came in, and only the label is
    // converted. The second one therefore still carries its -07:00 offset.
    EXPECT_EQ(groups[0].slots,
              (QList<BookingGroupedSlot>{{QStringLiteral("2026-06-02T16:00:00Z"), QStringLiteral("9:00 AM")},
                                         {QStringLiteral("2026-06-02T09:15:00-07:00"), QStringLiteral("9:15 AM")}}));
    EXPECT_EQ(groups[1].dayLabel, QStringLiteral("Mon \u00B7 Jun 1"));
    EXPECT_EQ(groups[1].slots.first().timeLabel, QStringLiteral("10:30 AM"));
}

// The card stops at ten chips over all days together, then says how many are left and up to which
// day they run. Each day is laid out in rows of five cells, and unused cells are filled so that
// the columns stay aligned.
TEST(BookingChips, CardShowsAtMostTenChipsAndCountsTheRest)
{
    ScopedEnglishLocale english;
    struct Row
    {
        const char *name;
        QList<BookingSlot> slots;
        qsizetype chips;
        qsizetype dayRows;
        // Blank cells that pad a day's last row to five columns of 20% width.
        qsizetype fillers;
        QString note;
    };
    const QString b = QStringLiteral("<b style=\"font-weight:500;color:#14122A;\">");
    QList<BookingSlot> unparsable = {{QStringLiteral("soon"), {}}, {QStringLiteral("later"), {}}};
    // Twelve slots over three days show 4, 4 and 2 chips. The fillers are then 1 + 1 + 3 = 5, and
    // the note counts 12 - 10 = 2 more, through the last slot's day. In noneParse no chip can be
    // drawn, yet the note still counts the two slots of the view.
    const QList<Row> rows = {
        {"twelveOverThreeDays", slotsOver(3, 4), 10, 3, 5,
         b + QStringLiteral("2</b> more windows \u00B7 through ") + b + QStringLiteral("Wed \u00B7 Jun 3</b>")},
        {"threeOnOneDay", slotsOver(1, 3), 3, 1, 2, b + QStringLiteral("3</b> open windows")},
        {"one", slotsOver(1, 1), 1, 1, 4, b + QStringLiteral("1</b> open window")},
        {"noneParse", unparsable, 0, 0, 0, b + QStringLiteral("2</b> open windows")},
    };
    for (const Row &row : rows) {
        const QString html
            = bookingChipsHtml(viewWith(row.slots), QStringLiteral("tok"), QStringLiteral("marlo@x.test"),
                               QStringLiteral("Marlo Vance"), QStringLiteral("\u2325Space"), web);
        // Each chip is a link with its own slot parameter, and the & is written as &amp; inside
        // the attribute, so this count equals the number of chips.
        EXPECT_EQ(count(html, QStringLiteral("&amp;slot=")), row.chips) << row.name;
        // The style text identifies a day heading and must match the card's markup character for
        // character. A change of style there has to be repeated here and in the filler cell below.
        EXPECT_EQ(count(html, QStringLiteral("letter-spacing:0.08em;color:#14122A;font-weight:500;")), row.dayRows)
            << row.name;
        EXPECT_EQ(count(html, QStringLiteral("<td style=\"width:20%;padding:0 6px 6px 0;\">&nbsp;</td>")), row.fillers)
            << row.name;
        EXPECT_TRUE(html.contains(row.note)) << row.name << "\n" << qPrintable(html);
        // One chip at most is marked as suggested, and none when the card has no chips.
        EXPECT_EQ(count(html, QStringLiteral("SUGGESTED")), row.chips > 0 ? 1 : 0) << row.name;
        EXPECT_TRUE(html.startsWith(QStringLiteral("<table "))) << row.name;
        EXPECT_TRUE(html.endsWith(QStringLiteral("\n</table>"))) << row.name;
        // The closing row links the product's site only when the build names one, never an empty link.
        EXPECT_EQ(html.contains(QStringLiteral(" &nearr;</a></td></tr></table>")),
                  PublicWebAddress::domain().has_value())
            << row.name;
        EXPECT_FALSE(html.contains(QStringLiteral("href=\"\""))) << row.name;
        EXPECT_TRUE(html.contains(QStringLiteral("your AI chief of staff.</span></td>"))) << row.name;
    }
}

// The headline uses the first word of the display name, or the part before the @ when no name is
// given, or a neutral phrase when both are absent. The links follow their own rule: a name that
// only repeats the address is left out there.
TEST(BookingChips, CardAddressesTheRecipient)
{
    ScopedEnglishLocale english;
    struct Row
    {
        const char *name;
        std::optional<QString> email;
        std::optional<QString> displayName;
        QString title;
        bool linksHaveEmail;
        bool linksHaveName;
    };
    // End of the opening tag of the headline's span. Joined to a name, it proves that the name
    // follows the tag directly.
    const QString italic = QStringLiteral(";font-style:italic;font-weight:400;\">");
    // In hostileName the first word, up to the blank, is <script>x</script>. It appears in the
    // headline in escaped form, and "Evil" is cut off like any second word. The name still goes
    // into the links, where it is percent-encoded.
    const QList<Row> rows = {
        {"fullName", QStringLiteral("marlo@x.test"), QStringLiteral("Marlo Vance"),
         QStringLiteral("Pick a time for <span style=\"font-family:Georgia,'Times New Roman',serif") + italic
             + QStringLiteral("Marlo."),
         true, true},
        {"nameRepeatsLocalPart", QStringLiteral("marlo@x.test"), QStringLiteral("marlo"),
         QStringLiteral("Pick a time for"), true, false},
        {"emptyNameUsesLocalPart", QStringLiteral("marlo@x.test"), QString(), italic + QStringLiteral("marlo."), true,
         false},
        {"nobody", std::nullopt, std::nullopt, QStringLiteral("Pick a time \u2014 <span"), false, false},
        {"hostileName", QStringLiteral("m@x.test"), QStringLiteral("<script>x</script> Evil"),
         italic + QStringLiteral("&lt;script&gt;x&lt;/script&gt;."), true, true},
    };
    for (const Row &row : rows) {
        const QString html = bookingChipsHtml(viewWith(slotsOver(1, 2)), QStringLiteral("tok"), row.email,
                                              row.displayName, QStringLiteral("F5"), web);
        EXPECT_TRUE(html.contains(row.title)) << row.name << "\n" << qPrintable(html);
        EXPECT_EQ(html.contains(QStringLiteral("&amp;email=")), row.linksHaveEmail) << row.name;
        EXPECT_EQ(html.contains(QStringLiteral("&amp;name=")), row.linksHaveName) << row.name;
        // Covers the whole card, links included, so an unescaped name is noticed wherever it is
        // inserted.
        EXPECT_FALSE(html.contains(QStringLiteral("<script>"))) << row.name;
    }
}

// A link is changed if its host is the configured base or the built-in address, and it gains only
// the parameters it lacks. Existing values are kept even when they differ from the recipient's.
TEST(BookingChips, OnlyTheUsersBookingLinksArePersonalised)
{
    struct Row
    {
        const char *name;
        QString text;
        QString expected;
    };
    // The build's own site, when it names one (a stand-in for the rows otherwise).
    const QString builtIn = PublicWebAddress::builtIn().value_or(web);
    // The host has to match as a whole: book.quillstead.test.evil.test begins with ours and is
    // still left alone. So is our address inside another link's query. An email in the fragment is
    // not a parameter, so /book?token=tok#email=x still gets both, placed before the #.
    const QList<Row> rows = {
        {"tokenOnlyGetsBoth", QStringLiteral("Pick: ") + web + QStringLiteral("/book?token=abc thanks"),
         QStringLiteral("Pick: ") + web + QStringLiteral("/book?token=abc&email=ann%40x.test&name=Ann%20Lee thanks")},
        {"hasBothUnchanged", web + QStringLiteral("/book?token=abc&email=z%40z&name=Z"),
         web + QStringLiteral("/book?token=abc&email=z%40z&name=Z")},
        {"hasEmailGetsName", web + QStringLiteral("/book?email=z%40z&token=a"),
         web + QStringLiteral("/book?email=z%40z&token=a&name=Ann%20Lee")},
        {"builtInHost", builtIn + QStringLiteral("/book?token=t"),
         builtIn + QStringLiteral("/book?token=t&email=ann%40x.test&name=Ann%20Lee")},
        {"otherHostUntouched", QStringLiteral("https://evil.test/book?token=t"),
         QStringLiteral("https://evil.test/book?token=t")},
        {"lookalikeHostUntouched", QStringLiteral("https://book.quillstead.test.evil.test/book?token=t"),
         QStringLiteral("https://book.quillstead.test.evil.test/book?token=t")},
        {"ourLinkInsideAnotherUntouched",
         QStringLiteral("https://evil.test/r?u=") + web + QStringLiteral("/book?token=t"),
         QStringLiteral("https://evil.test/r?u=") + web + QStringLiteral("/book?token=t")},
        {"twoLinks", web + QStringLiteral("/book?token=a\n") + web + QStringLiteral("/book?token=b"),
         web + QStringLiteral("/book?token=a&email=ann%40x.test&name=Ann%20Lee\n") + web
             + QStringLiteral("/book?token=b&email=ann%40x.test&name=Ann%20Lee")},
        // What ends the sentence stays outside the link; the parameters go before any fragment.
        {"linkEndsASentence", QStringLiteral("Book here: ") + web + QStringLiteral("/book?token=tok. Thanks"),
         QStringLiteral("Book here: ") + web
             + QStringLiteral("/book?token=tok&email=ann%40x.test&name=Ann%20Lee. Thanks")},
        {"linkInParentheses", QStringLiteral("(") + web + QStringLiteral("/book?token=tok), or call"),
         QStringLiteral("(") + web + QStringLiteral("/book?token=tok&email=ann%40x.test&name=Ann%20Lee), or call")},
        {"linkBeforeAComma", web + QStringLiteral("/book?token=tok, then"),
         web + QStringLiteral("/book?token=tok&email=ann%40x.test&name=Ann%20Lee, then")},
        {"fragmentStaysLast", web + QStringLiteral("/book?token=tok#week-2"),
         web + QStringLiteral("/book?token=tok&email=ann%40x.test&name=Ann%20Lee#week-2")},
        {"emailInTheFragmentOnlyCountsNot", web + QStringLiteral("/book?token=tok#email=x"),
         web + QStringLiteral("/book?token=tok&email=ann%40x.test&name=Ann%20Lee#email=x")},
    };
    for (const Row &row : rows)
        EXPECT_EQ(personalizeBookingUrls(row.text, QStringLiteral("ann@x.test"), QStringLiteral("Ann Lee"), web),
                  row.expected)
            << row.name;

    // With a single recipient the link may carry that person's address and name. Once a cc is
    // added the same body goes to two people, and Ann's details would reach the other one and book
    // in her name, so the body comes back unchanged.
    EmailProposalPayload payload;
    payload.to = {QStringLiteral("ann@x.test"), QStringLiteral("Ann Lee")};
    const QString body = web + QStringLiteral("/book?token=a");
    EXPECT_NE(personalizeBookingUrlsIfPossible(body, payload, web), body);
    payload.cc = {{QStringLiteral("b@x.test"), QStringLiteral("b@x.test")}};
    EXPECT_EQ(personalizeBookingUrlsIfPossible(body, payload, web), body);
}

// Each test gets a new fixture object and so its own backend with an empty request log.
// ASSERT_TRUE in SetUp skips the test body if the backend can't start.
class BookingViewFetch : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(backend.start()); }
    devbackend::DevBackend backend;
};

// The token is percent-encoded into a single path segment, so a slash or question mark in it can't
// change the route. The view is stored under the raw token a/b?c and found through a%2Fb%3Fc.
TEST_F(BookingViewFetch, TheTokenIsOneSegmentAndTheAnswerUnauthenticated)
{
    devbackend::setBookingView(backend, QStringLiteral("a/b?c"), devbackend::bookingViewFixture());
    struct Row
    {
        const char *name;
        QString token;
        std::optional<QString> target;
        bool view;
    };
    // Percent-encoding leaves dots as they are, and /v1/book/.. would be resolved to another path.
    // The tokens ".", ".." and the empty one are therefore refused before any request. The
    // traversal row is sent as one segment and finds no view.
    const QList<Row> rows = {
        {"known", QStringLiteral("dev-booking"), QStringLiteral("/v1/book/dev-booking"), true},
        {"slashAndQuery", QStringLiteral("a/b?c"), QStringLiteral("/v1/book/a%2Fb%3Fc"), true},
        {"traversal", QStringLiteral("../v1/internal"), QStringLiteral("/v1/book/..%2Fv1%2Finternal"), false},
        {"empty", QString(), std::nullopt, false},
        {"dot", QStringLiteral("."), std::nullopt, false},
        {"dotDot", QStringLiteral(".."), std::nullopt, false},
    };
    for (const Row &row : rows) {
        const qsizetype before = devbackend::bookingRequestTargets(backend).size();
        // The extra slash checks that a base address with a trailing slash does not lead to a
        // double slash in the target.
        const std::optional<BookingView> view
            = test::waitForTask(fetchBookingView(backend.baseUrl() + u'/', row.token));
        EXPECT_EQ(view.has_value(), row.view) << row.name;
        const QStringList targets = devbackend::bookingRequestTargets(backend);
        if (!row.target) {
            EXPECT_EQ(targets.size(), before) << row.name;
            continue;
        }
        // Stops the test if nothing was sent, as last() needs an entry and would otherwise show an
        // earlier row's request.
        ASSERT_EQ(targets.size(), before + 1) << row.name;
        EXPECT_EQ(targets.last(), *row.target) << row.name;
    }
    // Looks at the first request, made for the "known" row, which did return a view: the route
    // works without credentials.
    EXPECT_EQ(backend.requests().front().headers.count("Authorization"), 0u);
    EXPECT_EQ(test::waitForTask(fetchBookingView(QStringLiteral("  "), QStringLiteral("dev-booking"))), std::nullopt);
}

TEST_F(BookingViewFetch, ASlowAnswerGivesNoView)
{
    // The answer is held for 60 ms against a limit of 10 ms, so the first fetch gives up. The
    // delay is for one answer, and the second fetch with the default limit succeeds, which shows
    // that a timeout leaves nothing behind.
    devbackend::delayNextBookingAnswer(backend, std::chrono::milliseconds(60));
    EXPECT_EQ(test::waitForTask(
                  fetchBookingView(backend.baseUrl(), QStringLiteral("dev-booking"), std::chrono::milliseconds(10))),
              std::nullopt);
    EXPECT_TRUE(test::waitForTask(fetchBookingView(backend.baseUrl(), QStringLiteral("dev-booking"))).has_value());
}

// Decoding checks that the fields are there, not that their texts are dates: "s" and "a" pass.
// Starts that are no dates are dealt with later, when slots are grouped. A missing field or a body
// that is not JSON gives no view at all.
TEST(BookingViewDecoding, ViewsThatDoNotDecodeAreNone)
{
    EXPECT_TRUE(decodeBookingView(R"({"event_title":"x","duration_min":30,"time_zone":"UTC","window_start":"a",
                                     "window_end":"b","slots":[{"start":"s","end":"e"}]})")
                    .has_value());
    EXPECT_FALSE(decodeBookingView(R"({"event_title":"x"})").has_value());
    EXPECT_FALSE(decodeBookingView("<html>").has_value());
}

} // namespace
} // namespace quillstead
