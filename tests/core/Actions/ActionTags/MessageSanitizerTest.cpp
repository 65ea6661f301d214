/*
 * Checks that action tags and silence markers stay out of a chat reply, both in the finished text
 * and while it is still arriving. MessageSanitizer::finalize cleans a whole reply, and the silence
 * helpers judge from the raw and the cleaned text whether a turn should be dropped.
 * StreamingTags::scan hides tags in a partial body and also reports facts about a calendar block
 * that has begun. The last test builds a streaming text and its finished form for the tags of the
 * card table, so both paths must know the same tags. The tests share no state.
 */
#include "core/Actions/ActionTags/MessageSanitizer.h"
#include "core/Actions/ActionTags/StreamingTags.h"
#include "core/Chat/Payloads/CardKinds.h"

#include <gtest/gtest.h>

using namespace quillstead;

TEST(MessageSanitizer, FinalizeTable)
{
    // One character below the length at which a run is removed: 511 stay and 512 go, so this value
    // and the next pin the threshold from both sides.
    const QString base64Run511 = QString(511, u'A');
    const QString base64Run512 = QString(512, u'A');
    // Six characters repeated 86 times give 516, cut to 512, so a run that mixes capitals, small
    // letters, digits, plus and slash meets the limit exactly.
    const QString everyKind512 = QStringLiteral("Az09+/").repeated(86).left(512);
    // There are 601 characters in all, but the space leaves two runs of 300, and neither reaches
    // 512.
    const QString brokenRun = QString(300, u'b') + u' ' + QString(300, u'b');
    // The pattern matches in any case, where the long s and the Kelvin sign fold to "s" and "k".
    const QString foldedRun = QString(510, u'A') + QChar(0x017F) + QChar(0x212A);
    struct Case
    {
        const char *name;
        QString text;
        QString expected;
    };
    // The last row fixes an order of steps: taking out the gmail block joins the two halves of a
    // "to" tag, so field tags must be looked for after blocks are removed. An opening that cannot
    // be paired cuts the reply to its end, which is why " after" is lost in the row with an inline
    // span inside a block. The run-boundary literal is split in two because a "b" straight after
    // \x1e would be read as another hex digit.
    const std::vector<Case> cases = {
        {"empty stays empty", "", ""},
        {"white space only", " \n\t ", ""},
        {"a complete gmail block goes", "Done.\n<gmail><to>a@b.c</to><body>hi</body></gmail>", "Done."},
        {"letter case is ignored in removal", "Done. <GMAIL><to>a</to></GMAIL>", "Done."},
        {"a field tag outside a block keeps its content", "<title>Budget</title>", "Budget"},
        {"a cut-off delegation opening cuts", "Drafting now.\n<delegation>\n<channel>sla", "Drafting now."},
        {"a tag in a fence stays", "```\n<gmail><to>a</to></gmail>\n```", "```\n<gmail><to>a</to></gmail>\n```"},
        {"a tag in an inline span stays", "Write `<slack>` to post", "Write `<slack>` to post"},
        {"an orphan inside code does not cut", "x `<gmail>` y", "x `<gmail>` y"},
        {"a block with an inline span inside is cut from its opening", "Hi <gmail><body>`code`</body></gmail> after",
         "Hi"},
        {"a self-closing paired tag stays", "a <gmail/> b", "a <gmail/> b"},
        {"a media marker goes", "MEDIA:/tmp/x.png nice pic", "nice pic"},
        {"511 base64 characters stay", base64Run511, base64Run511},
        {"512 base64 characters go", "a " + base64Run512 + "== b", "a  b"},
        {"512 base64 characters of every kind go", "x " + everyKind512 + " y", "x  y"},
        {"a long run broken by a space stays", brokenRun, brokenRun},
        {"letters that fold to base64 letters count", "x " + foldedRun + " y", "x  y"},
        {"three line feeds become two", "a\n\n\nb\n\nc", "a\n\nb\n\nc"},
        {"a silence word alone goes", "NO_REPLY", ""},
        {"a sentence with a marker keeps the sentence", "Nothing new today. NO_REPLY", "Nothing new today."},
        {"a glued silence word stays", "x_NO_REPLY", "x_NO_REPLY"},
        {"a silence word before an equals sign stays", "NO_OUTPUT=1", "NO_OUTPUT=1"},
        {"a silence word in parentheses goes", "(NO_OUTPUT)", "()"},
        {"the self-closing silence tag goes", "<no_output/>", ""},
        {"the run boundary goes",
         "a\x1e"
         "b",
         "ab"},
        {"a longer name is not the shorter tag", "<calendar_events>x</calendar_events>y", "y"},
        {"events_card marker goes", "<events_card range=\"today\"/> Here.", "Here."},
        {"a joined tag after a removal is seen", "<t<gmail>x</gmail>o>Ann</to>", "Ann"},
    };
    // EXPECT_EQ does not end the test, so one run reports all failing rows, each by its name.
    for (const Case &c : cases)
        EXPECT_EQ(MessageSanitizer::finalize(c.text), c.expected) << c.name;
}

TEST(MessageSanitizer, SilenceTable)
{
    struct Prefix
    {
        const char *text;
        bool leaked;
    };
    // A reply that stops partway through a marker leaves a beginning such as "NO". White space
    // around it is ignored, but letter case counts, a single "N" is too little to judge by, and a
    // trailing full stop makes it ordinary text.
    for (const Prefix &p : std::vector<Prefix>{{"NO_REPLY", true},
                                               {"NO", true},
                                               {" NO_OU ", true},
                                               {"N", false},
                                               {"no_reply", false},
                                               {"NO_REPLY.", false}})
        EXPECT_EQ(MessageSanitizer::isLeakedMarkerPrefix(QString::fromUtf8(p.text)), p.leaked) << p.text;

    const QString tagOnly = QStringLiteral("<no_output/>");
    // The tag cleans down to nothing and all three flags are off, so the turn is suppressed.
    EXPECT_TRUE(MessageSanitizer::shouldSuppressSilencedTurn(tagOnly, MessageSanitizer::finalize(tagOnly), false, false,
                                                             false));
    // The first flag alone is enough to keep the turn, although its cleaned text is empty.
    EXPECT_FALSE(MessageSanitizer::shouldSuppressSilencedTurn(tagOnly, QString(), true, false, false));
    // A marker in the raw text does not suppress the turn while words remain after cleaning.
    EXPECT_FALSE(MessageSanitizer::shouldSuppressSilencedTurn(QStringLiteral("Hi NO_REPLY"), QStringLiteral("Hi"),
                                                              false, false, false));
    // The cleaned text is "NO" here and not empty, yet a bare beginning of a marker still
    // suppresses the turn.
    EXPECT_TRUE(
        MessageSanitizer::shouldSuppressSilencedTurn(QStringLiteral("NO"), QStringLiteral("NO"), false, false, false));
    // The middle line trims to "NO_", which counts even though the lines around it hold other
    // text.
    EXPECT_TRUE(MessageSanitizer::containsSilentMarker(QStringLiteral("a\n  NO_ \nb")));
    EXPECT_TRUE(MessageSanitizer::isSilencedServerBody(QStringLiteral("NO_SUGGESTIONS")));
    // Stricter than containsSilentMarker: a sentence beside the marker keeps the body.
    EXPECT_FALSE(MessageSanitizer::isSilencedServerBody(QStringLiteral("Fine. NO_SUGGESTIONS")));
    EXPECT_FALSE(MessageSanitizer::isSilencedServerBody(QStringLiteral("Fine.")));
}

TEST(StreamingTags, ScanTable)
{
    struct Case
    {
        const char *name;
        QString body;
        MessageStatus status;
        StreamingTags::Scan expected;
    };
    const QString placeholder = StreamingTags::attachmentPlaceholder;
    // The expected values are the visible body, whether a calendar-events block has begun, its
    // range and its number of ids. An unclosed or blank range stays unset, and no ids give no
    // count rather than zero. In the first calendar row the second id still lacks its closing
    // quote and counts all the same, giving 2. The line break before a calendar block is dropped,
    // while the one before a gmail block stays.
    const std::vector<Case> cases = {
        {"a sent body is unchanged", "Hi <gmail><to>a", MessageStatus::sent, {"Hi <gmail><to>a", false, {}, {}}},
        {"a failed body is unchanged", "Hi <gmail>", MessageStatus::failed, {"Hi <gmail>", false, {}, {}}},
        {"an unfinished gmail block is hidden, the line break stays",
         "Sure.\n<gmail><to>ann",
         MessageStatus::sending,
         {"Sure.\n", false, {}, {}}},
        {"an incomplete tag name is shown", "Sure. <gma", MessageStatus::sending, {"Sure. <gma", false, {}, {}}},
        {"a complete attachment becomes the placeholder",
         "a <attachment filename=\"x\">aGk=</attachment> b",
         MessageStatus::sending,
         {"a " + placeholder + " b", false, {}, {}}},
        {"an unclosed attachment hides the rest",
         "a <attachment filename=\"x\">aG",
         MessageStatus::sending,
         {"a ", false, {}, {}}},
        {"capitals cut too", "Ok <GMAIL to=", MessageStatus::sending, {"Ok ", false, {}, {}}},
        {"an opening without its angle bracket cuts", "Ok <slack to", MessageStatus::sending, {"Ok ", false, {}, {}}},
        {"a calendar-events block that has begun",
         "Your week:\n<calendar_events>\n<range> this week </range>\n<events>[{\"id\":\"1\"},{\"id\":\"2",
         MessageStatus::sending,
         {"Your week:", true, QStringLiteral("this week"), 2}},
        {"an unclosed range and no ids", "x<calendar_events><range>this", MessageStatus::sending, {"x", true, {}, {}}},
        {"a blank range", "x<calendar_events><range>  </range>", MessageStatus::sending, {"x", true, {}, {}}},
        {"an opening with attributes is not recognised",
         "x <calendar_events range=\"a\">",
         MessageStatus::sending,
         {"x <calendar_events range=\"a\">", false, {}, {}}},
        {"a finished block of another tag goes",
         "a<task><ask>x</ask></task>b",
         MessageStatus::sending,
         {"ab", false, {}, {}}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(StreamingTags::scan(c.body, c.status), c.expected) << c.name;
}

// Over the whole kind table: no card's tag shows as markup, neither while it streams nor once the
// reply is finished with the tag left in it.
TEST(StreamingTags, NoCardTagOfTheKindTableShowsWhileItStreamsOrAfter)
{
    // The loop reads the table itself, so a kind added there is checked here without a new row.
    for (const CardKindTable::Entry &entry : CardKindTable::entries()) {
        if (entry.kind == MessageKind::calendarEventsView)
            continue; // its facts show while it streams (ScanTable)
        const QString opening = u'<' + entry.tag + u'>';
        const QString streaming = QStringLiteral("Sure.\n") + opening + QStringLiteral("\n<title>Lunch");
        EXPECT_EQ(StreamingTags::scan(streaming, MessageStatus::sending).visibleBody, QStringLiteral("Sure.\n"))
            << qPrintable(entry.tag);
        // Removing the block leaves the line feed before it and the one after it. That makes two
        // in a row, which finalize keeps, as it shortens runs of three.
        const QString finished = streaming + QStringLiteral("</title>\n</") + entry.tag + QStringLiteral(">\nDone.");
        EXPECT_EQ(MessageSanitizer::finalize(finished), QStringLiteral("Sure.\n\nDone.")) << qPrintable(entry.tag);
    }
}
