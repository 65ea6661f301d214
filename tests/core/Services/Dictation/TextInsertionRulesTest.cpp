/*
 * Checks the text arithmetic around inserting dictated text: cutting it into typing chunks,
 * slicing the context around the caret, finding the last insertion again and converting caret
 * offsets. Lengths and offsets are UTF-16 units, as in QString, so many rows put a surrogate pair
 * or a joined emoji right on a boundary. The last test covers when an earlier insertion may still
 * be revised, with the current time passed in rather than read from a clock.
 */
#include "core/Services/Dictation/DictationRevision.h"
#include "core/Services/Dictation/TextInsertionRules.h"

#include <QTimeZone>
#include <gtest/gtest.h>

using namespace quillstead;
namespace Rules = quillstead::TextInsertionRules;

namespace {

// Reduces chunks to their lengths in UTF-16 units, so a row can state where the cuts fall without
// repeating the text.
QList<qsizetype> sizes(const QStringList &chunks)
{
    QList<qsizetype> out;
    for (const QString &chunk : chunks)
        out.append(chunk.size());
    return out;
}

TEST(TextInsertionRules, TypingChunks)
{
    // One code point outside the basic plane, so it takes two UTF-16 units.
    const QString emoji = QStringLiteral("\U0001F44B");
    const struct
    {
        const char *name;
        QString text;
        // A chunk holds up to 20 units, and a surrogate pair is not split to fill it. With 19
        // letters, an emoji and a "b", the pair would take units 20 and 21, so the first chunk
        // stops at 19 and the second has 2 + 1 = 3. Eleven emoji are 22 units and split as 20 and
        // 2.
        QList<qsizetype> sizes;
    } rows[] = {
        {"45 ASCII units", QString(45, u'a'), {20, 20, 5}},
        {"exactly 20", QString(20, u'a'), {20}},
        {"empty", QString(), {}},
        {"a pair across the 20th unit moves whole to the next chunk", QString(19, u'a') + emoji + QStringLiteral("b"),
         {19, 3}},
        {"a pair ending at the 20th unit stays", QString(18, u'a') + emoji + QStringLiteral("b"), {20, 1}},
        {"only emoji", emoji.repeated(11), {20, 2}},
        {"a lone high surrogate at the cut goes as it is", QString(19, u'a') + QChar(0xD83D) + QStringLiteral("b"),
         {20, 1}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const QStringList chunks = Rules::typingChunks(row.text);
        EXPECT_EQ(sizes(chunks), row.sizes);
        // Joining the chunks must give back the input, so nothing is lost or doubled at a cut,
        // even with a lone surrogate.
        EXPECT_EQ(chunks.join(QString()), row.text);
    }
}

TEST(TextInsertionRules, SurroundingSlices)
{
    const QString family = QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467"); // 8 units, one character
    // The length is 10 + 8 + 295 = 313, so 300 back from the end is offset 13. The emoji covers 10
    // to 18, and the cut moves on to 18, which leaves just the 295 letters.
    const QString longBefore = QString(10, u'a') + family + QString(295, u'x'); // 300 back lands inside the emoji
    const struct
    {
        const char *name;
        QString value;
        qsizetype caret;
        // The selection starts at the caret and runs forward: with caret 2 and length 3 in "hello
        // world", the text before is "he" and the text after starts at offset 5.
        qsizetype selection;
        QString before;
        QString after;
    } rows[] = {
        {"caret at 0, nothing after", QString(), 0, 0, QString(), QString()},
        {"middle", QStringLiteral("hello world"), 5, 0, QStringLiteral("hello"), QStringLiteral(" world")},
        {"selection is in neither", QStringLiteral("hello world"), 2, 3, QStringLiteral("he"), QStringLiteral(" world")},
        {"negative selection counts as none", QStringLiteral("abc"), 1, -4, QStringLiteral("a"), QStringLiteral("bc")},
        {"caret beyond the end is clamped", QStringLiteral("abc"), 99, 0, QStringLiteral("abc"), QString()},
        {"negative caret is clamped", QStringLiteral("abc"), -3, 0, QString(), QStringLiteral("abc")},
        {"cut inside a joined emoji moves forward", longBefore, longBefore.size(), 0, QString(295, u'x'), QString()},
        {"after stops 120 units on", QStringLiteral("a") + QString(200, u'b'), 1, 0, QStringLiteral("a"),
         QString(120, u'b')},
        // The 120-unit end falls inside the family emoji: it moves back before it.
        {"cut inside a joined emoji moves back", QString(117, u'b') + family, 0, 0, QString(), QString(117, u'b')},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const Rules::Slices slices = Rules::surroundingContextSlices(row.value, row.caret, row.selection);
        EXPECT_EQ(slices.before, row.before);
        EXPECT_EQ(slices.after, row.after);
    }
}

TEST(TextInsertionRules, LastInsertionRange)
{
    // The value has 16 units and the previous insertion 12, so with the caret at the end the range
    // starts at 16 - 12 = 4.
    const QString value = QStringLiteral("Hi. see you soon");
    const QString previous = QStringLiteral("see you soon");
    const struct
    {
        const char *name;
        qsizetype caret;
        qsizetype selection;
        QString previous;
        // A range is given only if the previous text ends exactly at the caret with nothing
        // selected. With the caret at 3 the start would be 3 - 12, below zero, so there is no
        // range; an empty previous text gives none either, rather than an empty range.
        std::optional<Rules::Range> range;
    } rows[] = {
        {"ends at the caret", value.size(), 0, previous, Rules::Range{4, previous.size()}},
        {"caret moved", value.size() - 1, 0, previous, std::nullopt},
        {"a selection present", value.size(), 2, previous, std::nullopt},
        {"text changed", value.size(), 0, QStringLiteral("see you later"), std::nullopt},
        {"caret before its length", 3, 0, previous, std::nullopt},
        {"caret beyond the value", value.size() + 1, 0, previous, std::nullopt},
        {"nothing previous", value.size(), 0, QString(), std::nullopt},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Rules::lastInsertionRangeUTF16(value, row.caret, row.selection, row.previous), row.range);
    }
}

TEST(TextInsertionRules, CodePointAndUtf16Offsets)
{
    const QString text = QStringLiteral("Gr\u00FC\u00DFe \U0001F44B done"); // the emoji is 1 point, 2 units
    // Six points come before the emoji, which covers units 6 and 7. From there on the two counts
    // differ by one, which gives 12 points and 13 units at the end. Each row is checked in both
    // directions.
    const struct
    {
        const char *name;
        qsizetype points;
        qsizetype units;
    } rows[] = {
        {"start", 0, 0},
        {"before the emoji", 6, 6},
        {"after the emoji", 7, 8},
        {"end", 12, 13},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Rules::utf16FromCodePoints(text, row.points), row.units);
        EXPECT_EQ(Rules::codePointsFromUtf16(text, row.units), row.points);
    }
    // Offsets outside the text are clamped to its ends instead of being refused.
    EXPECT_EQ(Rules::utf16FromCodePoints(text, 99), text.size());
    EXPECT_EQ(Rules::utf16FromCodePoints(text, -1), 0);
    EXPECT_EQ(Rules::codePointsFromUtf16(text, 99), 12);
    // A unit offset inside the pair counts the whole point: the caret cannot sit between halves.
    EXPECT_EQ(Rules::codePointsFromUtf16(text, 7), 7);
}

TEST(DictationRevision, Eligibility)
{
    // A fixed instant, so the ages in the rows are exact and do not depend on how long the test
    // takes.
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(1800000000000, Qt::UTC);
    // Builds an insertion stamped ageMs before now; a negative age puts the stamp in the future.
    auto insert = [&](qint64 ageMs, std::optional<QString> app) {
        return std::optional<LastStyledInsert>(LastStyledInsert{QStringLiteral("hi"), now.addMSecs(-ageMs), app});
    };
    const std::optional<QString> slack = QStringLiteral("Slack");
    const struct
    {
        const char *name;
        std::optional<LastStyledInsert> last;
        std::optional<QString> front;
        // An age of exactly 60 s is still eligible and 60.5 s is not, and a future stamp is
        // refused although it is not old. Both applications must be known and equal, with case
        // counted.
        bool eligible;
    } rows[] = {
        {"no last insertion", std::nullopt, slack, false},
        {"60 s ago, same application", insert(60'000, slack), slack, true},
        {"60.5 s ago", insert(60'500, slack), slack, false},
        {"stamped in the future", insert(-1'000, slack), slack, false},
        {"another application", insert(1'000, slack), QStringLiteral("Signal"), false},
        {"identity differs only in case", insert(1'000, slack), QStringLiteral("slack"), false},
        {"front unknown", insert(1'000, slack), std::nullopt, false},
        {"last application unknown", insert(1'000, std::nullopt), slack, false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(DictationRevision::eligible(row.last, now, row.front), row.eligible);
    }
}

} // namespace
