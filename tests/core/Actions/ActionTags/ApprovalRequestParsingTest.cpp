/*
 * Feeds approval tags to the parser and checks both outcomes: a payload whose items have their
 * defaults filled in, or one line saying why the tag was refused. The title and the JSON text in
 * items_json are the required fields; the helper builds a tag from just these two.
 */
#include "core/Actions/ActionTags/ApprovalRequestParsing.h"

#include <gtest/gtest.h>

using namespace quillstead;

namespace {

TagFields tag(const QString &title, const QString &items)
{
    return {{QStringLiteral("title"), title}, {QStringLiteral("items_json"), items}};
}

} // namespace

// Blank counts as missing. A value of the wrong type, such as the number 3, makes the whole JSON
// invalid, while an item with nothing to show is merely dropped. The tag is refused for that only
// when no item is left.
TEST(ApprovalRequestParsing, RefusalLines)
{
    struct Case
    {
        const char *name;
        TagFields fields;
        QString line;
    };
    const std::vector<Case> cases = {
        {"no title",
         {{QStringLiteral("items_json"), QStringLiteral(R"([{"title":"a"}])")}},
         "_✗ approval tag needs a title_"},
        {"a blank title", tag("  ", R"([{"title":"a"}])"), "_✗ approval tag needs a title_"},
        {"blank items", tag("T", " \n "), "_✗ approval tag had no items_json_"},
        {"an object, not an array", tag("T", R"({"title":"a"})"), "_✗ approval tag had invalid items_json_"},
        {"a number for a value", tag("T", R"([{"fields":[{"label":"a","value":3}]}])"),
         "_✗ approval tag had invalid items_json_"},
        {"no items", tag("T", "[]"), "_✗ approval tag had no usable items_"},
        {"items with nothing to show", tag("T", R"([{"title":" ","fields":[{"label":" ","value":"x"}]}])"),
         "_✗ approval tag had no usable items_"},
    };
    for (const Case &c : cases) {
        const auto result = ApprovalRequestParsing::parse(c.fields);
        // ASSERT, because the next line dereferences the result.
        ASSERT_TRUE(result.errorLine()) << c.name;
        EXPECT_EQ(*result.errorLine(), c.line) << c.name;
    }
}

// Labels, titles and ids are trimmed, but field values are kept as sent, so " ann " keeps its
// blanks. A field without a label is dropped.
TEST(ApprovalRequestParsing, ItemsTakeTheirPositionAndFieldDefaults)
{
    TagFields fields = tag(QStringLiteral(" Send these "),
                           QStringLiteral(R"([
        {"title":" "},
        {"subtitle":" s ","fields":[{"label":" To ","value":" ann "},{"label":"","value":"x"},
                                    {"label":"Body","value":"%1"},{"label":"Note","value":"a\nb","multiline":false,
                                     "editable":false},{"label":"Empty","value":null}]},
        {"id":" x7 ","title":" Third "}])")
                               .arg(QString(121, u'w')));
    // A blank summary becomes nullopt, so it reads the same as one that was not sent.
    fields.insert(QStringLiteral("summary"), QStringLiteral("  "));
    fields.insert(QStringLiteral("action_label"), QStringLiteral(" Send "));
    const auto result = ApprovalRequestParsing::parse(fields);
    ASSERT_TRUE(result.payload());
    const ApprovalRequestPayload &payload = *result.payload();
    EXPECT_EQ(payload.title, QStringLiteral("Send these"));
    EXPECT_EQ(payload.summary, std::nullopt);
    EXPECT_EQ(payload.actionLabel, QStringLiteral("Send"));
    ASSERT_EQ(payload.items.size(), 2);
    // The dropped first item still counts for the generated id and title.
    EXPECT_EQ(payload.items[0].id, QStringLiteral("item-2"));
    EXPECT_EQ(payload.items[0].title, QStringLiteral("Item 2"));
    EXPECT_EQ(payload.items[0].subtitle, QStringLiteral("s"));
    // Without a flag, the value decides multiline: 121 characters turn it on, a short one does
    // not. An explicit false wins even over a value with a line break. Fields are editable unless
    // told otherwise, and a null value becomes empty text.
    EXPECT_EQ(payload.items[0].fields,
              (QList<ApprovalRequestPayload::Field>{{"To", " ann ", false, true},
                                                    {"Body", QString(121, u'w'), true, true},
                                                    {"Note", "a\nb", false, false},
                                                    {"Empty", "", false, true}}));
    EXPECT_EQ(payload.items[1].id, QStringLiteral("x7"));
    EXPECT_EQ(payload.items[1].title, QStringLiteral("Third"));
    // Parsing leaves the decision open.
    EXPECT_EQ(payload.items[1].decision, ApprovalRequestPayload::Decision::pending);
}
