/*
 * Checks how an account is shown, which root page opens, and that two process-wide accessors start
 * out empty. Name and initials both prefer the first name and fall back to the email. The accessor
 * test relies on no earlier test in the process leaving a prompt or a provider behind.
 */
#include "core/Services/Account/AccountDisplay.h"
#include "core/Chat/Transport/ChatSystemPrompts.h"
#include "core/Services/Account/AuthTokenProviding.h"

#include <gtest/gtest.h>

using namespace quillstead;

namespace {

using Text = std::optional<QString>;

TEST(AccountDisplay, Name)
{
    // Both values are trimmed before they are judged, so a first name of blanks falls through to
    // the email.
    EXPECT_EQ(AccountDisplay::name(QStringLiteral("  Ann "), QStringLiteral("a@b.co")), QStringLiteral("Ann"));
    EXPECT_EQ(AccountDisplay::name(QStringLiteral("   "), QStringLiteral(" a@b.co ")), QStringLiteral("a@b.co"));
    EXPECT_EQ(AccountDisplay::name(std::nullopt, std::nullopt), QStringLiteral("You"));
}

TEST(AccountDisplay, Initials)
{
    // Words are split at spaces and the first two count. Characters are what the user sees, so the
    // joined emoji is one, and upper case may be longer than its source, as ß gives SS. An email
    // gives one character, if it starts with a letter or digit.
    const std::vector<std::tuple<const char *, Text, Text, QString>> rows = {
        {"three words", QStringLiteral("ann marie smith"), std::nullopt, QStringLiteral("AM")},
        {"one word", QStringLiteral("ann"), std::nullopt, QStringLiteral("A")},
        {"tab is no separator", QStringLiteral("ann\tmarie"), std::nullopt, QStringLiteral("A")},
        {"full case mapping", QString::fromUtf8("ßtefan"), std::nullopt, QStringLiteral("SS")},
        {"emoji counts once", QString::fromUtf8("👩‍💻 dev"), std::nullopt, QString::fromUtf8("👩‍💻D")},
        {"email digit", QStringLiteral(" "), QStringLiteral("9lives@b.co"), QStringLiteral("9")},
        {"email letter", std::nullopt, QStringLiteral("bob@b.co"), QStringLiteral("B")},
        {"email punctuation", std::nullopt, QStringLiteral("_x@b.co"), QString()},
        {"nothing", std::nullopt, std::nullopt, QString()},
    };
    for (const auto &[name, first, email, expected] : rows)
        EXPECT_EQ(AccountDisplay::initials(first, email), expected) << name;
}

TEST(RootRoute, Resolve)
{
    // The first argument outranks the others, which would give main on their own.
    EXPECT_EQ(RootRouteRules::resolve(true, true, false), RootRoute::launch);
    EXPECT_EQ(RootRouteRules::resolve(false, true, false), RootRoute::main);
    EXPECT_EQ(RootRouteRules::resolve(false, true, true), RootRoute::onboarding);
    EXPECT_EQ(RootRouteRules::resolve(false, false, false), RootRoute::onboarding);
}

TEST(SharedAccessors, StartEmpty)
{
    EXPECT_EQ(ChatSystemPrompts::actionTagPrompt(), QString());
    EXPECT_EQ(AuthTokenProviding::registered(), nullptr);
    ChatSystemPrompts::setActionTagPrompt(QStringLiteral("p"));
    EXPECT_EQ(ChatSystemPrompts::actionTagPrompt(), QStringLiteral("p"));
    // The prompt outlives the test, so it is emptied again for whatever runs next in the process.
    ChatSystemPrompts::setActionTagPrompt(QString());
}

} // namespace
