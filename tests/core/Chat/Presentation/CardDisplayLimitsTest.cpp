/*
 * Checks the limits that keep large texts and long lists from being shown whole on a card. Bodies,
 * titles and messages are each cut by a character limit and a line limit, and the result tells how
 * much was left out. Lists grow page by page, with captions for the remainder. Most expectations
 * are written in terms of the limit constants, so those can be tuned without rewriting the table.
 */
#include "core/Chat/Presentation/CardDisplayLimits.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace quillstead;
namespace Limits = CardDisplayLimits;

namespace {

// The two UTF-16 halves of one character; a cut between them would leave broken text on both
// sides.
const QChar high(char16_t(0xD83D));
const QChar low(char16_t(0xDE00));

// With the default three-letter line, n lines take 4n - 1 characters, as the last has no line
// break. The expected sizes below rely on this.
QString linesOf(qsizetype count, const QString &line = QStringLiteral("row"))
{
    QStringList lines;
    for (qsizetype i = 0; i < count; ++i)
        lines << line;
    return lines.join(u'\n');
}

} // namespace

TEST(CardDisplayLimitsTest, ABodyShowsItsHeadWithinBothLimits)
{
    // Puts the first half of the pair in the last position the limit allows and its partner just
    // past it.
    const QString pairAcrossTheCut = QString(Limits::bodyCharacters - 1, u'a') + high + low + QStringLiteral("tail");
    // The same position, but followed by an ordinary letter. There is no pair to keep together, so
    // the full limit is used.
    const QString loneAtTheCut = QString(Limits::bodyCharacters - 1, u'a') + high + QStringLiteral("bc");
    struct Row
    {
        const char *name;
        QString text;
        qsizetype shown;
        // Rows that name no function are checked against bodyHead.
        Limits::BodyHead (*head)(const QString &) = &Limits::bodyHead;
    };
    // For a text made of line breaks alone the line limit strikes first: bodyLines empty lines
    // have bodyLines - 1 breaks between them, and that is all that is shown.
    const std::vector<Row> rows{
        {"empty", QString(), 0},
        {"a short message", QStringLiteral("See you at five."), 16},
        {"exactly the character limit", QString(Limits::bodyCharacters, u'x'), Limits::bodyCharacters},
        {"one over the character limit", QString(Limits::bodyCharacters + 1, u'x'), Limits::bodyCharacters},
        {"a megabyte on one line", QString(1 << 20, u'x'), Limits::bodyCharacters},
        // The pair would straddle the cut: it goes whole to the part left out.
        {"a surrogate pair at the cut", pairAcrossTheCut, Limits::bodyCharacters - 1},
        {"a lone surrogate at the cut", loneAtTheCut, Limits::bodyCharacters},
        {"exactly the line limit", linesOf(Limits::bodyLines), Limits::bodyLines * 4 - 1},
        // Cut after the last whole line kept, its line break with the rest.
        {"one line over the limit", linesOf(Limits::bodyLines + 1), Limits::bodyLines * 4 - 1},
        {"a megabyte of line breaks", QString(1 << 20, u'\n'), Limits::bodyLines - 1},
        {"a title of a megabyte", QString(1 << 20, u'x'), Limits::titleCharacters, &Limits::titleHead},
        {"a title one line over its limit", linesOf(Limits::titleLines + 1), Limits::titleLines * 4 - 1,
         &Limits::titleHead},
        {"a short title", QStringLiteral("Seats"), 5, &Limits::titleHead},
        {"a message of four megabytes", QString(4 << 20, u'x'), Limits::messageCharacters, &Limits::messageHead},
        {"a message one line over its limit", linesOf(Limits::messageLines + 1), Limits::messageLines * 4 - 1,
         &Limits::messageHead},
        {"a message over a card body's line limit shows whole", linesOf(Limits::bodyLines + 1),
         (Limits::bodyLines + 1) * 4 - 1, &Limits::messageHead},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const Limits::BodyHead head = row.head(row.text);
        EXPECT_EQ(head.shown.size(), row.shown);
        // Joining the head to the rest must give back the original, which rules out trimming or an
        // added ellipsis inside the shown part.
        EXPECT_EQ(head.shown + row.text.mid(head.shown.size()), row.text) << "the head is a prefix";
        EXPECT_EQ(head.omitted, row.text.size() - row.shown);
    }
}

TEST(CardDisplayLimitsTest, RowsGrowByAPageAndCaptionsCountWhatIsLeftOut)
{
    struct Row
    {
        qsizetype total;
        int pagesAdded;
        qsizetype shown;
    };
    // The first page is shown with no pages added, so one added page gives two pages of rows. The
    // total caps the result, and a negative page count is treated like zero.
    const std::vector<Row> rows{
        {0, 0, 0},
        {3, 0, 3},
        {Limits::rowsPerPage, 0, Limits::rowsPerPage},
        {10000, 0, Limits::rowsPerPage},
        {10000, 1, 2 * Limits::rowsPerPage},
        {Limits::rowsPerPage + 7, 5, Limits::rowsPerPage + 7},
        {10, -1, 10},
    };
    for (const Row &row : rows)
        EXPECT_EQ(Limits::shownRows(row.total, row.pagesAdded), row.shown)
            << row.total << " rows, " << row.pagesAdded << " pages added";

    // A fixed locale keeps the digit grouping from depending on the machine's settings.
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    EXPECT_EQ(Limits::omittedCaption(1038576, english), QStringLiteral("… and 1,038,576 more characters"));
    // The label promises the next step, not the whole remainder: 9950 rows left still offer 50,
    // while 7 left offer 7.
    EXPECT_EQ(Limits::moreRowsLabel(9950, english), QStringLiteral("Show 50 more"));
    EXPECT_EQ(Limits::moreRowsLabel(7, english), QStringLiteral("Show 7 more"));
    // A list to look through pages by ten.
    EXPECT_EQ(Limits::shownRows(60, 0, Limits::browseRowsPerPage), 10);
    EXPECT_EQ(Limits::shownRows(60, 1, Limits::browseRowsPerPage), 20);
    EXPECT_EQ(Limits::moreRowsLabel(50, english, Limits::browseRowsPerPage), QStringLiteral("Show 10 more"));
}
