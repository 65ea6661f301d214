#include "app/Services/Account/DictationVocabulary.h"

#include <gtest/gtest.h>

using namespace quillstead;

TEST(DictationVocabulary, CleansControlCodesAndTrims)
{
    EXPECT_EQ(DictationVocabulary::normalizeTerm(QStringLiteral("\tAcme\nWidgets ")), QStringLiteral("Acme Widgets"));
    EXPECT_EQ(DictationVocabulary::normalizeTerm(QStringLiteral("a\r\nb")), QStringLiteral("a b"));
    EXPECT_EQ(DictationVocabulary::normalizeTerm(QStringLiteral("a\x7f" "b")), QStringLiteral("a b"));
    EXPECT_EQ(DictationVocabulary::normalizeTerm(QStringLiteral("x  y")), QStringLiteral("x  y"));
    EXPECT_EQ(DictationVocabulary::normalizeTerm(QStringLiteral("   ")), QString());
}

TEST(DictationVocabulary, SkipsEmptyRepeatedAndLongTermsCaseSensitively)
{
    const QString forty(40, QLatin1Char('a'));
    const QString fortyOne(41, QLatin1Char('b'));
    const QStringList out = DictationVocabulary::normalize(
        {QStringLiteral("Acme"), QStringLiteral(" "), QStringLiteral("acme"), QStringLiteral("Acme "), fortyOne, forty});
    EXPECT_EQ(out, (QStringList{QStringLiteral("Acme"), QStringLiteral("acme"), forty}));
}

TEST(DictationVocabulary, CountsGraphemesNotCodeUnits)
{
    // 40 family emoji are 40 characters though far more UTF-16 units.
    const QString family = QString::fromUtf8("\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7");
    EXPECT_EQ(DictationVocabulary::length(family), 1);
    EXPECT_EQ(DictationVocabulary::normalize({family.repeated(40)}).size(), 1);
    EXPECT_TRUE(DictationVocabulary::normalize({family.repeated(41)}).isEmpty());
}

TEST(DictationVocabulary, StopsAtTheCountAndAtTheFirstTermOverTheBudget)
{
    QStringList many;
    for (int i = 0; i < 120; ++i)
        many << QStringLiteral("t%1").arg(i);
    EXPECT_EQ(DictationVocabulary::normalize(many).size(), 100);

    // Terms of 40 characters cost 42 each: 35 use 1470, the 36th would reach 1512 and ends the
    // list, taking the short term after it along.
    QStringList wide;
    for (int i = 0; i < 40; ++i)
        wide << QString(38, QLatin1Char('w')) + QString::number(i).rightJustified(2, QLatin1Char('0'));
    wide << QStringLiteral("short");
    const QStringList out = DictationVocabulary::normalize(wide);
    ASSERT_EQ(out.size(), 35);
    EXPECT_EQ(out.last(), wide.at(34));
}
