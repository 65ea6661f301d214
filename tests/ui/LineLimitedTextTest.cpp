#include "ui/LineLimitedText.h"

#include <QFontMetricsF>

#include <gtest/gtest.h>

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

} // namespace
} // namespace quillstead
