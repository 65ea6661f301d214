/*
 * Checks the three steps of JsonOutline on raw JSON bytes: containers() finds the brackets, then
 * members() and objectElements() read one container chosen by its index in that list. The later
 * calls need the same text the outline was made from, since the outline holds offsets into it.
 * Strings and backslash runs are placed around 64-byte boundaries, and malformed text must give an
 * empty optional.
 */
#include "core/Services/Coding/JsonOutline.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

using namespace quillstead;

namespace {

// Each container as "o@begin-end/depth" (o: object, a: array), in order.
QStringList described(const QList<JsonOutline::Container> &found)
{
    QStringList out;
    for (const JsonOutline::Container &c : found)
        out << QStringLiteral("%1@%2-%3/%4").arg(QChar(c.object ? u'o' : u'a')).arg(c.begin).arg(c.end).arg(c.depth);
    return out;
}

// Brackets, quotes and backslashes inside strings, and backslash runs, are where a scan that reads
// 64 bytes at a time can go wrong: every row is also tried shifted across a block boundary.
TEST(JsonOutline, ContainersStandWhereTheirBracketsAreWhateverTheStringsHold)
{
    struct Row
    {
        const char *name;
        QByteArray text;
        int maxDepth;
        // An empty list stands for text that containers() must refuse, not for an outline without
        // entries.
        QStringList expected; // at offset 0
    };
    // Ends are exclusive and the order is that of the opening brackets: in the nested row the
    // array opens at byte 5 and closes at byte 16, giving 5-17. With a depth limit of 1 the deeper
    // containers are left out, but their brackets must still balance.
    const QList<Row> rows = {
        {"nested", R"({"a":[1,{"b":[]}],"c":{}})", 9, {"o@0-25/0", "a@5-17/1", "o@8-16/2", "a@13-15/3", "o@22-24/1"}},
        {"down to a depth", R"({"a":[1,{"b":[]}],"c":{}})", 1, {"o@0-25/0", "a@5-17/1", "o@22-24/1"}},
        {"brackets in strings", R"({"[":"]}{","x":[]})", 9, {"o@0-18/0", "a@15-17/1"}},
        {"escaped quote", R"({"a":"\"]","b":[]})", 9, {"o@0-18/0", "a@15-17/1"}},
        {"escaped backslash before the quote", R"({"a":"\\","b":[]})", 9, {"o@0-17/0", "a@14-16/1"}},
        {"three backslashes", R"({"a":"\\\"[","b":[]})", 9, {"o@0-20/0", "a@17-19/1"}},
        {"array at the top", R"([{},[]])", 9, {"a@0-7/0", "o@1-3/1", "a@4-6/1"}},
        {"unclosed string", R"({"a":"])", 9, {}},
        {"unbalanced", R"({"a":[})", 9, {}},
        {"mismatched", R"({"a":[}])", 9, {}},
        {"closed too often", R"({}})", 9, {}},
        {"no container", R"("x")", 9, {}},
    };
    for (const Row &row : rows) {
        // Leading spaces move the text without changing its meaning. In the escaped quote row a
        // shift of 59 puts the opening quote of the value, byte 5, at byte 64, the first of the
        // second block.
        for (const int shift : {0, 1, 50, 58, 59, 60, 61, 62, 63, 64, 127, 200}) {
            SCOPED_TRACE(QStringLiteral("%1, shifted %2").arg(QLatin1String(row.name)).arg(shift).toStdString());
            const QByteArray text = QByteArray(shift, ' ') + row.text;
            const std::optional<QList<JsonOutline::Container>> found = JsonOutline::containers(text, row.maxDepth);
            if (row.expected.isEmpty()) {
                EXPECT_FALSE(found);
                continue;
            }
            ASSERT_TRUE(found);
            QStringList expected;
            for (const QString &c : row.expected) {
                // Splits "a@5-17/1" into a, 5, 17 and 1. Only the two offsets move with the shift,
                // while kind and depth stay as they are.
                const QStringList parts = c.split(QRegularExpression(QStringLiteral("[@\\-/]")));
                expected << QStringLiteral("%1@%2-%3/%4")
                                .arg(parts[0])
                                .arg(parts[1].toInt() + shift)
                                .arg(parts[2].toInt() + shift)
                                .arg(parts[3]);
            }
            EXPECT_EQ(described(*found), expected);
        }
    }
}

// A long string whose backslash runs end at every place of a block: the bracket after it counts only
// when the quote before it closes the string.
TEST(JsonOutline, ABackslashRunAtTheEndOfABlockEscapesTheFirstByteOfTheNext)
{
    // The run starts at byte 6 + pad, so these pads carry it across byte 64. With pad 57 and one
    // backslash, the backslash is byte 63 and the quote it escapes is byte 64.
    for (int pad = 0; pad < 70; ++pad) {
        for (int run = 1; run <= 4; ++run) {
            SCOPED_TRACE(QStringLiteral("pad %1, run %2").arg(pad).arg(run).toStdString());
            // {"a":"<pad x><run backslashes>" then, if the quote was escaped, more string and a quote.
            QByteArray text = "{\"a\":\"" + QByteArray(pad, 'x') + QByteArray(run, '\\');
            // Backslashes pair up from the left, so an odd run leaves one over to escape the
            // quote: three are an escaped backslash and then \". An even run leaves the quote free
            // to close the string.
            const bool escapesQuote = run % 2 == 1;
            // After an escaped quote the string goes on, so the bracket put there is mere text and
            // a further quote is needed to close.
            text += escapesQuote ? "\"[\"" : "\"";
            text += ",\"b\":[]}";
            const std::optional<QList<JsonOutline::Container>> found = JsonOutline::containers(text, 9);
            ASSERT_TRUE(found);
            // Just the outer object and the array of "b". A third entry would mean that the
            // bracket inside the string was counted.
            ASSERT_EQ(found->size(), 2);
            // The text ends in "[]}", so the opening bracket of the array stands three bytes
            // before the end.
            EXPECT_EQ(found->at(1).begin, text.size() - 3);
        }
    }
}

TEST(JsonOutline, MembersAndElementsReadAnObjectsOwnLevel)
{
    const QByteArray text = R"({ "items" : [ {"id":"a","decision":"approved","fields":[{"id":"inner"}]},
        {"decision":"sk\u0069pped","id":"b"}, {"id":"c","id":"d","decision":"pending"},
        {"id":"\u00e9","decision":7} ], "title":"T" })";
    // Depth 3 takes in the "fields" array but not the object inside it. Containers come in opening
    // order, so index 0 is the outer object and index 1 the "items" array, which the calls below
    // rely on.
    const std::optional<QList<JsonOutline::Container>> outline = JsonOutline::containers(text, 3);
    ASSERT_TRUE(outline);
    const std::optional<QList<JsonOutline::Member>> top = JsonOutline::members(text, *outline, 0);
    ASSERT_TRUE(top);
    ASSERT_EQ(top->size(), 2);
    EXPECT_EQ(top->at(0).key, "items");
    EXPECT_EQ(text[top->at(0).valueBegin], '[');
    EXPECT_EQ(top->at(1).key, "title");
    // The value range is half open and keeps the quotes of a string.
    EXPECT_EQ(text.sliced(top->at(1).valueBegin, top->at(1).valueEnd - top->at(1).valueBegin), "\"T\"");

    const std::optional<QList<JsonOutline::Element>> elements
        = JsonOutline::objectElements(text, *outline, 1, {"id", "decision"});
    ASSERT_TRUE(elements);
    ASSERT_EQ(elements->size(), 4);
    // Results stand in the order of the keys asked for: 0 is "id", 1 is "decision". A null view
    // means that no plain value was taken, which is not the same as an empty string.
    const auto plain = [&](qsizetype element, qsizetype key) {
        const QByteArrayView value = elements->at(element).plainStrings[key];
        return value.isNull() ? QStringLiteral("<none>") : QString::fromLatin1(value);
    };
    struct Row
    {
        const char *name;
        qsizetype element;
        QString id;
        QString decision;
    };
    // Keys are judged one by one: the third item repeats its "id" and yields none, yet its
    // "decision" is still read.
    const QList<Row> rows = {
        {"the inner id is not the item's", 0, QStringLiteral("a"), QStringLiteral("approved")},
        {"an escape is left to the decoder", 1, QStringLiteral("b"), QStringLiteral("<none>")},
        {"a repeated key is left to the decoder", 2, QStringLiteral("<none>"), QStringLiteral("pending")},
        {"not plain ASCII, not a string", 3, QStringLiteral("<none>"), QStringLiteral("<none>")},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(plain(row.element, 0), row.id);
        EXPECT_EQ(plain(row.element, 1), row.decision);
    }

    // The brackets balance in all of these, so containers() accepts them. It is objectElements()
    // that must refuse the whole array over a number, a nested array, a trailing comma or a
    // missing one.
    for (const QByteArray &notObjects :
         {QByteArray(R"({"items":[{},3]})"), QByteArray(R"({"items":[3,{}]})"), QByteArray(R"({"items":[{},[]]})"),
          QByteArray(R"({"items":[{},]})"), QByteArray(R"({"items":[{}{}]})")}) {
        SCOPED_TRACE(notObjects.constData());
        const std::optional<QList<JsonOutline::Container>> other = JsonOutline::containers(notObjects, 3);
        ASSERT_TRUE(other);
        EXPECT_FALSE(JsonOutline::objectElements(notObjects, *other, 1, {"id"}));
    }
}

} // namespace
