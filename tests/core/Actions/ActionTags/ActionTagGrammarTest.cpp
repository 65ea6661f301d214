/*
 * Pins down how tag text in a reply is read: elements and attributes become TagFields, some
 * stretches count as literal text, and openings that are never closed get cut. The later tests
 * cover what is made of such fields, namely dates with an offset and the task data built from
 * them. Most tests are tables whose rows carry a name or text that is printed on failure, so a
 * broken rule can be told from its row.
 */
#include "core/Actions/ActionTags/ActionTagGrammar.h"
#include "core/Actions/ActionTags/TagDates.h"
#include "core/Chat/Payloads/TaskPayloads.h"

#include <QTimeZone>

#include <gtest/gtest.h>

using namespace quillstead;

namespace {

TagFields fields(std::initializer_list<std::pair<const char *, const char *>> pairs)
{
    TagFields out;
    for (const auto &[key, value] : pairs)
        out.insert(QString::fromUtf8(key), QString::fromUtf8(value));
    return out;
}

} // namespace

// Names and values follow different rules. An opening name is lowered, so <To>Ann</To> gives
// to=Ann, but the closing name must repeat the opening letter for letter, so <to>Ann</TO> gives
// nothing. Values keep their letters and lose only the outer whitespace.
TEST(ActionTagGrammar, ParseFieldsTable)
{
    struct Case
    {
        const char *name;
        QString inner;
        TagFields expected;
    };
    // Only the outermost level is read: the nested row yields the key outer with the raw text
    // <inner>x</inner> and no key inner. Entities also pass through unchanged, so a caller that
    // needs plain text has to decode them itself.
    const std::vector<Case> cases = {
        {"the last of a repeated key wins", "<to>Ann</to><to>Bea</to>", fields({{"to", "Bea"}})},
        {"a capitalised name is lowered", "<To>Ann</To>", fields({{"to", "Ann"}})},
        {"closing in another case is no field", "<to>Ann</TO>", {}},
        {"values are trimmed", "<body>\n  hi there \n</body>", fields({{"body", "hi there"}})},
        {"an empty element is the empty value", "<cc></cc>", fields({{"cc", ""}})},
        {"a nested element stays in its parent", "<outer><inner>x</inner></outer>",
         fields({{"outer", "<inner>x</inner>"}})},
        {"an opening with an attribute is no field", "<to a=\"1\">Ann</to>", {}},
        {"a name starting with a digit is no field", "<1to>Ann</1to>", {}},
        {"a hyphen belongs to the name", "<due-iso>2025</due-iso>", fields({{"due-iso", "2025"}})},
        {"nothing is decoded", "<body>a &amp; b</body>", fields({{"body", "a &amp; b"}})},
        {"text around elements is ignored", "hi <to>Ann</to> bye", fields({{"to", "Ann"}})},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ActionTagGrammar::parseFields(c.inner), c.expected) << c.name;
}

// A value counts only in quotes and ends at the same kind of quote that opened it. In the first
// row c=3 is dropped and the second a replaces the first, which leaves a=4 and b=2; in name="it's"
// the apostrophe is ordinary text.
TEST(ActionTagGrammar, ParseTagAttributesTable)
{
    struct Case
    {
        const char *name;
        QString text;
        TagFields expected;
    };
    const std::vector<Case> cases = {
        {"quotes of both kinds, unquoted ignored, last wins", "a=\"1\" b='2' c=3 a=\"4\"",
         fields({{"a", "4"}, {"b", "2"}})},
        {"an upper-case name is lowered", "TO=\"Ann\"", fields({{"to", "Ann"}})},
        {"apostrophes inside double quotes", "name=\"it's\"", fields({{"name", "it's"}})},
        {"empty text", "   ", {}},
        {"spaces around the equals sign", "id = 'x'", fields({{"id", "x"}})},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ActionTagGrammar::parseTagAttributes(c.text), c.expected) << c.name;
}

TEST(ActionTagGrammar, ParseAttributeAndInnerValue)
{
    // The search for range also matches the end of date_range, and the first match wins, so the
    // result is x and not y.
    EXPECT_EQ(ActionTagGrammar::parseAttribute(u"date_range=\"x\" range=\"y\"", QStringLiteral("range")),
              QStringLiteral("x"));
    // Attribute values keep their outer blanks, unlike the values of innerTagValue, which are
    // trimmed.
    EXPECT_EQ(ActionTagGrammar::parseAttribute(u"range=' this week '", QStringLiteral("range")),
              QStringLiteral(" this week "));
    EXPECT_EQ(ActionTagGrammar::parseAttribute(u"other=\"x\"", QStringLiteral("range")), std::nullopt);

    EXPECT_EQ(ActionTagGrammar::innerTagValue(QStringLiteral("<CHANNEL> Email </channel>"), QStringLiteral("channel")),
              QStringLiteral("Email"));
    // A missing element compares equal to an empty string, whereas a missing attribute gives
    // nullopt.
    EXPECT_EQ(ActionTagGrammar::innerTagValue(QStringLiteral("<to>x</to>"), QStringLiteral("channel")), QString());
}

TEST(ActionTagGrammar, LiteralRegionsFollowTheReading)
{
    using Reading = ActionTagGrammar::Reading;
    const QString text = QStringLiteral("> <gmail>\n`<task>`\nsee `<slack>");
    // Ranges are start and length. The quoted line fills 0 to 8 without its newline, and the
    // closed code span starts at 10 and is 8 long. The lone backtick at 23 opens nothing in the
    // default reading.
    EXPECT_EQ(ActionTagGrammar::literalRegions(text), (QList<MarkdownRange>{{0, 9}, {10, 8}}));
    // While a reply is still streaming, the closing backtick may yet arrive, so the open span
    // counts as literal up to the end of the text: 8 characters from 23.
    EXPECT_EQ(ActionTagGrammar::literalRegions(text, Reading::streamingReply),
              (QList<MarkdownRange>{{0, 9}, {10, 8}, {23, 8}}));
    EXPECT_TRUE(ActionTagGrammar::literalRegions(text, Reading::whole).isEmpty());
}

// An opening is an orphan when no closing of the same name and letter case follows it. The text is
// then cut from that opening to its end and trimmed, and one failed action named after the tag is
// logged. Code spans, fences, self-closing forms and names outside the known list are left alone.
TEST(ActionTagGrammar, OrphanOpeningsTable)
{
    const QHash<QString, QString> orphan{{QStringLiteral("error"), QStringLiteral("orphan_opening")}};
    struct Case
    {
        const char *name;
        QString text;
        QString expected;
        QStringList kinds;
    };
    // Names are examined in a fixed order, not by position. In "x <calendar>1 y <slack>2" slack is
    // cut first, leaving "x <calendar>1 y", and calendar then leaves "x", so two actions are
    // logged. With slack in front, its cut already takes the calendar opening away and only one is
    // logged.
    const std::vector<Case> cases = {
        {"an unclosed gmail is cut with trailing space", "Sure.\n\n<gmail><to>a</to>", "Sure.", {"gmail_truncated"}},
        {"inside an inline span it stays", "Use `<gmail>` here", "Use `<gmail>` here", {}},
        {"inside a fence it stays", "```\n<gmail><to>a</to>\n```", "```\n<gmail><to>a</to>\n```", {}},
        {"a tag outside the list stays", "Hi <message><to>a", "Hi <message><to>a", {}},
        {"closed later, even after other tags", "<slack>a<x/>b</slack> ok", "<slack>a<x/>b</slack> ok", {}},
        {"a self-closing form is no opening", "a <task/> b", "a <task/> b", {}},
        {"an opening holding a slash is no opening", "a <drive href=\"a/b\"> b", "a <drive href=\"a/b\"> b", {}},
        {"a longer name is not the shorter one", "a <gmail_modify>", "a", {"gmail_modify_truncated"}},
        {"two names: the earlier cut removes the later opening", " x <slack>1 <calendar>2", "x", {"slack_truncated"}},
        {"two names cut one after the other",
         "x <calendar>1 y <slack>2",
         "x",
         {"slack_truncated", "calendar_truncated"}},
        {"events_card is examined last", "a <events_card range=\"x\">", "a", {"events_card_truncated"}},
        {"closing in another case does not close", "a <task>x</TASK>", "a", {"task_truncated"}},
        {"the second opening after the last closing is the orphan",
         "<task>1</task> mid <task>2",
         "<task>1</task> mid",
         {"task_truncated"}},
    };
    for (const Case &c : cases) {
        const ActionTagGrammar::OrphanCut cut = ActionTagGrammar::stripOrphanTagOpenings(c.text);
        EXPECT_EQ(cut.text, c.expected) << c.name;
        // The kinds are compared as a list, so the order in which the cuts were made is checked as
        // well as their number.
        QStringList kinds;
        for (const ActionLog &entry : cut.actions) {
            kinds.append(entry.kind);
            EXPECT_FALSE(entry.success) << c.name;
            EXPECT_EQ(entry.details, orphan) << c.name;
            EXPECT_TRUE(entry.resultLine.isEmpty()) << c.name;
        }
        EXPECT_EQ(kinds, c.kinds) << c.name;
    }
}

// The whole string must match: a T between date and time, seconds, and an offset written as Z or
// with a colon. A trailing newline is enough to fail, so callers have to trim first. A date that
// does not exist, such as 30 February, is refused too.
TEST(TagDates, InternetDateTimesTable)
{
    struct Case
    {
        const char *text;
        bool valid;
    };
    const std::vector<Case> cases = {
        {"2025-03-04T10:00:00Z", true},         {"2025-03-04T10:00:00.250+02:00", true},
        {"2025-03-04T10:00:00-05:30", true},    {"2025-03-04T10:00:00", false},
        {"2025-03-04 10:00:00+02:00", false},   {"2025-03-04T10:00+02:00", false},
        {"2025-02-30T10:00:00Z", false},        {"2025-03-04T10:00:00+0200", false},
        {"2025-03-04T10:00:00+02:00\n", false}, {"", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TagDates::validateIso8601WithOffset(QString::fromUtf8(c.text)), c.valid) << c.text;
    // 12:00 at +02:00 is 10:00 UTC. QDateTime equality compares instants, so the result may keep
    // its own offset and still pass.
    EXPECT_EQ(TagDates::parseIso8601WithOffset(u"2025-03-04T12:00:00+02:00"),
              QDateTime(QDate(2025, 3, 4), QTime(10, 0), QTimeZone::utc()));
}

// The ask decides whether there is a task at all: missing or blank gives nullopt, even beside a
// valid due date. A due date that cannot be read is dropped and the task kept. Both fields are
// trimmed before use, and 11:00 at +02:00 equals the expected 09:00 UTC.
TEST(TaskMeta, FromFieldsTable)
{
    const QDateTime due(QDate(2025, 3, 4), QTime(9, 0), QTimeZone::utc());
    struct Case
    {
        const char *name;
        TagFields fields;
        std::optional<TaskMeta> expected;
    };
    const std::vector<Case> cases = {
        {"no ask", fields({{"task_due_iso", "2025-03-04T09:00:00Z"}}), std::nullopt},
        {"blank ask", fields({{"task_ask", "  \n"}}), std::nullopt},
        {"ask and due", fields({{"task_ask", " Send deck "}, {"task_due_iso", " 2025-03-04T09:00:00Z "}}),
         TaskMeta{QStringLiteral("Send deck"), due, std::nullopt}},
        {"fractional due", fields({{"task_ask", "a"}, {"task_due_iso", "2025-03-04T11:00:00.000+02:00"}}),
         TaskMeta{QStringLiteral("a"), due, std::nullopt}},
        {"a due that does not parse is left out", fields({{"task_ask", "a"}, {"task_due_iso", "tomorrow"}}),
         TaskMeta{QStringLiteral("a"), std::nullopt, std::nullopt}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TaskMeta::fromFields(c.fields), c.expected) << c.name;
}
