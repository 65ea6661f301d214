/*
 * Pins down how dictation terms are cleaned, limited, added and turned into a prompt. Cleaning a
 * single term comes first, and both the list clean-up and the check of a new term build on it.
 * Three limits apply together: 40 characters a term, 100 terms, and an overall budget of 1500 in
 * which each term costs its length plus 2. The prompt has a separate limit, counted in tokens by
 * an encoder the caller passes in.
 */
#include "app/Services/Account/DictationVocabulary.h"

#include <gtest/gtest.h>

using namespace quillstead;

TEST(DictationVocabulary, CleansControlCodesAndTrims)
{
    EXPECT_EQ(DictationVocabulary::normalizeTerm(QStringLiteral("\tAcme\nWidgets ")), QStringLiteral("Acme Widgets"));
    // Two control codes in a row give one space, whereas the two ordinary spaces further down stay
    // two.
    EXPECT_EQ(DictationVocabulary::normalizeTerm(QStringLiteral("a\r\nb")), QStringLiteral("a b"));
    // The literal is split because a hex escape takes in every hex digit that follows: written
    // together, the b would become part of the escape.
    EXPECT_EQ(DictationVocabulary::normalizeTerm(QStringLiteral("a\x7f"
                                                                "b")),
              QStringLiteral("a b"));
    EXPECT_EQ(DictationVocabulary::normalizeTerm(QStringLiteral("x  y")), QStringLiteral("x  y"));
    EXPECT_EQ(DictationVocabulary::normalizeTerm(QStringLiteral("   ")), QString());
}

TEST(DictationVocabulary, SkipsEmptyRepeatedAndLongTermsCaseSensitively)
{
    const QString forty(40, QLatin1Char('a'));
    const QString fortyOne(41, QLatin1Char('b'));
    // Six terms go in and three come out, in their first order. The blank one is empty once
    // cleaned, "Acme " repeats "Acme" once trimmed, and the one of 41 characters is too long.
    const QStringList out
        = DictationVocabulary::normalize({QStringLiteral("Acme"), QStringLiteral(" "), QStringLiteral("acme"),
                                          QStringLiteral("Acme "), fortyOne, forty});
    EXPECT_EQ(out, (QStringList{QStringLiteral("Acme"), QStringLiteral("acme"), forty}));
}

TEST(DictationVocabulary, CountsGraphemesNotCodeUnits)
{
    // 40 family emoji are 40 characters though far more UTF-16 units.
    const QString family
        = QString::fromUtf8("\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7");
    // Three emoji of 2 units each and two joiners make 8 UTF-16 units but one character. Repeated
    // 40 times that is 320 units, which QString::size() would put far over the limit.
    EXPECT_EQ(DictationVocabulary::length(family), 1);
    EXPECT_EQ(DictationVocabulary::normalize({family.repeated(40)}).size(), 1);
    EXPECT_TRUE(DictationVocabulary::normalize({family.repeated(41)}).isEmpty());
}

TEST(DictationVocabulary, StopsAtTheCountAndAtTheFirstTermOverTheBudget)
{
    // The 100 terms kept, t0 to t99, cost 10 × 4 + 90 × 5 = 490, well inside the budget, so it is
    // the count that ends this list.
    QStringList many;
    for (int i = 0; i < 120; ++i)
        many << QStringLiteral("t%1").arg(i);
    EXPECT_EQ(DictationVocabulary::normalize(many).size(), 100);

    // Terms of 40 characters cost 42 each: 35 use 1470, the 36th would reach 1512 and ends the
    // list, taking the short term after it along.
    QStringList wide;
    // 38 letters and a two-digit number make 40 characters. The number keeps the terms distinct,
    // so none is dropped as a repeat.
    for (int i = 0; i < 40; ++i)
        wide << QString(38, QLatin1Char('w')) + QString::number(i).rightJustified(2, QLatin1Char('0'));
    wide << QStringLiteral("short");
    const QStringList out = DictationVocabulary::normalize(wide);
    // Fatal on a mismatch, because last() below must not be called on an empty list.
    ASSERT_EQ(out.size(), 35);
    EXPECT_EQ(out.last(), wide.at(34));
}

namespace {

using DictationVocabulary::AddOutcome;
using DictationVocabulary::AddRejection;

// The two spellings look alike but differ in their code units, so QString's own == calls them
// different.
const QString composedE = QString::fromUtf8("Caf\xC3\xA9");    // é as one scalar
const QString decomposedE = QString::fromUtf8("Cafe\xCC\x81"); // e and a combining acute

// Builds distinct terms of one length by padding the number on the left: termsOf(100, 3) runs from
// "xx0" to "x99". The length must leave room for the digits, since rightJustified does not shorten
// a longer text.
QStringList termsOf(int count, int length)
{
    QStringList terms;
    for (int i = 0; i < count; ++i)
        terms << QString::number(i).rightJustified(length, QLatin1Char('x'));
    return terms;
}

AddOutcome rejected(AddRejection why)
{
    return {std::nullopt, why};
}

AddOutcome accepted(const QString &term)
{
    return {term, std::nullopt};
}

} // namespace

TEST(DictationVocabulary, CanonicallyEquivalentTermsAreOneTerm)
{
    // The spelling seen first is the one kept, and the word without an accent remains a term of
    // its own.
    EXPECT_EQ(DictationVocabulary::normalize({composedE, decomposedE, QStringLiteral("cafe")}),
              (QStringList{composedE, QStringLiteral("cafe")}));
    EXPECT_EQ(DictationVocabulary::validateAdd(decomposedE, {composedE}), rejected(AddRejection::duplicate));
}

// The reason reported is that of the first check to fail, so several rows break two rules at once.
// They show that blank text is reported ahead of a full list, length ahead of a repeat, and a
// repeat ahead of a full list.
TEST(DictationVocabulary, ValidateAddChecksInOrder)
{
    // 100 terms of 3 characters cost 5 each, 500 in all, so a refusal here comes from the count
    // and not from the budget.
    const QStringList full = termsOf(100, 3);
    // This leaves 18: a new term of 16 characters costs 18 and lands exactly on 1500, while one of
    // 17 would reach 1501.
    const QStringList nearBudget = termsOf(39, 36); // 39 × 38 = 1482 of 1500
    const struct
    {
        const char *name;
        QString text;
        QStringList list;
        AddOutcome outcome;
    } rows[] = {
        {"blank against a full list", QStringLiteral(" \t "), full, rejected(AddRejection::empty)},
        {"41 characters", QString(41, QLatin1Char('a')), {}, rejected(AddRejection::tooLong)},
        {"40 characters", QString(40, QLatin1Char('a')), {}, accepted(QString(40, QLatin1Char('a')))},
        {"too long before duplicate",
         QString(41, QLatin1Char('a')),
         {QString(41, QLatin1Char('a'))},
         rejected(AddRejection::tooLong)},
        {"cleaned before comparing",
         QStringLiteral(" Acme\n"),
         {QStringLiteral("Acme")},
         rejected(AddRejection::duplicate)},
        {"another case is another term",
         QStringLiteral("acme"),
         {QStringLiteral("Acme")},
         accepted(QStringLiteral("acme"))},
        {"duplicate before list full", full.first(), full, rejected(AddRejection::duplicate)},
        {"list full", QStringLiteral("new"), full, rejected(AddRejection::listFull)},
        {"exactly at the budget", QString(16, QLatin1Char('n')), nearBudget, accepted(QString(16, QLatin1Char('n')))},
        {"one over the budget", QString(17, QLatin1Char('n')), nearBudget, rejected(AddRejection::overallLimit)},
    };
    for (const auto &row : rows)
        EXPECT_EQ(DictationVocabulary::validateAdd(row.text, row.list), row.outcome) << row.name;
}

TEST(DictationVocabulary, RejectionMessages)
{
    EXPECT_EQ(DictationVocabulary::message(AddRejection::empty), QStringLiteral("Type a term first."));
    EXPECT_EQ(DictationVocabulary::message(AddRejection::tooLong), QStringLiteral("Keep terms under 40 characters."));
    EXPECT_EQ(DictationVocabulary::message(AddRejection::listFull),
              QString::fromUtf8("That's the limit \xE2\x80\x94 100 terms. Remove one to add another."));
}

TEST(DictationVocabulary, TheFittedPromptKeepsTheNewestTermsThatFit)
{
    // One token per word of the prompt, so "Glossary:" and each term cost one token.
    const auto words = [](const QString &text) {
        // Empty pieces are skipped so that extra spaces would not count as tokens.
        const QStringList pieces = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        return std::vector<QString>(pieces.begin(), pieces.end());
    };
    QStringList terms;
    for (int i = 0; i < 10; ++i)
        terms << QStringLiteral("t%1").arg(i);

    // The heading and ten terms need exactly 11 tokens. The result pairs the prompt text with its
    // encoding.
    const auto all = DictationVocabulary::fittedPrompt(terms, 11, words);
    ASSERT_TRUE(all);
    EXPECT_EQ(all->first, QStringLiteral("Glossary: t0, t1, t2, t3, t4, t5, t6, t7, t8, t9."));
    EXPECT_EQ(all->second.size(), 11u);

    // After the heading, 4 of the 5 tokens are left for terms. The newest stand at the end of the
    // list, so t6 to t9 stay, still in list order.
    const auto tail = DictationVocabulary::fittedPrompt(terms, 5, words);
    ASSERT_TRUE(tail);
    EXPECT_EQ(tail->first, QStringLiteral("Glossary: t6, t7, t8, t9."));

    // A budget of 1 pays for the heading alone; a prompt without terms is not returned.
    EXPECT_FALSE(DictationVocabulary::fittedPrompt(terms, 1, words)) << "not even the newest term fits";
    EXPECT_FALSE(DictationVocabulary::fittedPrompt(terms, 0, words));
    EXPECT_FALSE(DictationVocabulary::fittedPrompt({}, 100, words));
    EXPECT_FALSE(DictationVocabulary::fittedPrompt({QStringLiteral("only")}, 1, words));
    // Returns another container with another element type than the encoder above, so fittedPrompt
    // must not be tied to one token type.
    const auto none = [](const QString &) { return QList<int>{}; };
    EXPECT_FALSE(DictationVocabulary::fittedPrompt(terms, 100, none)) << "an empty encoding never fits";
}
