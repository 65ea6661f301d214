#include "core/Services/Dictation/DictationScreenContext.h"
#include "core/Services/Dictation/DictationAppTables.h"

#include <gtest/gtest.h>

using namespace quillstead;
namespace Rules = quillstead::DictationScreenContext;

namespace {

std::optional<QString> opt(const char *text)
{
    return text ? std::optional<QString>(QString::fromUtf8(text)) : std::nullopt;
}

TEST(DictationScreenContext, DenyRule)
{
    const struct
    {
        const char *name;
        const char *app;
        const char *own;
        bool denied;
    } rows[] = {
        {"no identity", nullptr, "quillstead", true},
        {"empty identity", "", "quillstead", true},
        {"our own window", "quillstead", "quillstead", true},
        {"our own, other case", "Quillstead", "quillstead", true},
        {"a Mac password store", "com.apple.Passwords", "quillstead", true},
        {"KeePassXC by window class", "KeePassXC", "quillstead", true},
        {"keepassxc in lower case", "keepassxc", "quillstead", true},
        {"Bitwarden", "Bitwarden", nullptr, true},
        {"1Password", "1Password", nullptr, true},
        {"Seahorse", "Seahorse", nullptr, true},
        {"KWalletManager", "kwalletmanager5", nullptr, true},
        {"Enpass", "Enpass", nullptr, true},
        {"a notes application", "com.apple.Notes", "quillstead", false},
        {"a text editor, own identity unknown", "gedit", nullptr, false},
        {"a name that only contains a store's", "KeePassXC-helper", nullptr, false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Rules::isDenylisted(opt(row.app), opt(row.own)), row.denied);
    }
}

TEST(DictationScreenContext, NormalisingALine)
{
    const struct
    {
        const char *name;
        QString text;
        QString expected;
    } rows[] = {
        {"runs of spaces, newline and tab", QStringLiteral("  Hello \n\tworld  "), QStringLiteral("Hello world")},
        {"only spaces", QStringLiteral("     "), QString()},
        {"control characters break like spaces", QStringLiteral("a\u0001\u0007b"), QStringLiteral("a b")},
        {"no-break space and line separator", QStringLiteral("a\u00A0\u2028b"), QStringLiteral("a b")},
        {"an emoji stays whole", QStringLiteral(" \U0001F44B  hi "), QStringLiteral("\U0001F44B hi")},
        {"a lone surrogate is kept, not dropped", QString(QChar(0xD83D)) + QStringLiteral(" x"),
         QString(QChar(0xD83D)) + QStringLiteral(" x")},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Rules::normalizeLine(row.text), row.expected);
    }
}

TEST(DictationScreenContext, UsefulCharactersAreNonSpaceCodePoints)
{
    EXPECT_EQ(Rules::usefulCharCount(QStringLiteral(" a b\n")), 2);
    EXPECT_EQ(Rules::usefulCharCount(QStringLiteral("\U0001F44B")), 1);
    EXPECT_EQ(Rules::usefulCharCount(QString()), 0);
}

TEST(DictationScreenContext, Assembling)
{
    const struct
    {
        const char *name;
        QStringList lines;
        std::optional<QString> excluding;
        qsizetype max;
        QString expected;
    } rows[] = {
        {"duplicates, short lines and the focused field's text go",
         {QStringLiteral("Inbox"), QStringLiteral("Inbox"), QStringLiteral("a"), QStringLiteral("Reply")},
         QStringLiteral("Reply text"),
         2500,
         QStringLiteral("Inbox")},
        {"the budget counts the joining newline",
         {QStringLiteral("abcdef"), QStringLiteral("ghijkl")},
         std::nullopt,
         10,
         QStringLiteral("abcdef")},
        {"a first line over the budget is cut", {QStringLiteral("abcdefgh")}, std::nullopt, 4, QStringLiteral("abcd")},
        {"once over the budget no later line is tried",
         {QStringLiteral("abcdef"), QStringLiteral("ghijklmnop"), QStringLiteral("xy")},
         std::nullopt,
         10,
         QStringLiteral("abcdef")},
        {"lines are normalised before comparing",
         {QStringLiteral(" Inbox "), QStringLiteral("Inbox\n")},
         std::nullopt,
         2500,
         QStringLiteral("Inbox")},
        {"an exclusion is normalised too",
         {QStringLiteral("Dear Sam")},
         QStringLiteral("Dear\n  Sam, hi"),
         2500,
         QString()},
        {"exclusion is case-sensitive",
         {QStringLiteral("dear sam")},
         QStringLiteral("Dear Sam"),
         2500,
         QStringLiteral("dear sam")},
        {"an emoji with a skin tone is one character of the budget",
         {QStringLiteral("\U0001F44B\U0001F3FD\U0001F44B\U0001F3FD"), QStringLiteral("ok")},
         std::nullopt,
         5,
         QStringLiteral("\U0001F44B\U0001F3FD\U0001F44B\U0001F3FD\nok")},
        {"a cut first line never splits a character",
         {QStringLiteral("e\u0301e\u0301e\u0301")},
         std::nullopt,
         2,
         QStringLiteral("e\u0301e\u0301")},
        // Plain lines are measured without a boundary walk; each of these is one character, too short
        // to keep, however many code points it has.
        {"Hangul jamo joining into one syllable",
         {QStringLiteral("\u1100\u1161\u11A8"), QStringLiteral("ok")},
         std::nullopt,
         2500,
         QStringLiteral("ok")},
        {"a Thai consonant with SARA AM",
         {QStringLiteral("\u0E01\u0E33"), QStringLiteral("ok")},
         std::nullopt,
         2500,
         QStringLiteral("ok")},
        {"a flag of two regional indicators",
         {QStringLiteral("\U0001F1E9\U0001F1EA"), QStringLiteral("ok")},
         std::nullopt,
         2500,
         QStringLiteral("ok")},
        // After a Myanmar letter the boundary finder splits the musical symbol's pair in two: the
        // budget counts what the finder counts, so the second line no longer fits.
        {"a pair the boundary finder splits counts as it counts it",
         {QStringLiteral("Repl"), QStringLiteral("y\u3D00 \u1020\U0001D04B")},
         std::nullopt,
         10,
         QStringLiteral("Repl")},
        {"two plain CJK characters are kept",
         {QStringLiteral("\u4F60\u597D")},
         std::nullopt,
         2500,
         QStringLiteral("\u4F60\u597D")},
        {"nothing", {}, std::nullopt, 2500, QString()},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Rules::assemble(row.lines, row.excluding, row.max), row.expected);
    }
}

TEST(DictationScreenContext, ClampingALine)
{
    const QString longTitle = QString(200, u'x');
    EXPECT_EQ(Rules::clampLine(longTitle, 160), QString(160, u'x'));
    EXPECT_EQ(Rules::clampLine(QStringLiteral(" \n\t "), 160), std::nullopt);
    EXPECT_EQ(Rules::clampLine(std::nullopt, 160), std::nullopt);
    EXPECT_EQ(Rules::clampLine(QStringLiteral("  a  b "), 160), QStringLiteral("a b"));
}

TEST(DictationScreenContext, RecipientHintFromAWindowTitle)
{
    const struct
    {
        const char *name;
        const char *title;
        const char *app;
        std::optional<QString> hint;
    } rows[] = {
        {"Slack channel", "Design Team (Channel) - Harbor - Slack", "com.tinyspeck.slackmacgap",
         QStringLiteral("Design Team")},
        {"Slack on Linux by window class", "Design Team (Channel) - Harbor - Slack", "Slack",
         QStringLiteral("Design Team")},
        {"window class in another case", "Sam (DM) - Slack", "slack", QStringLiteral("Sam")},
        {"unread marker and count", "*(3) Book Club", "com.apple.MobileSMS", QStringLiteral("Book Club")},
        {"parentheses that are no count stay", "(beta) Chat", "com.apple.MobileSMS", QStringLiteral("(beta) Chat")},
        {"an empty count goes", "() Sam", "Signal", QStringLiteral("Sam")},
        {"only a generic piece", "Messages", "com.apple.MobileSMS", std::nullopt},
        {"generic pieces compare without case", "SLACK | Threads", "Slack", std::nullopt},
        {"outside the messaging applications", "Design Team (Channel) - Harbor - Slack", "com.apple.Notes",
         std::nullopt},
        {"en and em dashes split", "Home \u2013 Ana \u2014 x", "TelegramDesktop", QStringLiteral("Ana")},
        {"a bar splits first", "Ana - B | C", "teams-for-linux", QStringLiteral("Ana")},
        {"no title", nullptr, "Slack", std::nullopt},
        {"whitespace title", "  \n ", "Slack", std::nullopt},
        {"no application", "Ana", nullptr, std::nullopt},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Rules::recipientHintFromWindowTitle(opt(row.title), opt(row.app)), row.hint);
    }
}

TEST(DictationScreenContext, RecipientHintIsAtMostEightyCharacters)
{
    const QString name = QString(120, u'n');
    EXPECT_EQ(Rules::recipientHintFromWindowTitle(name + QStringLiteral(" - Slack"), QStringLiteral("Slack")),
              QString(80, u'n'));
    EXPECT_EQ(Rules::recipientHintFromToField(name, QStringLiteral("Thunderbird")), QString(80, u'n'));
}

TEST(DictationScreenContext, RecipientHintFromAToField)
{
    const struct
    {
        const char *name;
        const char *to;
        const char *app;
        std::optional<QString> hint;
    } rows[] = {
        {"Outlook", "  Book   Club ", "com.microsoft.Outlook", QStringLiteral("Book Club")},
        {"Thunderbird by window class", "ana@example.com", "thunderbird", QStringLiteral("ana@example.com")},
        {"Evolution", "ana@example.com", "Evolution", QStringLiteral("ana@example.com")},
        {"not a mail application", "  Book   Club ", "com.apple.Notes", std::nullopt},
        {"an empty field", "   ", "com.apple.mail", std::nullopt},
        {"no field", nullptr, "com.apple.mail", std::nullopt},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Rules::recipientHintFromToField(opt(row.to), opt(row.app)), row.hint);
    }
}

TEST(DictationScreenContext, CleaningASegment)
{
    const struct
    {
        const char *name;
        QString segment;
        QString expected;
    } rows[] = {
        {"each suffix is cut once, in order", QStringLiteral("Ana (Group) (DM)"), QStringLiteral("Ana")},
        {"a suffix not at the end stays", QStringLiteral("Ana (DM) x"), QStringLiteral("Ana (DM) x")},
        {"unread marker then spaces", QStringLiteral("*  Ana"), QStringLiteral("Ana")},
        {"Arabic-Indic digits are numbers", QStringLiteral("(\u0663) Ana"), QStringLiteral("Ana")},
        {"an open parenthesis without a close", QStringLiteral("(3 Ana"), QStringLiteral("(3 Ana")},
        {"tabs trimmed", QStringLiteral("\tAna\t"), QStringLiteral("Ana")},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Rules::cleanSegment(row.segment), row.expected);
    }
}

TEST(DictationAppTables, TablesHoldBothPlatformsWithoutCase)
{
    const struct
    {
        const char *name;
        DictationAppTables::Table table;
        const char *app;
        bool in;
    } rows[] = {
        {"Chrome on the Mac", DictationAppTables::chromiumBrowsers(), "com.google.Chrome", true},
        {"Chrome on Linux", DictationAppTables::chromiumBrowsers(), "google-chrome", true},
        {"Brave", DictationAppTables::chromiumBrowsers(), "Brave-browser", true},
        {"Firefox is no Chromium", DictationAppTables::chromiumBrowsers(), "firefox", false},
        {"empty identity is in no table", DictationAppTables::chromiumBrowsers(), "", false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(DictationAppTables::contains(row.table, QString::fromUtf8(row.app)), row.in);
    }
}

} // namespace
