/*
 * Covers two settings that shape outgoing mail: the footer line added below a plain-text body, and
 * the inline style composed from font family, size and colour. The tests call the policies
 * directly and, where a setting is involved, write it to temporary defaults first. Absent settings
 * matter in both: an unwritten footer switch counts as on, and an unwritten style gives an empty
 * string.
 */
#include "app/Services/Account/EmailFooterPolicy.h"
#include "app/Services/Account/EmailFormattingPolicy.h"
#include "app/Services/Account/UserSettingsStore.h"
#include "core/Services/Config/PublicWebAddress.h"
#include "tests/support/TempFixtures.h"

#include <gtest/gtest.h>

using namespace quillstead;
using test::ScopedTempDefaults;

namespace {

// The line with the address this build names, or without one when it names none.
const QString footer = PublicWebAddress::builtIn()
    ? QStringLiteral("Sent by Ondi (") + *PublicWebAddress::builtIn() + QLatin1Char(')')
    : QStringLiteral("Sent by Ondi");

TEST(EmailFooterPolicy, FooterLineNamesThePublicAddress)
{
    EXPECT_EQ(EmailFooterPolicy::footerLine(), footer);
    EXPECT_FALSE(footer.contains(QStringLiteral("quillstead.invalid")));
    // A build that names no address is allowed and skips these checks. With one, a trailing slash
    // would show up just before the closing bracket of the footer.
    if (const std::optional<QString> web = PublicWebAddress::builtIn()) {
        EXPECT_FALSE(web->isEmpty());
        EXPECT_FALSE(web->endsWith(u'/'));
    }
}

TEST(EmailFooterPolicy, SwitchNeverWrittenIsOnAndTheUsersChoiceWins)
{
    // The temporary store starts without the key, so the first check sees a missing value. The
    // policy has to tell missing, which means on, from a stored false.
    ScopedTempDefaults defaults;
    EXPECT_TRUE(EmailFooterPolicy::isActive());
    defaults.store().set(UserSettingsKeys::emailFooterEnabled, false);
    EXPECT_FALSE(EmailFooterPolicy::isActive());
    defaults.store().set(UserSettingsKeys::emailFooterEnabled, true);
    EXPECT_TRUE(EmailFooterPolicy::isActive());
}

struct AppendCase
{
    const char *name;
    QString body;
    QString expected;
};

TEST(EmailFooterPolicy, AppendsAfterOneEmptyLine)
{
    // White space at the end is removed first, line breaks of either kind included, and then one
    // empty line and the footer follow: "Hi\r\n\r\n" becomes "Hi", then "Hi\n\n" plus the footer.
    // Leading spaces stay. If nothing is left of the body, the footer stands alone with no empty
    // line above it.
    const QList<AppendCase> rows = {
        {"plain", QStringLiteral("Hi"), QStringLiteral("Hi\n\n") + footer},
        {"trailingBlankLinesAndSpaces", QStringLiteral("Hi there\n\n  \n \t"), QStringLiteral("Hi there\n\n") + footer},
        {"trailingCrLf", QStringLiteral("Hi\r\n\r\n"), QStringLiteral("Hi\n\n") + footer},
        {"leadingWhiteSpaceKept", QStringLiteral("  Hi"), QStringLiteral("  Hi\n\n") + footer},
        {"onlyWhiteSpace", QStringLiteral(" \n\t\n"), footer},
        {"empty", QString(), footer},
    };
    for (const AppendCase &row : rows)
        EXPECT_EQ(EmailFooterPolicy::appendPlain(row.body), row.expected) << row.name;
}

struct StyleCase
{
    const char *name;
    // An empty optional means the value was not given. A value that is given but refused has the
    // same effect: its declaration is left out.
    std::optional<QString> family;
    std::optional<QString> size;
    std::optional<QString> color;
    QString expected;
};

TEST(EmailFormattingPolicy, ComposesTheDeclarationsThatPass)
{
    // Declarations come in the fixed order family, size, colour, with semicolons only between
    // them. A refused value takes out just its own declaration, so "100px" still leaves the family
    // and the colour. The last row fails on all three: one letter, a size without a unit, and a
    // colour name of 21 letters.
    const QList<StyleCase> rows = {
        {"allThreeCaseRules", QStringLiteral("Georgia"), QStringLiteral("14PX"), QStringLiteral("#1A2B3C"),
         QStringLiteral("font-family:Georgia;font-size:14px;color:#1a2b3c")},
        {"quotedFamilyGetsApostrophes", QStringLiteral("\"Times New Roman\", serif"), std::nullopt, std::nullopt,
         QStringLiteral("font-family:'Times New Roman', serif")},
        {"sizeAloneNoSemicolon", std::nullopt, QStringLiteral("12pt"), std::nullopt, QStringLiteral("font-size:12pt")},
        {"badFamilyDroppedOthersStay", QStringLiteral("Arial;}body{x"), QStringLiteral("1em"), QStringLiteral("red"),
         QStringLiteral("font-size:1em;color:red")},
        {"badSizeDropped", QStringLiteral("Arial"), QStringLiteral("100px"), QStringLiteral("rgb(1,2,3)"),
         QStringLiteral("font-family:Arial;color:rgb(1,2,3)")},
        {"fiveHexDigitsPass", std::nullopt, std::nullopt, QStringLiteral("#12345"), QStringLiteral("color:#12345")},
        {"rgbFourNumbersDropped", std::nullopt, QStringLiteral("medium"), QStringLiteral("rgb(1,2,3,4)"),
         QStringLiteral("font-size:medium")},
        {"nothingGiven", std::nullopt, std::nullopt, std::nullopt, QString()},
        {"nothingPasses", QStringLiteral("A"), QStringLiteral("14"), QString(21, QLatin1Char('r')), QString()},
    };
    for (const StyleCase &row : rows)
        EXPECT_EQ(EmailFormattingPolicy::composeStyleCss(row.family, row.size, row.color), row.expected) << row.name;
}

TEST(EmailFormattingPolicy, CurrentStyleReadsTheStoredDictionary)
{
    ScopedTempDefaults defaults;
    // Nothing is stored yet, which must read as no style.
    EXPECT_EQ(EmailFormattingPolicy::currentStyleCss(), QString());

    defaults.store().set(UserSettingsKeys::emailFormatting,
                         QVariantMap{{QStringLiteral("font_family"), QStringLiteral("Georgia")},
                                     {QStringLiteral("color"), QStringLiteral("#FFF")}});
    // The missing size is skipped, and the stored colour is put in lower case on reading.
    EXPECT_EQ(EmailFormattingPolicy::currentStyleCss(), QStringLiteral("font-family:Georgia;color:#fff"));

    // Read back from the file, as the next run reads it.
    defaults.store().sync();
    EXPECT_EQ(EmailFormattingPolicy::currentStyleCss(Defaults(defaults.iniPath())),
              QStringLiteral("font-family:Georgia;color:#fff"));

    // One value that is not text spoils the whole style.
    defaults.store().set(
        UserSettingsKeys::emailFormatting,
        QVariantMap{{QStringLiteral("font_family"), QStringLiteral("Georgia")}, {QStringLiteral("font_size"), 14}});
    // This is stricter than a refused text value: the number 14 drops the valid family too.
    EXPECT_EQ(EmailFormattingPolicy::currentStyleCss(), QString());

    // A text stored where a dictionary belongs is ignored, even though it is itself a valid
    // declaration.
    defaults.store().set(UserSettingsKeys::emailFormatting, QStringLiteral("font-family:Georgia"));
    EXPECT_EQ(EmailFormattingPolicy::currentStyleCss(), QString());
}

} // namespace
