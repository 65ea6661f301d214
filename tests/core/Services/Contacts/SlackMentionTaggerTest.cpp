#include "core/Services/Contacts/SlackMentionTagger.h"

#include <gtest/gtest.h>

using namespace quillstead;
using Policy = SlackMentionPolicy::Policy;
using SlackMentionTagger::CharacterRange;

namespace {

SlackDirectoryEntry member(const QString &id, const QString &display, std::optional<QString> given = {},
                           std::optional<QString> family = {}, std::optional<QString> handle = {}, double rank = 0,
                           bool bot = false)
{
    return SlackDirectoryEntry{id, handle, display, given, family, rank, bot};
}

const QList<SlackDirectoryEntry> team{
    member("U0MARLO01", "Marlo Brandt", "Marlo", "Brandt", "marlo.b"),
    member("U0OSKAR01", "Oskar", {}, {}, "oskar"),
    member("U0TAMSIN1", "Tamsin Rae Corwen", "Tamsin", "Corwen"),
    member("U0JOSE001", QString::fromUtf16(u"Jos\u00e9 Ruiz"), QString::fromUtf16(u"Jos\u00e9")),
    member("U0DIGEST1", "Digestbot", {}, {}, "digestbot", 0, true),
    member("U0CHANNEL", "Channel Person", {}, {}, "channel"),
    member("U0ME00001", "Wren", "Wren"),
};

struct Row
{
    const char *name;
    QString text;
    SlackMentionStyle style;
    Policy policy;
    QString expected;
    QStringList matchedIds = {};
};

} // namespace

TEST(SlackMentionTagger, Rewrites)
{
    const auto R = SlackMentionStyle::readable;
    const auto M = SlackMentionStyle::markup;
    const Row rows[] = {
        {"group mentions never", "@channel @here @everyone", M, Policy::allNames, "@channel @here @everyone"},
        {"explicit given name, markup", "Thanks @Marlo.", M, Policy::explicitOnly, "Thanks <@U0MARLO01>.",
         {"U0MARLO01"}},
        {"explicit given name, readable", "Thanks @Marlo.", R, Policy::explicitOnly, "Thanks @Marlo Brandt.",
         {"U0MARLO01"}},
        {"two words as a whole", "ask @Marlo Brandt now", M, Policy::explicitOnly, "ask <@U0MARLO01> now",
         {"U0MARLO01"}},
        {"two spaces: one word only", "ask @Marlo  Brandt", M, Policy::explicitOnly, "ask <@U0MARLO01>  Brandt",
         {"U0MARLO01"}},
        {"three-word display name not whole", "@Tamsin Rae Corwen", M, Policy::explicitOnly,
         "<@U0TAMSIN1> Rae Corwen", {"U0TAMSIN1"}},
        {"ascii apostrophe belongs to the word", "ask @Marlo's", M, Policy::explicitOnly, "ask @Marlo's"},
        {"typographic apostrophe does not", QString::fromUtf16(u"ask @Marlo\u2019s"), M, Policy::explicitOnly,
         QString::fromUtf16(u"ask <@U0MARLO01>\u2019s"), {"U0MARLO01"}},
        {"case folded, accents kept", QString::fromUtf16(u"@JOS\u00c9 and @jose"), M, Policy::explicitOnly,
         QString::fromUtf16(u"<@U0JOSE001> and @jose"), {"U0JOSE001"}},
        {"e-mail address untouched", "write marlo@example.com", M, Policy::allNames, "write marlo@example.com"},
        {"single code span", "run `@Marlo` now", M, Policy::allNames, "run `@Marlo` now"},
        {"fenced code", "```\n@Marlo\n``` done", M, Policy::allNames, "```\n@Marlo\n``` done"},
        {"existing markup untouched", "<@U0123ABCD> hi", M, Policy::allNames, "<@U0123ABCD> hi"},
        {"all names: untagged name, readable", "Marlo will join", R, Policy::allNames, "@Marlo Brandt will join",
         {"U0MARLO01"}},
        {"all names: untagged name, markup", "Marlo will join", M, Policy::allNames, "<@U0MARLO01> will join",
         {"U0MARLO01"}},
        {"explicit only: untagged name stays", "Marlo will join", M, Policy::explicitOnly, "Marlo will join"},
        {"cue word", "ask at Marlo", M, Policy::explicitOnly, "ask at <@U0MARLO01>", {"U0MARLO01"}},
        {"self not tagged without a cue", "Wren and Oskar", M, Policy::allNames, "Wren and <@U0OSKAR01>",
         {"U0OSKAR01"}},
        {"self tagged with @", "@Wren and Oskar", M, Policy::allNames, "<@U0ME00001> and <@U0OSKAR01>",
         {"U0ME00001", "U0OSKAR01"}},
        {"bot first word", "Digestbot, summarise this", M, Policy::allNames, "<@U0DIGEST1>, summarise this",
         {"U0DIGEST1"}},
        {"bot after a greeting", "hey Digestbot, go", M, Policy::allNames, "hey <@U0DIGEST1>, go", {"U0DIGEST1"}},
        {"bot later not tagged", "ask Digestbot later", M, Policy::allNames, "ask Digestbot later"},
        {"bot with @", "ask @Digestbot later", M, Policy::allNames, "ask <@U0DIGEST1> later", {"U0DIGEST1"}},
        {"handle", "cc @oskar", R, Policy::explicitOnly, "cc @Oskar", {"U0OSKAR01"}},
        {"markup expanded for the reader", "<@u0marlo01|marlo> hi", R, Policy::explicitOnly, "@Marlo Brandt hi",
         {"U0MARLO01"}},
        {"unknown markup kept", "<@U0NOBODY1> hi", R, Policy::explicitOnly, "<@U0NOBODY1> hi"},
        {"trailing dot and dash trimmed", "@Oskar.- ok", M, Policy::explicitOnly, "<@U0OSKAR01>.- ok", {"U0OSKAR01"}},
        {"empty text", "", M, Policy::allNames, ""},
        {"emoji before a name counts as one character", QString::fromUtf16(u"\U0001F44B\U0001F3FD @Oskar"), M,
         Policy::explicitOnly, QString::fromUtf16(u"\U0001F44B\U0001F3FD <@U0OSKAR01>"), {"U0OSKAR01"}},
    };
    for (const auto &row : rows) {
        const auto result = SlackMentionTagger::rewrite(row.text, team, QStringLiteral("U0ME00001"),
                                                        QStringLiteral("U0NOBODY9"), row.style, row.policy);
        EXPECT_EQ(result.text, row.expected) << row.name;
        QStringList ids;
        for (const auto &match : result.matches)
            ids.append(match.userId);
        EXPECT_EQ(ids, row.matchedIds) << row.name;
    }
}

TEST(SlackMentionTagger, MatchesCarryTheWordsAsWrittenAndTheirCue)
{
    const auto result = SlackMentionTagger::rewrite(QStringLiteral("@marlo brandt, at Oskar and Oskar"), team, {}, {},
                                                    SlackMentionStyle::markup, Policy::allNames);
    ASSERT_EQ(result.matches.size(), 3);
    EXPECT_EQ(result.matches[0], (SlackMentionMatch{"marlo brandt", "U0MARLO01", QStringLiteral("marlo.b"), true}));
    EXPECT_EQ(result.matches[1], (SlackMentionMatch{"Oskar", "U0OSKAR01", QStringLiteral("oskar"), true}));
    EXPECT_EQ(result.matches[2], (SlackMentionMatch{"Oskar", "U0OSKAR01", QStringLiteral("oskar"), false}));
}

TEST(SlackMentionTagger, ChoosesByRankAndGivesUpOnATie)
{
    const struct
    {
        const char *name;
        double first;
        double second;
        QString expected;
    } rows[] = {
        {"tie", 1, 1, "@marlo"},
        {"first ranks higher", 3, 1, "<@U0AAAAAA1>"},
        {"second ranks higher", 1, 3, "<@U0BBBBBB1>"},
    };
    for (const auto &row : rows) {
        const QList<SlackDirectoryEntry> directory{member("U0AAAAAA1", "Marlo A", "Marlo", {}, {}, row.first),
                                                   member("U0BBBBBB1", "Marlo B", "Marlo", {}, {}, row.second)};
        EXPECT_EQ(SlackMentionTagger::rewrite(QStringLiteral("@marlo"), directory, {}, {}, SlackMentionStyle::markup,
                                              Policy::explicitOnly)
                      .text,
                  row.expected)
            << row.name;
    }
}

TEST(SlackMentionTagger, MakesAtMostFiveMentions)
{
    const auto result = SlackMentionTagger::rewrite(QStringLiteral("@oskar @oskar @oskar @oskar @oskar @oskar @oskar"),
                                                    team, {}, {}, SlackMentionStyle::markup, Policy::explicitOnly);
    EXPECT_EQ(result.matches.size(), 5);
    EXPECT_EQ(result.text, QStringLiteral("<@U0OSKAR01> <@U0OSKAR01> <@U0OSKAR01> <@U0OSKAR01> <@U0OSKAR01> @oskar @oskar"));
}

TEST(SlackMentionTagger, PolicyForDestination)
{
    const struct
    {
        QString destination;
        Policy expected;
    } rows[] = {
        {"", Policy::explicitOnly},          {" \t ", Policy::explicitOnly}, {"#general", Policy::allNames},
        {" C0123ABCD\t", Policy::allNames}, {"Marlo", Policy::explicitOnly}, {"u0123abcd", Policy::explicitOnly},
        {"\nC0123ABCD", Policy::explicitOnly},
    };
    for (const auto &row : rows)
        EXPECT_EQ(SlackMentionPolicy::forDestination(row.destination), row.expected) << row.destination.toStdString();
}

TEST(SlackMentionTagger, RenderedMentionRanges)
{
    const struct
    {
        const char *name;
        QString text;
        QList<SlackDirectoryEntry> directory;
        QList<CharacterRange> expected;
    } rows[] = {
        {"display name", "hi @Marlo Brandt!", {member("U1", "Marlo Brandt")}, {{3, 16}}},
        {"handle followed by a letter", "hi @Marlo", {member("U1", " ", {}, {}, "marl")}, {}},
        {"longest name first", "@Marlo Brandt and @marlo", {member("U1", "Marlo"), member("U2", "Marlo Brandt")},
         {{0, 13}, {18, 24}}},
        {"grapheme offsets", QString::fromUtf16(u"\U0001F44B @Oskar"), {member("U1", "Oskar")}, {{2, 8}}},
        {"no names", "@x", {member("U1", " ")}, {}},
    };
    for (const auto &row : rows)
        EXPECT_EQ(SlackMentionTagger::renderedMentionRanges(row.text, row.directory), row.expected) << row.name;
}
