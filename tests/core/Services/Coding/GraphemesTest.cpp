/*
 * Counts grapheme clusters with Graphemes and compares each result with a literal number and with
 * a walk by Qt's own QTextBoundaryFinder. The rows mix plain text, line ends and joined sequences.
 */
#include "core/Services/Coding/Graphemes.h"

#include <QTextBoundaryFinder>

#include <gtest/gtest.h>

using namespace quillstead;

namespace {

// The clusters as the boundary finder walks them, which every count must agree with.
qsizetype walked(const QString &text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    // The finder starts at 0, so the first step already lands on the end of the first cluster. It
    // returns -1 when no boundary is left, which also makes an empty text count 0.
    for (qsizetype at = finder.toNextBoundary(); at > 0; at = finder.toNextBoundary())
        ++count;
    return count;
}

TEST(Graphemes, CountsUserPerceivedCharacters)
{
    QString everyCharacterBelowCombiningMarks;
    // LF (0x0A) is appended before CR (0x0D), so no CR LF pair forms and the count is exactly
    // 0x300.
    for (char16_t c = 0; c < 0x300; ++c)
        everyCharacterBelowCombiningMarks += QChar(c);
    struct Row
    {
        const char *name;
        QString text;
        qsizetype count;
    };
    const std::vector<Row> rows{
        {"empty", QString(), 0},
        {"a log line", QStringLiteral("served in 12ms\n"), 15},
        {"CR LF is one", QStringLiteral("a\r\nb\r\n"), 4},
        {"LF CR are two", QStringLiteral("a\n\rb"), 4},
        {"CR CR LF", QStringLiteral("\r\r\n"), 2},
        {"Latin-1 and the copyright sign", QStringLiteral("café ©"), 6},
        {"every character below the combining marks", everyCharacterBelowCombiningMarks, 0x300},
        {"a letter and its combining accent", QStringLiteral("e\u0301"), 1},
        {"a family joined by zero-width joiners", QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467"), 1},
        {"a flag of two regional indicators", QStringLiteral("\U0001F1EB\U0001F1F7 ok"), 4},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Graphemes::count(row.text), row.count);
        EXPECT_EQ(Graphemes::count(row.text), walked(row.text)) << "as the finder walks it";
        // The static function and the object's own count() must agree.
        EXPECT_EQ(Graphemes(row.text).count(), row.count);
    }
}

} // namespace
