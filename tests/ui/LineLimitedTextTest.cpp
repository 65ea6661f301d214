#include "ui/LineLimitedText.h"

#include "ui/DesignTokens.h"

#include <QFontMetricsF>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace quillstead {
namespace {

TEST(LineLimitedTextTest, LinesFollowTheTextAndTheFontAtTheSameWidth)
{
    LineLimitedText text;
    QFont small = text.font();
    small.setPixelSize(10);
    text.setTextFont(small);
    text.setText(QStringLiteral("one"));
    EXPECT_EQ(text.lineCount(200), 1);

    const QString words = QStringLiteral("a few words that wrap ").repeated(8);
    text.setText(words);
    const int wrapped = text.lineCount(200);
    EXPECT_GT(wrapped, 1);

    QFont large = small;
    large.setPixelSize(30);
    text.setTextFont(large);
    EXPECT_GT(text.lineCount(200), wrapped);

    text.setMaximumLines(2);
    EXPECT_EQ(text.shownLineCount(200), 2);
    EXPECT_EQ(text.heightForWidth(200), int(std::ceil(2 * QFontMetricsF(large).lineSpacing())));
}

// A word wider than the line (an address, a path) breaks after one of its own separators where the
// line holds one, and where the line is full where it holds none.
TEST(LineLimitedTextTest, AWordWiderThanTheLineBreaksAfterItsOwnSeparators)
{
    const QString separators = QStringLiteral("./@-_");
    for (const QString &word :
         {QStringLiteral("alexandra.konstantinopoulou@engineering.globalcorporation.com"),
          QStringLiteral("/home/dana/.local/share/Quillstead/Notifications/schedule.json"), QString(200, u'w')}) {
        SCOPED_TRACE(word.toStdString());
        LineLimitedText text;
        text.setText(word);
        const int width = 120;
        const int lines = text.lineCount(width);
        ASSERT_GT(lines, 1);
        QString joined;
        for (int i = 0; i < lines; ++i) {
            const QString line = text.shownLine(i, width);
            const bool holdsOne
                = std::any_of(line.begin(), line.end(), [&](QChar c) { return separators.contains(c); });
            if (i + 1 < lines && holdsOne) {
                EXPECT_TRUE(separators.contains(line.back())) << line.toStdString();
            }
            joined += line;
        }
        EXPECT_EQ(joined, word) << "nothing lost or repeated";
    }
}

// An address is broken after its "@" when the line holds it, never after a dot of its domain, which
// would read as two addresses.
TEST(LineLimitedTextTest, AnAddressBreaksAfterItsAtSign)
{
    const QString address = QStringLiteral("alexandra.konstantinopoulou@engineering.globalcorporation.com");
    LineLimitedText text;
    const QFont font = AppFont::geist(12);
    text.setTextFont(font);
    text.setText(address);
    const int width = int(std::ceil(QFontMetricsF(font).horizontalAdvance(address.left(48))));
    ASSERT_EQ(text.lineCount(width), 2);
    EXPECT_EQ(text.shownLine(0, width), QStringLiteral("alexandra.konstantinopoulou@"));
    EXPECT_EQ(text.shownLine(1, width), QStringLiteral("engineering.globalcorporation.com"));
}

// A limit stops the breaking early, and a long paragraph is laid out in part: what is counted and
// shown must match the whole text broken without a limit.
// Laid out at the width it asks for, a text keeps to one line: a short name is never broken mid-word.
TEST(LineLimitedTextTest, AtItsOwnWidthATextTakesOneLine)
{
    LineLimitedText text;
    for (const QFont &font : {AppFont::geist(12, QFont::Medium), AppFont::geist(11), AppFont::geistMono(10)}) {
        text.setTextFont(font);
        for (const QString &name : {QStringLiteral("Sales"), QStringLiteral("Partnerships"), QStringLiteral("Dev Team"),
                                    QStringLiteral("ana.lopez@example.com")}) {
            text.setText(name);
            EXPECT_EQ(text.lineCount(text.sizeHint().width()), 1)
                << name.toStdString() << " in " << font.family().toStdString();
        }
    }
}

TEST(LineLimitedTextTest, ALimitedTextCountsAndShowsAsTheWholeTextWould)
{
    const QString words = QStringLiteral("a few words that wrap ");
    const QString lone = QStringLiteral("late ") + QChar(char16_t(0xD800)) + QStringLiteral(" x ")
        + QChar(char16_t(0xDC00)) + QStringLiteral(" ");
    struct Row
    {
        const char *name;
        QString text;
    };
    const std::vector<Row> rows{
        {"many words in one paragraph", words.repeated(1000)},
        {"one unbroken run", QString(20000, u'w')},
        {"zero-width spaces before the words", QString(3000, QChar(0x200B)) + words.repeated(100)},
        {"lone surrogates", lone.repeated(2000)},
        {"short paragraphs", (words + u'\n').repeated(400)},
        {"a short text", QStringLiteral("one")},
    };
    for (const Row &row : rows) {
        LineLimitedText whole;
        QFont small = whole.font();
        small.setPixelSize(10);
        whole.setTextFont(small);
        whole.setText(row.text);
        const int all = whole.lineCount(200);
        for (const int most : {1, 3}) {
            SCOPED_TRACE(std::string(row.name) + ", " + std::to_string(most) + " lines");
            LineLimitedText limited;
            limited.setTextFont(small);
            limited.setMaximumLines(most);
            limited.setText(row.text);
            EXPECT_EQ(limited.lineCount(200), std::min(all, most + 1));
            EXPECT_EQ(limited.shownLineCount(200), std::min(all, most));
            whole.setMaximumLines(most);
            EXPECT_EQ(limited.heightForWidth(200), whole.heightForWidth(200));
            whole.setMaximumLines(0);
        }
    }
}

// Lines are kept per width: asking about many widths in turn, and again after the text or the font
// changed, gives what a fresh widget gives at each width.
TEST(LineLimitedTextTest, LinesAtManyWidthsInTurnMatchAFreshWidgetsAndFollowChanges)
{
    const QString words = QStringLiteral("several short words that wrap at narrow widths ").repeated(3);
    QFont small = LineLimitedText().font();
    small.setPixelSize(10);
    QFont large = small;
    large.setPixelSize(24);
    const auto fresh = [](const QString &text, const QFont &font, int width) {
        LineLimitedText one;
        one.setTextFont(font);
        one.setText(text);
        return std::pair(one.lineCount(width), one.sizeHint());
    };

    LineLimitedText text;
    text.setTextFont(small);
    text.setText(words);
    QList<int> widths;
    for (int width = 40; width <= 640; width += 15)
        widths.append(width);
    const struct
    {
        const char *name;
        QString text;
        QFont font;
    } rows[] = {
        {"first text", words, small},
        {"text changed", QStringLiteral("one line"), small},
        {"font changed", QStringLiteral("one line"), large},
        {"both changed back", words, small},
    };
    for (const auto &row : rows) {
        text.setTextFont(row.font);
        text.setText(row.text);
        // Forwards and back: the second pass asks about widths seen long before.
        for (int pass = 0; pass < 2; ++pass) {
            for (qsizetype i = 0; i < widths.size(); ++i) {
                const int width = pass == 0 ? widths[i] : widths[widths.size() - 1 - i];
                const auto [lines, hint] = fresh(row.text, row.font, width);
                EXPECT_EQ(text.lineCount(width), lines) << row.name << " at " << width;
                EXPECT_EQ(text.sizeHint(), hint) << row.name;
            }
        }
    }
}

// Items without blanks break where the joined text would: after a separator, and inside an item too
// wide for any line, whose last part goes on with the next items.
TEST(LineLimitedTextTest, ItemsWrapBetweenThemselvesAsTheJoinedTextWould)
{
    QFont font = LineLimitedText().font();
    font.setPixelSize(12);
    QStringList items;
    for (int i = 0; i < 60; ++i)
        items.append(QStringLiteral("guest%1@example.com").arg(i * 37));
    items.append(QStringLiteral("averyveryverylongaddresswithoutanyplacetobreak@example.com"));
    items.append(QStringLiteral("last@example.com"));
    const QString separator = QStringLiteral(", ");

    LineLimitedText listed;
    listed.setTextFont(font);
    listed.setItems(items, separator);
    EXPECT_EQ(listed.text(), items.join(separator));
    LineLimitedText joined;
    joined.setTextFont(font);
    joined.setText(items.join(separator));
    for (const int width : {233, 300, 400, 1000}) {
        EXPECT_EQ(listed.lineCount(width), joined.lineCount(width)) << width;
        EXPECT_EQ(listed.heightForWidth(width), joined.heightForWidth(width)) << width;
    }
    // A limit counts one line past it, as for any text.
    listed.setMaximumLines(2);
    EXPECT_EQ(listed.lineCount(233), 3);
    EXPECT_TRUE(listed.text().endsWith(QStringLiteral("last@example.com")));

    // A line break inside an item makes it plain text; new text forgets the items.
    listed.setMaximumLines(0);
    listed.setItems({QStringLiteral("a\nb"), QStringLiteral("c")}, separator);
    EXPECT_EQ(listed.lineCount(1000), 2);
    listed.setText(QStringLiteral("one"));
    EXPECT_EQ(listed.lineCount(1000), 1);
}

// The last shown line of a cut text: the paragraph it belongs to, never the next ones run into it,
// and an ellipsis however it was cut; one line reads the text as one run.
TEST(LineLimitedTextTest, TheLastShownLineEndsInAnEllipsisWithoutRunningParagraphsTogether)
{
    const QString ellipsis(u'\u2026');
    const struct
    {
        const char *name;
        QString text;
        int most;
        QString last;
    } rows[] = {
        {"lines", QStringLiteral("One\nTwo\nThree\nFour\nFive\nSix lines, each short."), 4,
         QStringLiteral("Four") + ellipsis},
        {"paragraphs", QStringLiteral("Could we go on Friday?\n\nBest,\nMia"), 1,
         QStringLiteral("Could we go on Friday? Best, Mia")},
        {"blank line", QStringLiteral("Could we go on Friday?\n\nBest,\nMia"), 2, QStringLiteral("Best,") + ellipsis},
        {"whole", QStringLiteral("One\nTwo"), 2, QStringLiteral("Two")},
    };
    for (const auto &row : rows) {
        LineLimitedText text;
        text.setTextFont(AppFont::geist(13));
        text.setText(row.text);
        text.setMaximumLines(row.most);
        const int shown = text.shownLineCount(400);
        EXPECT_EQ(text.shownLine(shown - 1, 400), row.last) << row.name;
        if (shown > 1) {
            EXPECT_EQ(text.shownLine(0, 400), row.text.section(u'\n', 0, 0)) << row.name;
        }
    }
    // A wrapped paragraph cut mid-way is elided within the width.
    LineLimitedText wrapped;
    wrapped.setTextFont(AppFont::geist(13));
    wrapped.setText(QStringLiteral("a few words that wrap ").repeated(20) + QStringLiteral("\nNext"));
    wrapped.setMaximumLines(2);
    const QString last = wrapped.shownLine(1, 300);
    EXPECT_TRUE(last.endsWith(ellipsis)) << last.toStdString();
    EXPECT_FALSE(last.contains(QStringLiteral("Next")));
    EXPECT_LE(QFontMetricsF(AppFont::geist(13)).horizontalAdvance(last), 300);
}

} // namespace
} // namespace quillstead
