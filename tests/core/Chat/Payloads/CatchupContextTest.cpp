/*
 * Checks how a list of catch-up messages splits into a default window and an earlier rest, folds
 * into segments, and is read from and written to JSON. The messages run from oldest to newest, and
 * the window is taken from the end. CatchupContextRelevance::apply is tested last: from a list of
 * relevant ids it sets the unrelated flags anew and returns a count that reaches back to the
 * oldest match.
 */
#include "core/Chat/Payloads/CatchupContext.h"
#include "tests/core/Chat/Payloads/PayloadJsonSupport.h"

#include <gtest/gtest.h>

using namespace quillstead;
using namespace quillstead::test;

namespace {

// Id and text both derive from n, so message(3) has id "3" and text "m3". Equal calls give equal
// values, which lets the tests rebuild expected messages instead of looking them up.
CatchupContextMessage message(int n, bool unrelated = false)
{
    return CatchupContextMessage{QString::number(n), QStringLiteral("S"), false, QStringLiteral("m%1").arg(n),
                                 unrelated};
}

// Numbers the messages from 1 and passes the window on unchecked, so tests can ask for absent,
// zero or negative counts.
CatchupContext contextOf(int count, std::optional<qint64> window)
{
    CatchupContext c;
    for (int i = 1; i <= count; ++i)
        c.messages.append(message(i));
    c.count = window;
    return c;
}

struct WindowCase
{
    const char *name;
    int messages;
    std::optional<qint64> count;
    qsizetype shown;
};

TEST(CatchupContext, DefaultWindowAndEarlierMessagesSplitTheList)
{
    // An absent count shows two messages. Any other is held between one and the length of the
    // list: of seven messages, 10 shows 7, while 0 and -3 show 1. An empty list shows none,
    // whatever the count.
    const WindowCase cases[] = {
        {"defaultTwo", 7, std::nullopt, 2}, {"largerThanList", 7, 10, 7},  {"zeroShowsOne", 7, 0, 1},
        {"negativeShowsOne", 7, -3, 1},     {"empty", 0, std::nullopt, 0}, {"empty with zero", 0, 0, 0},
    };
    for (const WindowCase &c : cases) {
        const CatchupContext context = contextOf(c.messages, c.count);
        EXPECT_EQ(context.windowSize(), c.shown) << c.name;
        EXPECT_EQ(context.defaultMessages().size(), c.shown) << c.name;
        // Joining the two parts must give back the full list in order, which rules out lost,
        // repeated and swapped messages.
        EXPECT_EQ(context.earlierMessages() + context.defaultMessages(), context.messages) << c.name;
        // Calling last() on an empty list is not allowed, so rows that show nothing skip this
        // check.
        if (c.shown > 0) {
            EXPECT_EQ(context.defaultMessages().last(), context.messages.last()) << c.name;
        }
    }
}

TEST(CatchupContext, UnrelatedRunsFoldInsideTheWindowOnly)
{
    CatchupContext c;
    c.messages = {message(0, true), message(1), message(2, true), message(3, true), message(4), message(5, true)};
    // Five of six messages are in the window, so message 0 falls outside and leaves no segment
    // although it is unrelated. The neighbours 2 and 3 fold into one segment, and 5 gets a segment
    // of its own even as a run of one.
    c.count = 5;
    const QList<CatchupContextSegment> expected{
        CatchupContextSegment::message(message(1)),
        CatchupContextSegment::unrelated({message(2, true), message(3, true)}),
        CatchupContextSegment::message(message(4)),
        CatchupContextSegment::unrelated({message(5, true)}),
    };
    EXPECT_EQ(c.defaultSegments(), expected);
}

TEST(CatchupContext, LoadingEarlierNeedsMoreACursorAndMessages)
{
    CatchupContext c = contextOf(3, std::nullopt);
    c.before = QStringLiteral("cursor");
    // An absent hasMore counts as no. The cursor is already set here, so this flag alone decides
    // the result.
    EXPECT_FALSE(c.canLoadEarlier()) << "hasMore absent";
    c.hasMore = false;
    EXPECT_FALSE(c.canLoadEarlier());
    c.hasMore = true;
    EXPECT_TRUE(c.canLoadEarlier());
    c.before = QString();
    EXPECT_FALSE(c.canLoadEarlier());
    c.before.reset();
    EXPECT_FALSE(c.canLoadEarlier());
    // The new context clears the earlier fields, so both are set again. With no messages they are
    // not enough.
    c = contextOf(0, std::nullopt);
    c.hasMore = true;
    c.before = QStringLiteral("cursor");
    EXPECT_FALSE(c.canLoadEarlier());
}

TEST(CatchupContext, DecodingDegradesInsteadOfFailing)
{
    // Values of the wrong type fall back singly: the version to 1, the others to absent. Of the
    // three messages only the first survives, since the second has no from_me and the third has
    // blank text. A missing sender does not cost a message its place; it reads as an empty name.
    const CatchupContext c = decodePayload<CatchupContext>(R"({"v":"two","count":"3","has_more":1,"before":null,
        "messages":[{"text":"hi","from_me":false},{"sender":"A","text":"no flag"},{"from_me":true,"text":" \n"}]})");
    EXPECT_EQ(c.v, 1);
    EXPECT_FALSE(c.count || c.hasMore || c.before);
    ASSERT_EQ(c.messages.size(), 1);
    EXPECT_EQ(c.messages[0], (CatchupContextMessage{std::nullopt, QString(), false, QStringLiteral("hi"), false}));

    EXPECT_TRUE(decodePayload<CatchupContext>(R"({"messages":{"a":1}})").messages.isEmpty());
    EXPECT_TRUE(decodePayload<CatchupContext>(R"({})").messages.isEmpty());
    EXPECT_EQ(decodePayload<CatchupContext>(R"({"v":3,"messages":[]})").v, 3) << "another version reads alike";
}

TEST(CatchupContext, EncodingLeavesOutFalseFlagsAndAbsentFields)
{
    CatchupContext c;
    c.messages = {CatchupContextMessage{std::nullopt, QString(), true, QStringLiteral("hi"), false},
                  CatchupContextMessage{QStringLiteral("7"), QStringLiteral("A"), false, QStringLiteral("x"), true}};
    // The sender and from_me are written even when empty or false, while unrelated appears only
    // when true and id only when present.
    EXPECT_EQ(encodedObject(c), jsonObject(R"({"v":1,"messages":[{"sender":"","from_me":true,"text":"hi"},
        {"id":"7","sender":"A","from_me":false,"text":"x","unrelated":true}]})"));
}

} // namespace

namespace {

TEST(CatchupContextRelevance, WindowStartsAtTheOldestRelevantMessage)
{
    struct Row
    {
        const char *name;
        std::optional<QStringList> relevant;
        QList<bool> unrelated;
        qint64 count;
    };
    // Blanks around an id are trimmed, so " 3 " matches message 3, and 3 to 5 makes a count of
    // three. Message 4 lies inside that span without a match and alone stays flagged; 1 and 2 lie
    // before it and lose their flag. When nothing matches, the count is 0 and all flags are
    // cleared.
    const std::vector<Row> rows{
        {"three and five",
         QStringList{QStringLiteral(" 3 "), QStringLiteral("5")},
         {false, false, false, true, false},
         3},
        {"absent", std::nullopt, {false, false, false, false, false}, 0},
        {"only blank", QStringList{QStringLiteral(" \t")}, {false, false, false, false, false}, 0},
        {"matching nothing", QStringList{QStringLiteral("9")}, {false, false, false, false, false}, 0},
        {"a line break is not trimmed", QStringList{QStringLiteral("3\n")}, {false, false, false, false, false}, 0},
    };
    QList<CatchupContextMessage> messages;
    // The messages all start out flagged, so a false in the result must have been written by apply
    // and cannot be left over from the input.
    for (int i = 1; i <= 5; ++i)
        messages.append(message(i, /*unrelated=*/true));
    for (const Row &row : rows) {
        const auto [marked, count] = CatchupContextRelevance::apply(messages, row.relevant);
        QList<bool> flags;
        for (const CatchupContextMessage &m : marked)
            flags.append(m.unrelated);
        EXPECT_EQ(flags, row.unrelated) << row.name;
        EXPECT_EQ(count, row.count) << row.name;
    }
    QList<CatchupContextMessage> withoutIds = messages;
    for (CatchupContextMessage &m : withoutIds)
        m.id.reset();
    // A message without an id cannot match a relevant id, so the count stays 0 just as for an
    // unknown one.
    EXPECT_EQ(CatchupContextRelevance::apply(withoutIds, QStringList{QStringLiteral("1")}).second, 0);
}

} // namespace
