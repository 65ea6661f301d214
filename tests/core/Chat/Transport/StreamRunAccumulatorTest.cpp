#include "core/Chat/Transport/StreamRunAccumulator.h"

#include <gtest/gtest.h>

using namespace quillstead;

namespace {

const QString RS = StreamRunAccumulator::runBoundary;

StreamRunAccumulator withCurrent(const QString &text)
{
    StreamRunAccumulator accumulator;
    accumulator.appendDelta(text);
    return accumulator;
}

TEST(StreamRunAccumulator, SplitsRunsAtBoundariesAcrossAndWithinDeltas)
{
    StreamRunAccumulator a;
    a.appendDelta(QStringLiteral("Checking"));
    EXPECT_FALSE(a.sawBoundary());
    a.appendDelta(QStringLiteral(" calendar"));
    a.appendDelta(RS);
    a.appendDelta(QStringLiteral("Found two"));
    EXPECT_EQ(a.completedSegments(), QStringList{QStringLiteral("Checking calendar")});
    EXPECT_EQ(a.current(), QStringLiteral("Found two"));
    EXPECT_TRUE(a.sawBoundary());

    StreamRunAccumulator b;
    b.appendDelta(QStringLiteral("a") + RS + RS + QStringLiteral("b"));
    EXPECT_EQ(b.completedSegments(), (QStringList{QStringLiteral("a"), QString()}));
    EXPECT_EQ(b.current(), QStringLiteral("b"));

    StreamRunAccumulator c;
    c.appendDelta(QStringLiteral(" x ") + RS);
    EXPECT_EQ(c.completedSegments(), QStringList{QStringLiteral(" x ")}); // kept untrimmed
    EXPECT_TRUE(c.current().isEmpty());
}

TEST(StreamRunAccumulator, FinalBodyFollowsTheLastMarkerOfTheCurrentRunOnly)
{
    EXPECT_EQ(withCurrent(QStringLiteral("Let me check.<final>\n Done. ")).finalBody(), QStringLiteral("Done."));
    EXPECT_EQ(withCurrent(QStringLiteral("x<final>a<final> b ")).finalBody(), QStringLiteral("b"));
    EXPECT_EQ(withCurrent(QStringLiteral("  hi \n")).finalBody(), QStringLiteral("hi"));
    StreamRunAccumulator a;
    a.appendDelta(QStringLiteral("<final>earlier answer") + RS + QStringLiteral("next"));
    EXPECT_EQ(a.finalBody(), QStringLiteral("next"));
    EXPECT_FALSE(a.sawFinal());
}

TEST(StreamRunAccumulator, StatusLineTable)
{
    struct Case
    {
        const char *name;
        QString current;
        std::optional<QString> expected;
    };
    const std::vector<Case> cases = {
        {"plain line", QStringLiteral("Looking at your inbox\n"), QStringLiteral("Looking at your inbox")},
        {"json line skipped", QStringLiteral("Found 3 threads\n{\"id\": 1}"), QStringLiteral("Found 3 threads")},
        {"partial marker stripped", QStringLiteral("Drafting the reply <fin"), QStringLiteral("Drafting the reply")},
        {"open gmail tag", QStringLiteral("Sending now <gmail><to>x</to>"), std::nullopt},
        {"tag name being typed", QStringLiteral("Working <b"), std::nullopt},
        {"less-than followed by space", QStringLiteral("Total < 5 items"), QStringLiteral("Total < 5 items")},
        {"marker present", QStringLiteral("Thinking\n<final>Hi"), std::nullopt},
        {"empty", QString(), std::nullopt},
        {"only structured lines", QStringLiteral("[1, 2]\n  `code`\n\"quoted\""), std::nullopt},
        {"tabs and wide spaces trimmed", QStringLiteral("\t\u3000Reading files\u2003\n \n"), QStringLiteral("Reading files")},
        {"closed tag then text", QStringLiteral("<b>bold</b>\nStill going"), QStringLiteral("Still going")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(withCurrent(c.current).statusLine(), c.expected) << c.name;
}

TEST(StreamRunAccumulator, UnclosedTagTable)
{
    const std::vector<std::pair<QString, bool>> cases = {
        {QStringLiteral("<br/> ok"), false},
        {QStringLiteral("<Note>text</note>"), false},
        {QStringLiteral("a </"), true},
        {QStringLiteral("a <"), true},
        {QStringLiteral("a <_x"), true},
        {QStringLiteral("a <\u00e9t"), true},
        {QStringLiteral("Voil\u00e0 <b\u00e9>x"), false},
        {QStringLiteral("a <3"), false},
        {QStringLiteral("a <= b"), false},
        {QStringLiteral("<a><a></a>"), true},
        {QStringLiteral("no tags"), false},
    };
    for (const auto &[text, expected] : cases)
        EXPECT_EQ(StreamRunAccumulator::hasUnclosedTag(text), expected) << text.toStdString();
}

TEST(StreamRunAccumulator, SupersedeKeys)
{
    auto key = [](const QString &block) { return StreamRunAccumulator::supersedeKey(block); };
    EXPECT_EQ(key(QStringLiteral("<delegation><channel> Slack </channel><contact_id>U12AB</contact_id><to>x</to></delegation>")),
              QStringLiteral("slack|cid:u12ab"));
    EXPECT_EQ(key(QStringLiteral("<delegation><channel>imessage</channel><to>+1 555 010 0199</to></delegation>")),
              QStringLiteral("imessage|5550100199"));
    EXPECT_EQ(key(QStringLiteral("<delegation><channel>slack</channel><to>Front   Desk</to></delegation>")),
              QStringLiteral("slack|name:front desk"));
    EXPECT_EQ(key(QStringLiteral("<delegation><channel>slack</channel><to>12345</to></delegation>")),
              QStringLiteral("slack|name:12345"));
    EXPECT_EQ(key(QStringLiteral("<delegation><channel>email</channel><TO>Ann@Example.com</TO></delegation>")),
              QStringLiteral("email|ann@example.com"));
    EXPECT_EQ(key(QStringLiteral("<delegation><channel>sms</channel><to> </to><handle>5550100</handle></delegation>")),
              QStringLiteral("sms|5550100"));
    EXPECT_EQ(key(QStringLiteral("<delegation><to>Ann</to></delegation>")), std::nullopt);
    EXPECT_EQ(key(QStringLiteral("<gmail><to></to></gmail>")), std::nullopt);
    EXPECT_EQ(key(QStringLiteral("<gmail mode=\"reply\"><to>Ann@X.io</to><thread_id>T9a</thread_id></gmail>")),
              QStringLiteral("gmail|ann@x.io|T9a"));
    EXPECT_EQ(key(QStringLiteral("<gmail><to>a@b.c</to></gmail>")), QStringLiteral("gmail|a@b.c|"));
    EXPECT_EQ(key(QStringLiteral("<gmailx><to>a@b.c</to></gmailx>")), std::nullopt);
    EXPECT_EQ(key(QStringLiteral("<remember>x</remember>")), std::nullopt);
}

TEST(StreamRunAccumulator, DropsBlocksTheLastRunRepeatsOrSupersedes)
{
    const QString last = QStringLiteral("<delegation><channel>slack</channel><to>Front Desk</to><body>v2</body></delegation>");
    const QString earlier = QStringLiteral(
        "Sending: <delegation><channel>Slack</channel><to>front desk</to><body>v1</body></delegation>");
    EXPECT_EQ(StreamRunAccumulator::dropBlocksDuplicatedIn(last, {earlier}), QStringList{QStringLiteral("Sending: ")});

    const QString keyless = QStringLiteral("<remember>likes tea</remember>");
    EXPECT_EQ(StreamRunAccumulator::dropBlocksDuplicatedIn(QStringLiteral("ok ") + keyless,
                                                           {keyless, QStringLiteral("a ") + keyless + keyless}),
              (QStringList{QString(), QStringLiteral("a ")}));
    const QStringList untouched{keyless, QStringLiteral("plain")};
    EXPECT_EQ(StreamRunAccumulator::dropBlocksDuplicatedIn(QStringLiteral("no blocks"), untouched), untouched);
    EXPECT_TRUE(StreamRunAccumulator::dropBlocksDuplicatedIn(last, {}).isEmpty());

    const QString outer = QStringLiteral("<batch><gmail><to>a@b.c</to></gmail></batch>");
    EXPECT_EQ(StreamRunAccumulator::tagBlocks(QStringLiteral("x ") + outer + QStringLiteral(" <i>y</i>")),
              (QStringList{outer, QStringLiteral("<i>y</i>")}));
    // A tag name ends at a Unicode word boundary: "<bé>" is not the tag "b".
    EXPECT_TRUE(StreamRunAccumulator::tagBlocks(QStringLiteral("<b\u00e9>x</b>")).isEmpty());
}

TEST(StreamRunAccumulator, InterceptionTextAndPersistedTail)
{
    StreamRunAccumulator a;
    a.appendDelta(QStringLiteral("A") + RS + QStringLiteral("B<final>C"));
    const QString text = a.interceptionText();
    EXPECT_EQ(text, QStringLiteral("A") + RS + QStringLiteral("B") + RS + QStringLiteral("C"));
    EXPECT_EQ(StreamRunAccumulator::persistedTail(text), QStringLiteral("C"));
    EXPECT_EQ(StreamRunAccumulator::persistedTail(QStringLiteral("first") + RS + QStringLiteral(" second run \n")),
              QStringLiteral("second run"));
    EXPECT_EQ(StreamRunAccumulator::persistedTail(QStringLiteral(" only ")), QStringLiteral("only"));
}

} // namespace
