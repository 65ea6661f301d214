#include "core/Services/Contacts/MessageContextClassifier.h"

#include <gtest/gtest.h>

using namespace quillstead;

TEST(MessageContextClassifier, Classifies)
{
    using C = MessageCategory;
    const struct
    {
        const char *name;
        std::optional<QString> text;
        std::optional<MessageCategory> expected;
    } rows[] = {
        {"absent", std::nullopt, std::nullopt},
        {"empty", QString(), std::nullopt},
        {"no word", QStringLiteral("The quick brown fox"), std::nullopt},
        {"two personal beat one family", QStringLiteral("Dinner with Mom tonight"), C::personal},
        {"two work", QStringLiteral("Send the deck to the client"), C::work},
        {"a tie gives nothing", QStringLiteral("meeting with mom"), std::nullopt},
        {"plural form also matches its singular", QStringLiteral("Meetings all day"), C::work},
        {"s after a short word", QStringLiteral("the prs are merged"), C::work},
        {"comma form inside a longer word", QStringLiteral("quick update, thanks"), C::personal},
        {"emoji alone", QString::fromUtf16(u"\U0001F618"), C::personal},
        {"heart with its variation selector", QString::fromUtf16(u"ok \u2764\uFE0F"), C::personal},
        {"phrase with a digit and colon", QStringLiteral("1:1 with my manager"), C::work},
        {"full lower-casing", QStringLiteral("MOM AND DAD"), C::family},
        {"word at the very end", QStringLiteral("call grandma"), C::family},
        {"no blank before a bare word", QStringLiteral("xdinner"), std::nullopt},
        {"repeat counts once", QStringLiteral("mom mom mom dinner tonight"), C::personal},
    };
    for (const auto &row : rows)
        EXPECT_EQ(MessageContextClassifier::classify(row.text), row.expected) << row.name;
}
