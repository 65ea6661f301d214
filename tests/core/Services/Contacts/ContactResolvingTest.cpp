/*
 * Checks how message categories are read from text, how resolved contacts compare, and how the
 * registry passes lookups to an installed resolver. The registry is tried with nothing installed,
 * with one scripted resolver and after a second replaces it; waitForTask runs its coroutine
 * answers to their end. The scripted resolver holds the answers to give and records the calls it
 * gets, so a test sees both what came back and what was forwarded. The last test covers the
 * resolution value itself, whose kind decides whether a contact or a list of candidates can be
 * read from it.
 */
#include "core/Services/Contacts/ContactResolving.h"
#include "tests/support/ScriptedContactResolver.h"
#include "tests/support/WaitForTask.h"

#include <gtest/gtest.h>

using namespace quillstead;
using test::ScriptedContactResolver;
using test::waitForTask;

namespace {

// One text read in two ways: lenient is what fromRawIfKnown must give, exact what fromRawValue
// must give. No value means that the text names no category.
struct CategoryCase
{
    const char *name;
    std::optional<QString> text;
    std::optional<MessageCategory> lenient;
    std::optional<MessageCategory> exact;
};

TEST(MessageCategory, LenientReadingLowerCasesButDoesNotTrim)
{
    // "Work" is lower-cased to "work" by the lenient reading and refused by the exact one, while "
    // work" fails both because the space stays. The word "unknown" is a category of its own, so it
    // differs from text that matches nothing.
    const QList<CategoryCase> rows = {
        {"capitalised", QStringLiteral("Work"), MessageCategory::work, std::nullopt},
        {"upperCase", QStringLiteral("FAMILY"), MessageCategory::family, std::nullopt},
        {"exact", QStringLiteral("personal"), MessageCategory::personal, MessageCategory::personal},
        {"unknownIsACase", QStringLiteral("unknown"), MessageCategory::unknown, MessageCategory::unknown},
        {"leadingSpace", QStringLiteral(" work"), std::nullopt, std::nullopt},
        {"otherWord", QStringLiteral("friends"), std::nullopt, std::nullopt},
        {"empty", QString(), std::nullopt, std::nullopt},
        {"absent", std::nullopt, std::nullopt, std::nullopt},
    };
    for (const CategoryCase &row : rows) {
        EXPECT_EQ(MessageCategories::fromRawIfKnown(row.text), row.lenient) << row.name;
        // This reader takes a view and not an optional, so an absent text goes in as an empty
        // string. The temporary string lives until the whole expression ends, which keeps the view
        // valid during the call.
        EXPECT_EQ(fromRawValue<MessageCategory>(QStringView(row.text.value_or(QString()))), row.exact) << row.name;
    }
}

TEST(ResolvedContact, ConfidenceAndHintTakePartInEquality)
{
    const ResolvedContact a = ScriptedContactResolver::contact(QStringLiteral("c1"), QStringLiteral("Marlo"));
    ResolvedContact b = a;
    EXPECT_EQ(a, b);
    b.confidence = 0.1;
    EXPECT_NE(a, b);
    // Going back to a leaves the hint as the single difference, so the changed confidence cannot
    // explain the second inequality.
    b = a;
    b.hint = QStringLiteral("Texted recently");
    EXPECT_NE(a, b);
}

TEST(ContactResolverRegistry, FindsNobodyUntilAResolverIsInstalled)
{
    ContactResolverRegistry registry;
    EXPECT_EQ(
        waitForTask(registry.resolve(QStringLiteral("Marlo"), QStringLiteral("gmail"), std::nullopt, std::nullopt))
            .kind(),
        ContactResolution::Kind::notFound);
    EXPECT_EQ(registry.displayName(QStringLiteral("U123"), QStringLiteral("slack")), std::nullopt);
    EXPECT_EQ(registry.preference(QStringLiteral("c1"), QStringLiteral("preferred_channel")), std::nullopt);
    // These calls give nothing back to check; what matters is that they return normally with no
    // resolver behind them.
    registry.recordConfirmation(QStringLiteral("Marlo"), QStringLiteral("gmail"), QStringLiteral("c1"));
    registry.setPreference(QStringLiteral("c1"), QStringLiteral("nickname"), QStringLiteral("M"));
}

TEST(ContactResolverRegistry, ForwardsToTheNewestInstallationAndReleasesTheOld)
{
    ContactResolverRegistry registry;
    auto first = std::make_shared<ScriptedContactResolver>();
    first->answers.insert(QStringLiteral("Marlo"),
                          ContactResolution::resolved(ScriptedContactResolver::contact(
                              QStringLiteral("c1"), QStringLiteral("Marlo Vance"), QStringLiteral("marlo@x.test"))));
    registry.install(first);
    // Once the test resets its own pointer, the registry's share is what keeps the resolver alive.
    // The lock() further down relies on that.
    const std::weak_ptr<ScriptedContactResolver> firstWeak = first;
    first.reset();

    const ContactResolution found = waitForTask(registry.resolve(QStringLiteral("Marlo"), QStringLiteral("gmail"),
                                                                 QStringLiteral("Re: deck"), MessageCategory::work));
    ASSERT_NE(found.contact(), nullptr);
    EXPECT_EQ(found.contact()->gmailAddress, QStringLiteral("marlo@x.test"));
    EXPECT_EQ(firstWeak.lock()->resolveCalls.first().contextHint, QStringLiteral("Re: deck"));

    auto second = std::make_shared<ScriptedContactResolver>();
    registry.install(second);
    // The registry held the last share of the first resolver, so replacing it destroys the old one
    // at once.
    EXPECT_TRUE(firstWeak.expired());
    registry.recordConfirmation(QStringLiteral("Marlo"), QStringLiteral("gmail"), QStringLiteral("marlo@x.test"));
    registry.setPreference(QStringLiteral("c1"), QStringLiteral("preferred_channel"), QStringLiteral("gmail"));
    EXPECT_EQ(second->confirmations.size(), 1);
    EXPECT_EQ(registry.preference(QStringLiteral("c1"), QStringLiteral("preferred_channel")), QStringLiteral("gmail"));
    // The second resolver was given no answer for "Marlo", so notFound shows that the first one's
    // answers went with it.
    EXPECT_EQ(
        waitForTask(registry.resolve(QStringLiteral("Marlo"), QStringLiteral("gmail"), std::nullopt, std::nullopt))
            .kind(),
        ContactResolution::Kind::notFound);
}

TEST(ContactResolution, OnlyItsOwnKindAnswers)
{
    const auto a = ScriptedContactResolver::contact(QStringLiteral("a"), QStringLiteral("Ann"));
    const auto b = ScriptedContactResolver::contact(QStringLiteral("b"), QStringLiteral("Anna"));
    const ContactResolution many = ContactResolution::needsDisambiguation({a, b});
    // With several candidates there is no single contact to point to, so callers must expect null
    // here before they dereference.
    EXPECT_EQ(many.contact(), nullptr);
    EXPECT_EQ(many.candidates(), (QList<ResolvedContact>{a, b}));
    const ContactResolution one = ContactResolution::resolved(a);
    EXPECT_TRUE(one.candidates().isEmpty());
    EXPECT_EQ(*one.contact(), a);
}

} // namespace
