/*
 * Checks how streamed reply text is cut into runs and how the views over it are derived. Text goes
 * in through appendDelta(); a boundary string moves the current run to the completed segments and
 * starts an empty one, and statusLine(), finalBody() and sawFinal() read the current run alone.
 * Single tests and tables pin down the rules for markers, open tags and repeated blocks, partly
 * through static helpers that need no accumulator. The parameterised suite then feeds the same
 * text in three different cuts and demands equal views.
 */
#include "core/Chat/Transport/StreamRunAccumulator.h"

#include <gtest/gtest.h>

using namespace quillstead;

namespace {

// The text between two runs, taken from the class so that no test spells it out itself.
const QString RS = StreamRunAccumulator::runBoundary;

// Feeds the text as one delta, so all of it is the current run as long as it holds no boundary.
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

    // Two boundaries side by side leave an empty run between them, and it is kept: "a", RS, RS,
    // "b" gives the segments "a" and "" and the current run "b".
    StreamRunAccumulator b;
    b.appendDelta(QStringLiteral("a") + RS + RS + QStringLiteral("b"));
    EXPECT_EQ(b.completedSegments(), (QStringList{QStringLiteral("a"), QString()}));
    EXPECT_EQ(b.current(), QStringLiteral("b"));

    // A boundary at the very end already completes the run, so current() is empty and no longer
    // holds " x ".
    StreamRunAccumulator c;
    c.appendDelta(QStringLiteral(" x ") + RS);
    EXPECT_EQ(c.completedSegments(), QStringList{QStringLiteral(" x ")}); // kept untrimmed
    EXPECT_TRUE(c.current().isEmpty());
}

// The final body is the trimmed text after the last marker, or the whole trimmed run when it has
// no marker.
TEST(StreamRunAccumulator, FinalBodyFollowsTheLastMarkerOfTheCurrentRunOnly)
{
    EXPECT_EQ(withCurrent(QStringLiteral("Let me check.<final>\n Done. ")).finalBody(), QStringLiteral("Done."));
    // Of two markers the later one wins: " b " follows it and is trimmed to "b", and the "a"
    // between them is dropped.
    EXPECT_EQ(withCurrent(QStringLiteral("x<final>a<final> b ")).finalBody(), QStringLiteral("b"));
    EXPECT_EQ(withCurrent(QStringLiteral("  hi \n")).finalBody(), QStringLiteral("hi"));
    StreamRunAccumulator a;
    // The marker sits in the completed run, so the current run counts as having none: finalBody()
    // is all of "next" and sawFinal() is false.
    a.appendDelta(QStringLiteral("<final>earlier answer") + RS + QStringLiteral("next"));
    EXPECT_EQ(a.finalBody(), QStringLiteral("next"));
    EXPECT_FALSE(a.sawFinal());
}

// The status line is the last line of the current run worth showing, trimmed. There is none while
// a tag is open or once the marker has arrived.
TEST(StreamRunAccumulator, StatusLineTable)
{
    struct Case
    {
        const char *name;
        QString current;
        // No value means no line to show, which the comparison keeps apart from an empty string.
        std::optional<QString> expected;
    };
    // Lines such as {"id": 1}, [1, 2], `code` and "quoted" are passed over, so the json row falls
    // back to "Found 3 threads". "<b" counts as an open tag because the name may still be
    // arriving, while "< 5" cannot begin one. The marker hides even the line before it, so
    // "Thinking" yields nothing.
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
        {"tabs and wide spaces trimmed", QStringLiteral("\t\u3000Reading files\u2003\n \n"),
         QStringLiteral("Reading files")},
        {"closed tag then text", QStringLiteral("<b>bold</b>\nStill going"), QStringLiteral("Still going")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(withCurrent(c.current).statusLine(), c.expected) << c.name;
}

// A tag stays open until a closing tag of the same name, in whatever case, matches it. A "<" or
// "</" at the end counts as open too, since a name may follow.
TEST(StreamRunAccumulator, UnclosedTagTable)
{
    // Openings are counted: two of "a" and one closing leave one open. "<3" and "<=" cannot begin
    // a name. In "<bé>x" the é runs on from the "b", so no tag "b" is opened.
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

// Blocks with equal keys count as the same message to the same recipient, whatever their bodies
// say. No value means that the block cannot be matched by key.
TEST(StreamRunAccumulator, SupersedeKeys)
{
    auto key = [](const QString &block) { return StreamRunAccumulator::supersedeKey(block); };
    // A contact id wins over the <to> text and is marked "cid:". The channel is trimmed, and both
    // parts are put in lower case.
    EXPECT_EQ(key(QStringLiteral(
                  "<delegation><channel> Slack </channel><contact_id>U12AB</contact_id><to>x</to></delegation>")),
              QStringLiteral("slack|cid:u12ab"));
    // The number loses its plus sign, spaces and leading 1, so +1 555 010 0199 becomes 5550100199.
    EXPECT_EQ(key(QStringLiteral("<delegation><channel>imessage</channel><to>+1 555 010 0199</to></delegation>")),
              QStringLiteral("imessage|5550100199"));
    // A plain name is put in lower case, with runs of spaces made one, and marked "name:".
    EXPECT_EQ(key(QStringLiteral("<delegation><channel>slack</channel><to>Front   Desk</to></delegation>")),
              QStringLiteral("slack|name:front desk"));
    // Digits alone do not make a phone number on this channel, so they stay a name.
    EXPECT_EQ(key(QStringLiteral("<delegation><channel>slack</channel><to>12345</to></delegation>")),
              QStringLiteral("slack|name:12345"));
    EXPECT_EQ(key(QStringLiteral("<delegation><channel>email</channel><TO>Ann@Example.com</TO></delegation>")),
              QStringLiteral("email|ann@example.com"));
    // A blank <to> counts as missing, so the <handle> is used in its place.
    EXPECT_EQ(key(QStringLiteral("<delegation><channel>sms</channel><to> </to><handle>5550100</handle></delegation>")),
              QStringLiteral("sms|5550100"));
    EXPECT_EQ(key(QStringLiteral("<delegation><to>Ann</to></delegation>")), std::nullopt);
    EXPECT_EQ(key(QStringLiteral("<gmail><to></to></gmail>")), std::nullopt);
    // The gmail key ends in the thread id, which keeps its case, unlike the address. Without a
    // thread that part is empty but its bar stays, so a new mail and a reply to the same person
    // have different keys.
    EXPECT_EQ(key(QStringLiteral("<gmail mode=\"reply\"><to>Ann@X.io</to><thread_id>T9a</thread_id></gmail>")),
              QStringLiteral("gmail|ann@x.io|T9a"));
    EXPECT_EQ(key(QStringLiteral("<gmail><to>a@b.c</to></gmail>")), QStringLiteral("gmail|a@b.c|"));
    // The whole tag name has to match; beginning with "gmail" is not enough.
    EXPECT_EQ(key(QStringLiteral("<gmailx><to>a@b.c</to></gmailx>")), std::nullopt);
    EXPECT_EQ(key(QStringLiteral("<remember>x</remember>")), std::nullopt);
}

TEST(StreamRunAccumulator, DropsBlocksTheLastRunRepeatsOrSupersedes)
{
    // Both blocks have the key "slack|name:front desk", so v1 gives way to v2 although the bodies
    // differ. The text around the block stays, trailing space included.
    const QString last
        = QStringLiteral("<delegation><channel>slack</channel><to>Front Desk</to><body>v2</body></delegation>");
    const QString earlier = QStringLiteral(
        "Sending: <delegation><channel>Slack</channel><to>front desk</to><body>v1</body></delegation>");
    EXPECT_EQ(StreamRunAccumulator::dropBlocksDuplicatedIn(last, {earlier}), QStringList{QStringLiteral("Sending: ")});

    // A <remember> block has no key and is dropped here as an exact repeat. Both copies in the
    // second run go, and the first run becomes an empty string, so the list keeps its length.
    const QString keyless = QStringLiteral("<remember>likes tea</remember>");
    EXPECT_EQ(StreamRunAccumulator::dropBlocksDuplicatedIn(QStringLiteral("ok ") + keyless,
                                                           {keyless, QStringLiteral("a ") + keyless + keyless}),
              (QStringList{QString(), QStringLiteral("a ")}));
    // With no block in the last run nothing is repeated or superseded, so the list comes back
    // unchanged although it holds a block.
    const QStringList untouched{keyless, QStringLiteral("plain")};
    EXPECT_EQ(StreamRunAccumulator::dropBlocksDuplicatedIn(QStringLiteral("no blocks"), untouched), untouched);
    EXPECT_TRUE(StreamRunAccumulator::dropBlocksDuplicatedIn(last, {}).isEmpty());

    // Only outermost blocks are listed: the <gmail> belongs to its <batch> and gets no entry of
    // its own.
    const QString outer = QStringLiteral("<batch><gmail><to>a@b.c</to></gmail></batch>");
    EXPECT_EQ(StreamRunAccumulator::tagBlocks(QStringLiteral("x ") + outer + QStringLiteral(" <i>y</i>")),
              (QStringList{outer, QStringLiteral("<i>y</i>")}));
    // A tag name ends at a Unicode word boundary: "<bé>" is not the tag "b".
    EXPECT_TRUE(StreamRunAccumulator::tagBlocks(QStringLiteral("<b\u00e9>x</b>")).isEmpty());
}

// Works on joined text that still has its boundaries: what follows the last one is taken and
// trimmed, or the whole text when there is none.
TEST(StreamRunAccumulator, PersistedTail)
{
    EXPECT_EQ(StreamRunAccumulator::persistedTail(QStringLiteral("first") + RS + QStringLiteral(" second run \n")),
              QStringLiteral("second run"));
    EXPECT_EQ(StreamRunAccumulator::persistedTail(QStringLiteral(" only ")), QStringLiteral("only"));
}

// The views are kept up to date delta by delta; each row is also fed whole and one unit at a time,
// and every cut must read the same.
struct DeltaCase
{
    const char *name;
    // The row's own cut, often placed inside a marker, a tag name or a surrogate pair.
    QStringList deltas;
    std::optional<QString> status;
    QString body;
};

// googletest finds this function by argument-dependent lookup, so it has to stay in the namespace
// of DeltaCase. Without it a failure would print the row as raw bytes.
void PrintTo(const DeltaCase &c, std::ostream *os)
{
    *os << c.name;
}

class StreamRunAccumulatorDeltas : public ::testing::TestWithParam<DeltaCase>
{
};

TEST_P(StreamRunAccumulatorDeltas, ViewsDoNotDependOnTheCut)
{
    const DeltaCase &c = GetParam();
    const QString whole = c.deltas.join(QString());
    // A unit is one UTF-16 QChar, so a character outside the basic plane arrives as two halves in
    // separate deltas.
    QStringList units;
    for (const QChar ch : whole)
        units.append(QString(ch));
    for (const auto &[cut, deltas] : {std::pair{"as listed", c.deltas}, std::pair{"whole", QStringList{whole}},
                                      std::pair{"one unit at a time", units}}) {
        StreamRunAccumulator runs;
        for (const QString &delta : deltas)
            runs.appendDelta(delta);
        // The views are read after the last delta only, so the rows describe the end state and not
        // the steps on the way.
        EXPECT_EQ(runs.statusLine(), c.status) << cut;
        EXPECT_EQ(runs.finalBody(), c.body) << cut;
        // The expected flag comes from the text itself: section(RS, -1) is the part after the last
        // boundary, so a marker in an earlier run does not count.
        EXPECT_EQ(runs.sawFinal(), whole.section(RS, -1).contains(StreamRunAccumulator::finalMarker)) << cut;
    }
}

// Takes two UTF-16 units, so left(1) is the high surrogate alone and mid(1) the low one.
const QString emoji = QStringLiteral("\U0001F600");
const QString boldA = QStringLiteral("\U0001D400"); // a letter outside the basic plane
// Lines far longer than a status line shows, as a reply that never breaks its line streams them.
const QString longLine = QString(3 * StreamRunAccumulator::statusLineLimit, u'x');
// The limit falls just after the first of the three spaces, so the cut line would end in a space
// that has to be trimmed off.
const QString spacedLine = QString(StreamRunAccumulator::statusLineLimit - 1, u'y') + QStringLiteral("   more");

// "<fi" may still become the marker, so the status leaves it out while finalBody() keeps it as
// ordinary text. In "a < b <fi" only the end goes, as the first "<" is followed by a space. In the
// last row the limit would split the emoji's two units, so the status stops one unit short of it.
INSTANTIATE_TEST_SUITE_P(
    Cases, StreamRunAccumulatorDeltas,
    ::testing::Values(
        DeltaCase{"marker split across deltas", {"Thinking\n<fi", "nal> Answer "}, std::nullopt, "Answer"},
        DeltaCase{"half a marker hides nothing before it", {"Thinking\n<fi"}, QString("Thinking"), "Thinking\n<fi"},
        DeltaCase{"half a marker after a less-than sign", {"a < b <f", "i"}, QString("a < b"), "a < b <fi"},
        DeltaCase{"a later marker starts the answer again",
                  {"a<final>first", " then<final>", "  second\n"},
                  std::nullopt,
                  "second"},
        DeltaCase{"only space after the marker", {"Plan<final>", "  \n"}, std::nullopt, ""},
        DeltaCase{"spaces around the answer come and go",
                  {"  Hel", "lo ", " world  "},
                  QString("Hello  world"),
                  "Hello  world"},
        DeltaCase{"tag opened and closed over several deltas",
                  {"Sending <gm", "ail><to>a</to>", "</GMAIL>\nDone"},
                  QString("Done"),
                  "Sending <gmail><to>a</to></GMAIL>\nDone"},
        DeltaCase{
            "tag still open across deltas", {"Sending <gm", "ail>", "<to>a"}, std::nullopt, "Sending <gmail><to>a"},
        DeltaCase{"a name inside an opening is no tag of its own",
                  {"Note <a <b", ">x</a> done"},
                  QString("Note <a <b>x</a> done"),
                  "Note <a <b>x</a> done"},
        DeltaCase{"self-closing tag leaves nothing open",
                  {"See <br", "/> there"},
                  QString("See <br/> there"),
                  "See <br/> there"},
        DeltaCase{"a name followed by a letter is no tag",
                  {"Voil\u00e0 <b", "\u00e9>x"},
                  QString("Voil\u00e0 <b\u00e9>x"),
                  "Voil\u00e0 <b\u00e9>x"},
        DeltaCase{"a name followed by a split emoji is a tag",
                  {"Look <b" + emoji.left(1), emoji.mid(1) + ">x"},
                  std::nullopt,
                  "Look <b" + emoji + ">x"},
        DeltaCase{"a name followed by a split letter is no tag",
                  {"Look <b" + boldA.left(1), boldA.mid(1) + ">x"},
                  "Look <b" + boldA + ">x",
                  "Look <b" + boldA + ">x"},
        // A lone half counts as U+FFFD, as it does for every pattern: no letter, so the name ends.
        DeltaCase{"a lone high surrogate ends a tag name",
                  {"Look <b" + boldA.left(1), emoji + ">x"},
                  std::nullopt,
                  "Look <b" + boldA.left(1) + emoji + ">x"},
        DeltaCase{
            "the Kelvin sign closes a k tag", {"x <k>y</\u212A> z"}, QString("x <k>y</\u212A> z"), "x <k>y</\u212A> z"},
        DeltaCase{"an earlier line when the last is structured",
                  {"Reading mail\n", "{\"id\":", " 1}"},
                  QString("Reading mail"),
                  "Reading mail\n{\"id\": 1}"},
        DeltaCase{"the last line worth showing wins", {"one\ntwo\n", "[x]\n", "  \n"}, QString("two"), "one\ntwo\n[x]"},
        DeltaCase{"carriage returns are trimmed", {"Step", " one\r\n"}, QString("Step one"), "Step one"},
        DeltaCase{"a boundary starts a new run", {"Old line\n", RS + "New"}, QString("New"), "New"},
        DeltaCase{"a line longer than a status shows",
                  {"Going through ", longLine},
                  ("Going through " + longLine).left(StreamRunAccumulator::statusLineLimit),
                  "Going through " + longLine},
        DeltaCase{"a cut that falls after a space",
                  {spacedLine},
                  spacedLine.left(StreamRunAccumulator::statusLineLimit - 1),
                  spacedLine.trimmed()},
        DeltaCase{"a long finished line",
                  {longLine + "\n", "{\"id\": 1}"},
                  longLine.left(StreamRunAccumulator::statusLineLimit),
                  longLine + "\n{\"id\": 1}"},
        DeltaCase{"a long line before half a marker",
                  {longLine, "<fi"},
                  longLine.left(StreamRunAccumulator::statusLineLimit),
                  longLine + "<fi"},
        DeltaCase{"a character across the cut",
                  {QString(StreamRunAccumulator::statusLineLimit - 1, u'w') + emoji + "tail"},
                  QString(StreamRunAccumulator::statusLineLimit - 1, u'w'),
                  QString(StreamRunAccumulator::statusLineLimit - 1, u'w') + emoji + "tail"}),
    [](const auto &info) {
        // googletest accepts only letters, digits and underscores in these names and needs them
        // distinct, so two rows must not differ in punctuation alone.
        std::string name = info.param.name;
        // The cast matters because isalnum() is undefined for negative char values.
        for (char &ch : name)
            ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
        return name;
    });

} // namespace
