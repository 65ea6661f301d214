/*
 * Checks the wording and text rules behind mail cards by calling MailCardRules directly with plain
 * values, so no window or application object is needed. The tests share no state and can run in
 * any order. Where a rule has many cases, a local table holds inputs next to expected results, and
 * the row's name is streamed into the assertion so that a failure tells which row broke. The
 * expected strings are the exact user-visible text, so a change of wording has to be made here as
 * well. The later tests cover HTML stripping, including very large input, and clock times.
 */
#include "core/Chat/Presentation/MailCardRules.h"

#include <gtest/gtest.h>

using namespace quillstead;

// The send and Gmail cards share one set of proposal states but word them differently: applied
// reads "sent" on one and "done" on the other, while failed and rejected read the same on both.
TEST(MailCardRules, StatusWords)
{
    using PS = ProposalStatus;
    struct Row
    {
        // Empty stands for a card without a payload. Its word is the bare "review", shorter than
        // the one for pending, so the two cases must not be merged.
        std::optional<PS> status;
        // Held as UTF-8 bytes and decoded with fromUtf8 in the loop, because the "…" in two of the
        // words is not ASCII.
        const char *send;
        const char *gmail;
    };
    const std::vector<Row> rows{
        {std::nullopt, "review", "review"},       {PS::pending, "review before sending", "review before applying"},
        {PS::executing, "sending…", "applying…"}, {PS::applied, "sent", "done"},
        {PS::failed, "failed", "failed"},         {PS::rejected, "discarded", "discarded"},
    };
    for (const Row &row : rows) {
        const std::string name = row.status ? rawValue(*row.status).toStdString() : "no payload";
        EXPECT_EQ(MailCardRules::sendProposalStatusWord(row.status), QString::fromUtf8(row.send)) << name;
        EXPECT_EQ(MailCardRules::gmailModifyStatusWord(row.status), QString::fromUtf8(row.gmail)) << name;
    }
    // A draft takes its word from the message's delivery status, yet a waiting, sent or failed
    // draft reads the same as a send proposal in the matching state.
    EXPECT_EQ(MailCardRules::draftStatusWord(MessageStatus::pending), QStringLiteral("review before sending"));
    EXPECT_EQ(MailCardRules::draftStatusWord(MessageStatus::sending), QStringLiteral("sending…"));
    EXPECT_EQ(MailCardRules::draftStatusWord(MessageStatus::sent), QStringLiteral("sent"));
    EXPECT_EQ(MailCardRules::draftStatusWord(MessageStatus::failed), QStringLiteral("failed"));
    using Picker = ReplyTargetPickerPayload::PickerStatus;
    // A desktop is clicked, not tapped.
    EXPECT_EQ(MailCardRules::pickerStatusWord(std::nullopt), QStringLiteral("pick one"));
    // For the picker, a missing status and pending give the same word, unlike the proposal cards
    // above.
    EXPECT_EQ(MailCardRules::pickerStatusWord(Picker::pending), QStringLiteral("pick one"));
    EXPECT_EQ(MailCardRules::pickerStatusWord(Picker::picked), QStringLiteral("picked"));
    EXPECT_EQ(MailCardRules::pickerStatusWord(Picker::dismissed), QStringLiteral("dismissed"));
}

TEST(MailCardRules, NamesAndHandles)
{
    // The handle is returned when it adds something to the name. An identical, empty or absent
    // handle gives nullopt; the comparison is case-sensitive, so "mia" still shows beside "Mia".
    EXPECT_EQ(MailCardRules::visibleHandle(QStringLiteral("Mia"), QStringLiteral("U1")), QStringLiteral("U1"));
    EXPECT_EQ(MailCardRules::visibleHandle(QStringLiteral("Mia"), QStringLiteral("Mia")), std::nullopt);
    EXPECT_EQ(MailCardRules::visibleHandle(QStringLiteral("Mia"), QStringLiteral("mia")), QStringLiteral("mia"));
    EXPECT_EQ(MailCardRules::visibleHandle(QStringLiteral("Mia"), QString()), std::nullopt);
    EXPECT_EQ(MailCardRules::visibleHandle(QStringLiteral("Mia"), std::nullopt), std::nullopt);

    // Leading blanks are skipped, and the two functions part on blank text: firstWordOrWhole falls
    // back to the untouched input of three spaces, while firstWord gives nullopt. An empty string
    // has no whole to fall back to, so it is nullopt too.
    EXPECT_EQ(MailCardRules::firstWordOrWhole(QStringLiteral("  Mia  Park")), QStringLiteral("Mia"));
    EXPECT_EQ(MailCardRules::firstWordOrWhole(QStringLiteral("   ")), QStringLiteral("   "));
    EXPECT_EQ(MailCardRules::firstWordOrWhole(QString()), std::nullopt);
    EXPECT_EQ(MailCardRules::firstWord(QStringLiteral("   ")), std::nullopt);

    EXPECT_EQ(MailCardRules::mailRecipientFirstName(QStringLiteral("Ana Lopez"), QStringLiteral("x@y.z")),
              QStringLiteral("Ana"));
    // The address is used when the name is empty, and its part before "@" becomes the first name.
    // "@@" has nothing before the first "@", so no name results.
    EXPECT_EQ(MailCardRules::mailRecipientFirstName(QString(), QStringLiteral("ana@y.z")), QStringLiteral("ana"));
    EXPECT_EQ(MailCardRules::mailRecipientFirstName(QString(), QStringLiteral("@@")), std::nullopt);
    // A name of blanks is not the same as an empty one: it blocks the fallback to the address, and
    // the result is nullopt although "ana" could be read from it.
    EXPECT_EQ(MailCardRules::mailRecipientFirstName(QStringLiteral("  "), QStringLiteral("ana@y.z")), std::nullopt);
}

// An unverified address asks in both of its rows, even with a changed edit open. A placeholder
// asks unless the editor is open and its trimmed text is non-empty and differs from the stored
// body "Hello [link]".
TEST(MailCardRules, TheSendConfirmationRule)
{
    struct Row
    {
        const char *name;
        // Filled by position in the rows below: the first flag is the unverified address, the
        // second the placeholder. Both are bools, so swapping the members would still compile and
        // would mix up the cases.
        MailCardRules::SendFlags flags;
        bool editing;
        // Text in the editor. It counts while editing is true; the last row has changed text with
        // the editor closed and still asks.
        const char *working;
        bool asks;
    };
    // Trimming matters in both directions: "  Hello there " counts as changed and goes out
    // unasked, while " Hello [link] " equals the stored body once trimmed and still asks.
    const std::vector<Row> rows{
        {"no flags", {false, false}, false, "", false},
        {"unverified", {true, false}, false, "", true},
        {"unverified while a changed edit is open", {true, true}, true, "Hello there", true},
        {"placeholder", {false, true}, false, "", true},
        {"placeholder, changed edit open", {false, true}, true, "  Hello there ", false},
        {"placeholder, unchanged edit open", {false, true}, true, " Hello [link] ", true},
        {"placeholder, emptied edit open", {false, true}, true, "  ", true},
        {"placeholder, changed text but the editor closed", {false, true}, false, "Hello there", true},
    };
    for (const Row &row : rows)
        EXPECT_EQ(MailCardRules::needsSendConfirmation(row.flags, row.editing, QString::fromUtf8(row.working),
                                                       QStringLiteral("Hello [link]")),
                  row.asks)
            << row.name;

    // The first argument selects the unverified wording, which opens with the address itself. With
    // false, the address is passed but does not appear in the message.
    const auto unverified = MailCardRules::sendConfirmation(true, QStringLiteral("ana@x.io"));
    EXPECT_EQ(unverified.title, QStringLiteral("Send to an unverified address?"));
    EXPECT_EQ(unverified.message,
              QStringLiteral("ana@x.io isn't in your contacts and didn't appear in this "
                             "conversation. Ondi may have gotten it wrong — double-check it before sending."));
    // Without an address the sentence needs another subject, so it starts with "This address".
    EXPECT_TRUE(
        MailCardRules::sendConfirmation(true, std::nullopt).message.startsWith(QStringLiteral("This address ")));
    const auto placeholder = MailCardRules::sendConfirmation(false, QStringLiteral("ana@x.io"));
    EXPECT_EQ(placeholder.title, QStringLiteral("Send with a placeholder?"));
    EXPECT_EQ(placeholder.message,
              QStringLiteral("This draft still has a placeholder like [link] — edit it before sending."));
}

TEST(MailCardRules, TheCollapsedLengthCountsCharactersNotCodeUnits)
{
    // The limit is inclusive: 240 characters still fit and 241 do not.
    EXPECT_FALSE(MailCardRules::exceedsCollapsedLength(QString(240, QLatin1Char('a'))));
    EXPECT_TRUE(MailCardRules::exceedsCollapsedLength(QString(241, QLatin1Char('a'))));
    // 200 flags: 800 code units, 200 characters.
    QString flags;
    // A flag is two regional indicators of two code units each. Counting code points would give
    // 400 and also exceed 240, so this passes only when whole visible characters are counted.
    for (int i = 0; i < 200; ++i)
        flags += QStringLiteral("\U0001F1EB\U0001F1F7");
    EXPECT_FALSE(MailCardRules::exceedsCollapsedLength(flags));
}

// Closing block tags and breaks turn into newlines, other complete tags vanish, and entities are
// decoded once. Lines are then trimmed and runs of blank lines shrink to one, so "Mia<br><br/><BR
// />Park" keeps two of its three newlines.
TEST(MailCardRules, StripHtmlToPlainText)
{
    struct Row
    {
        const char *name;
        QString html;
        QString plain;
    };
    // A break is "<br", optional whitespace, an optional "/" and ">". "<br/ >" has a blank after
    // the slash, so it is dropped like an ordinary tag and adds no newline, and "<brb" without ">"
    // stays as text.
    const std::vector<Row> rows{
        {"two paragraphs", QStringLiteral("<p>Best,</p><p>Mia</p>"), QStringLiteral("Best,\nMia")},
        {"three breaks leave one blank line", QStringLiteral("Mia<br><br/><BR />Park"), QStringLiteral("Mia\n\nPark")},
        {"upper-case closing tags", QStringLiteral("a</DIV>b</Li>c</TR>d</P>e"), QStringLiteral("a\nb\nc\nd\ne")},
        {"spaces inside a break", QStringLiteral("a<br \t/>b<Br\n>c"), QStringLiteral("a\nb\nc")},
        {"near-breaks are plain tags", QStringLiteral("a<brx>b<br/ >c</p >d<brb"), QStringLiteral("abcd<brb")},
        {"a break inside an open tag", QStringLiteral("a<span <br>b"), QStringLiteral("a<span\nb")},
        {"two nbsp between letters", QStringLiteral("a&nbsp;&nbsp;b"), QStringLiteral("a b")},
        {"bold name", QStringLiteral("<b>Mia</b> Park"), QStringLiteral("Mia Park")},
        {"escaped ampersand", QStringLiteral("Tom &amp; Jerry"), QStringLiteral("Tom & Jerry")},
        {"an escaped entity is decoded once", QStringLiteral("a &amp;lt; b"), QStringLiteral("a &lt; b")},
        {"named entities", QStringLiteral("&lt;&gt;&quot;&#39;&apos;&ndash;&mdash;&hellip;&rarr;&larr;&copy;&reg;"),
         QStringLiteral("<>\"''\u2013\u2014\u2026\u2192\u2190\u00A9\u00AE")},
        {"numbered entities stay", QStringLiteral("&#169; &#x27;"), QStringLiteral("&#169; &#x27;")},
        {"lines trimmed, tabs inside kept", QStringLiteral("  a\tb   c  \n\t d "), QStringLiteral("a\tb c\nd")},
        {"only tags and nbsp", QStringLiteral("<div>&nbsp;</div><br><span></span>"), QString()},
        {"empty angle brackets are no tag", QStringLiteral("a <> b"), QStringLiteral("a <> b")},
        {"unterminated tag stays", QStringLiteral("a <b c"), QStringLiteral("a <b c")},
        {"tag across lines", QStringLiteral("a<span\nclass=x>b"), QStringLiteral("ab")},
        {"surrounding blank lines", QStringLiteral("\n\n<p></p>Mia\n\n\n"), QStringLiteral("Mia")},
    };
    for (const Row &row : rows)
        EXPECT_EQ(MailCardRules::stripHtmlToPlainText(row.html), row.plain) << row.name;
}

TEST(MailCardRules, StripHtmlTakesHostileInput)
{
    struct Row
    {
        const char *name;
        QString html;
    };
    // Counted in UTF-16 code units, 1,048,576 of them, so the strings take about twice that many
    // bytes.
    const qsizetype megabyte = 1 << 20;
    QString tags;
    tags.reserve(megabyte);
    // Each round adds 17 units, so the loop stops after 61,681 rounds at 1,048,577 units, one past
    // the mark.
    while (tags.size() < megabyte)
        tags += QStringLiteral("<b>x</b>&amp;<br>");
    QString loneSurrogates;
    // Even positions hold "<" and odd ones a high surrogate that no low surrogate follows, so the
    // string is not valid UTF-16.
    for (int i = 0; i < megabyte / 2; ++i)
        loneSurrogates += QChar(i % 2 ? 0xD800 : u'<');
    const std::vector<Row> rows{
        {"1 MB of unterminated tags", QString(megabyte, QLatin1Char('<'))},
        {"1 MB of tags", tags},
        {"lone surrogates between brackets", loneSurrogates},
        {"1 MB of one line of spaces", QString(megabyte, QLatin1Char(' ')) + QStringLiteral("x")},
        {"1 MB of blank lines", QString(megabyte, QLatin1Char('\n'))},
    };
    // A scan that retried each "<" to the end would run for minutes on these (the suite's timeout).
    for (const Row &row : rows)
        EXPECT_LE(MailCardRules::stripHtmlToPlainText(row.html).size(), row.html.size()) << row.name;
}

// Berlin is one hour ahead of UTC in January, so 14:07 UTC becomes 15:07 and prints as "3:07 PM".
// The zone is passed in, which keeps the result independent of the machine's own zone.
TEST(MailCardRules, ClockTimeIsTheLocalesTwelveHourClockAtTheZone)
{
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QTimeZone berlin("Europe/Berlin");
    EXPECT_EQ(MailCardRules::clockTime(QDateTime(QDate(2026, 1, 10), QTime(14, 7), Qt::UTC), english, berlin),
              QStringLiteral("3:07 PM"));
    EXPECT_EQ(MailCardRules::clockTime(QDateTime(QDate(2026, 1, 10), QTime(8, 7), Qt::UTC), english, berlin),
              QStringLiteral("9:07 AM"));
}
