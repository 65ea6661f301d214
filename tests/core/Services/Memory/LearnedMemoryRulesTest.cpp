#include "core/Services/Memory/LearnedMemoryRules.h"
#include "core/Services/Coding/ChatDateCoding.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

namespace quillstead {
namespace {

LearnedFact fact(const QString &id, const QString &cat, const QString &at = {}, bool isNew = false)
{
    LearnedFact f;
    f.id = id;
    f.cat = cat;
    f.at = at;
    f.isNew = isNew;
    return f;
}

QStringList idsOf(const LearnedFactGroup &group)
{
    QStringList ids;
    for (const LearnedFact &f : group.facts)
        ids.append(f.id);
    return ids;
}

QList<FactCategory> categoriesOf(const QList<LearnedFactGroup> &groups)
{
    QList<FactCategory> out;
    for (const LearnedFactGroup &group : groups)
        out.append(group.category);
    return out;
}

TEST(LearnedMemoryValuesTest, FactsAndTermsTakeTheirDefaultsAndListingsFailWhole)
{
    const LearnedFact bare = LearnedFact::fromJson(QJsonObject{{QStringLiteral("id"), QStringLiteral("f")}});
    EXPECT_EQ(bare.cat, QStringLiteral("other"));
    EXPECT_EQ(bare.text, QString());
    EXPECT_EQ(bare.src, std::nullopt);
    EXPECT_EQ(bare.at, QString());
    EXPECT_EQ(bare.upd, std::nullopt);
    EXPECT_FALSE(bare.isNew);

    const LearnedMemoryResponse read = LearnedMemoryResponse::decode(
        R"({"facts":[{"id":"a","cat":null,"is_new":true},{"id":"b","is_new":true}],
            "learned_terms":[{"term":"Ana","kind":"name"},{"term":"K8s"},{"term":"Bo","kind":"Name"}],
            "seen_at":null})");
    EXPECT_EQ(read.learnedTerms[1].kindRaw, QStringLiteral("term"));
    EXPECT_EQ(read.learnedTerms[2].kindLabel(), QStringLiteral("term"));
    EXPECT_EQ(read.seenAt, std::nullopt);
    EXPECT_EQ(read.newCount(), 2);
    EXPECT_EQ(read.namesSpelled(), 1);

    const struct
    {
        const char *name;
        const char *body;
    } bad[] = {
        {"term without its text", R"({"facts":[{"id":"a"}],"learned_terms":[{"kind":"name"}]})"},
        {"category without a title", R"({"categories":[{"cat":"people"}]})"},
        {"category title null", R"({"categories":[{"cat":"people","title":null}]})"},
        {"fact text a number", R"({"facts":[{"id":"a","text":4}]})"},
        {"new flag a string", R"({"facts":[{"id":"a","is_new":"yes"}]})"},
    };
    for (const auto &row : bad)
        EXPECT_THROW(LearnedMemoryResponse::decode(row.body), DecodingError) << row.name;
}

TEST(LearnedMemoryGroupingTest, FixedOrderWithBuiltInTitlesWithoutServerCategories)
{
    const QList<LearnedFactGroup> groups = LearnedMemoryGrouping::groups(
        {fact("o", "other"), fact("r", "routines"), fact("i", "identity"), fact("w", "writing_style")}, {});
    EXPECT_EQ(categoriesOf(groups),
              (QList<FactCategory>{FactCategory::identity, FactCategory::writing_style, FactCategory::routines,
                                   FactCategory::other}));
    EXPECT_EQ(groups[0].title, QStringLiteral("About you"));
    EXPECT_EQ(groups[2].title, QStringLiteral("Routines and standing instructions"));
}

TEST(LearnedMemoryGroupingTest, ServerOrderFirstEntryWinsAndUnknownCategoriesGoToOther)
{
    const QList<MemoryCategoryInfo> categories{
        {QStringLiteral("projects"), QStringLiteral("Work stuff")},
        {QStringLiteral("identity"), QStringLiteral("  ")},
        {QStringLiteral("projects"), QStringLiteral("Later title")},
        {QStringLiteral("hobbies"), QStringLiteral("Hobbies")},
        {QStringLiteral("other"), QStringLiteral("\nMisc ")},
    };
    QList<LearnedFact> facts;
    for (FactCategory category : FactCategories::all())
        facts.append(fact(FactCategories::rawValue(category), FactCategories::rawValue(category)));
    facts.append(fact("capital", "Identity"));
    facts.append(fact("hobby", "hobbies"));

    const QList<LearnedFactGroup> groups = LearnedMemoryGrouping::groups(facts, categories);
    EXPECT_EQ(
        categoriesOf(groups),
        (QList<FactCategory>{FactCategory::projects, FactCategory::identity, FactCategory::other, FactCategory::people,
                             FactCategory::preferences, FactCategory::writing_style, FactCategory::routines}));
    EXPECT_EQ(groups[0].title, QStringLiteral("Work stuff"));
    EXPECT_EQ(groups[1].title, QStringLiteral("About you"));
    EXPECT_EQ(groups[2].title, QStringLiteral("Misc"));
    EXPECT_EQ(idsOf(groups[2]), (QStringList{"other", "capital", "hobby"}));
    EXPECT_TRUE(LearnedMemoryGrouping::groups({}, categories).isEmpty());
}

TEST(LearnedMemoryGroupingTest, NewFirstThenLatestThenInputOrder)
{
    const QList<LearnedFact> facts{
        fact("old", "people", "2025-03-01T09:00:00Z"),
        fact("same-1", "people", "2025-03-02T09:00:00Z"),
        fact("new-old", "people", "2020-01-01T00:00:00Z", true),
        fact("same-2", "people", "2025-03-02T09:00:00Z"),
        fact("empty-at", "people"),
        // U+FF5E sorts before U+1F600 by code point, though not by UTF-16 unit.
        fact("astral", "people", QStringLiteral("2025-03-03 \U0001F600")),
        fact("bmp", "people", QStringLiteral("2025-03-03 \uFF5E")),
    };
    const QList<LearnedFactGroup> groups = LearnedMemoryGrouping::groups(facts, {});
    ASSERT_EQ(groups.size(), 1);
    EXPECT_EQ(idsOf(groups[0]), (QStringList{"new-old", "astral", "bmp", "same-1", "same-2", "old", "empty-at"}));
}

TEST(LearnedFactEditValidationTest, TrimsAndCountsUnicodeScalars)
{
    using V = LearnedFactEditValidation;
    const QString emoji = QStringLiteral("\U0001F600");
    const struct
    {
        const char *name;
        QString text;
        V expected;
    } rows[] = {
        {"spaces only", QStringLiteral("   "), V{V::Empty{}}},
        {"line breaks only", QStringLiteral("\n \t\r\n"), V{V::Empty{}}},
        {"trimmed", QStringLiteral("  Likes tea \n"), V{V::Ok{QStringLiteral("Likes tea")}}},
        {"280 emoji", emoji.repeated(280), V{V::Ok{emoji.repeated(280)}}},
        {"280 letters padded", QStringLiteral("  ") + QString(280, u'a') + QStringLiteral(" "),
         V{V::Ok{QString(280, u'a')}}},
        {"281 letters", QString(281, u'a'), V{V::TooLong{281}}},
        {"281 emoji", emoji.repeated(281), V{V::TooLong{281}}},
    };
    for (const auto &row : rows)
        EXPECT_EQ(V::validate(row.text), row.expected) << row.name;
    EXPECT_EQ(V::validate(QString(281, u'a')).message(), QStringLiteral("Keep it under 280 characters."));
    EXPECT_EQ(V::validate(QStringLiteral(" ")).message(), QStringLiteral("Can't be empty."));
    EXPECT_EQ(V::validate(QStringLiteral("x")).message(), std::nullopt);
}

TEST(LearnedMemoryCopyTest, CountsAndPlurals)
{
    const struct
    {
        const char *name;
        std::optional<QString> text;
        std::optional<QString> expected;
    } rows[] = {
        {"digest singular, no names", LearnedMemoryCopy::digest(1, 0),
         QStringLiteral("Ondi learned 1 new thing about how you work this week")},
        {"digest zero", LearnedMemoryCopy::digest(0, 0),
         QStringLiteral("Ondi learned 0 new things about how you work this week")},
        {"digest with names", LearnedMemoryCopy::digest(3, 1),
         QStringLiteral("Ondi learned 3 new things about how you work this week · knows how to spell 1 name")},
        {"new this week 0", LearnedMemoryCopy::newThisWeek(0), std::nullopt},
        {"new this week 12", LearnedMemoryCopy::newThisWeek(12), QStringLiteral("12 new this week")},
        {"names 0", LearnedMemoryCopy::namesSpelled(0), std::nullopt},
        {"names 1", LearnedMemoryCopy::namesSpelled(1), QStringLiteral("Ondi knows how to spell 1 name")},
        {"names 2", LearnedMemoryCopy::namesSpelled(2), QStringLiteral("Ondi knows how to spell 2 names")},
    };
    for (const auto &row : rows)
        EXPECT_EQ(row.text, row.expected) << row.name;
}

TEST(FactCategoryTest, RawValuesAreExact)
{
    for (FactCategory category : FactCategories::all())
        EXPECT_EQ(FactCategories::fromRawValue(FactCategories::rawValue(category)), category);
    EXPECT_EQ(FactCategories::fromRawValue(QStringLiteral("Identity")), std::nullopt);
    EXPECT_EQ(FactCategories::fromRawValue(QString()), std::nullopt);
    EXPECT_EQ(FactCategories::of(fact("x", "writing style")), FactCategory::other);
}

} // namespace
} // namespace quillstead
