/*
 * Checks the approval card's own reading of a payload against the full decoder. The same bytes go
 * through ApprovalRequestItems::of and ProposalPayloadKinds::decodeAs, and both must agree on
 * whether the text is readable, on the request's own fields and on its items. The helpers splice
 * JSON by hand, so that rows can hold escapes, repeated keys and cut-off text in an exact
 * spelling. A last test pins the case where the two differ: an item with a field the decoder
 * refuses.
 */
#include "app/Main/Thread/Cards/ApprovalRequestItems.h"

#include "core/Chat/Payloads/ProposalPayloadKinds.h"

#include <gtest/gtest.h>

using namespace quillstead;

namespace {

using Decision = ApprovalRequestPayload::Decision;

// The label is spliced in unescaped, so it must already be valid inside a JSON string.
QByteArray field(const char *label)
{
    return QByteArray(R"({"label":")") + label + R"(","value":"v","multiline":false,"editable":true})";
}

// The title is "T " plus the id, which the second test relies on when it expects "T a". `fields`
// is the inside of the array, with its commas already in place.
QByteArray item(const char *id, const char *decision, const QByteArray &fields = field("Email"))
{
    return QByteArray(R"({"id":")") + id + R"(","title":"T )" + id + R"(","fields":[)" + fields + R"(],"decision":")"
        + decision + "\"}";
}

// `items` is the inside of the array and may be empty. `rest` follows a comma, so it needs at
// least one member, written without braces.
QByteArray payload(const QByteArray &items, const QByteArray &rest = R"("status":"pending")")
{
    return R"({"title":"Invites","items":[)" + items + "]," + rest + "}";
}

// Whatever the outline reads or leaves to the decoder, the card reads what the decoder reads.
TEST(ApprovalRequestItems, ReadsEveryPayloadAsTheDecoderDoes)
{
    struct Row
    {
        const char *name;
        QByteArray text;
    };
    // Rows carry no expected result. The decoder's answer is the reference, whether it accepts the
    // text or refuses it.
    const QList<Row> rows = {
        {"plain", payload(item("a", "approved") + "," + item("b", "skipped") + "," + item("c", "pending"))},
        {"no items", payload("")},
        {"blanks everywhere",
         "\n{ \"title\" : \"Invites\" ,\n \"items\" : [ " + item("a", "pending") + " ,\n " + item("b", "approved")
             + " ] , \"status\" : \"applied\" }\n"},
        {"escaped id", payload(R"({"id":"\u0061","title":"T","fields":[],"decision":"approved"})")},
        {"escaped decision", payload(R"({"id":"a","title":"T","fields":[],"decision":"approv\u0065d"})")},
        {"repeated decision",
         payload(R"({"id":"a","title":"T","fields":[],"decision":"skipped","decision":"approved"})")},
        {"brackets and quotes in texts",
         payload(R"({"id":"a]","title":"T \"{[\\","subtitle":"}","fields":[],"decision":"pending"})")},
        {"a lone surrogate in a title", payload(R"({"id":"a","title":"\ud800 x","fields":[],"decision":"pending"})")},
        {"summary and label", payload(item("a", "approved"), R"("status":"failed","summary":"S","actionLabel":"Go")")},
        {"unknown decision", payload(item("a", "maybe"))},
        {"no decision", payload(R"({"id":"a","title":"T","fields":[]})")},
        {"an id that is a number", payload(R"({"id":1,"title":"T","fields":[],"decision":"pending"})")},
        {"an item that is not an object", payload(item("a", "pending") + ",3")},
        {"items not an array", R"({"title":"T","items":{},"status":"pending"})"},
        {"no status", payload(item("a", "pending"), R"("summary":"S")")},
        {"no title", R"({"items":[],"status":"pending"})"},
        {"an array", "[]"},
        {"cut short", payload(item("a", "pending")).chopped(2)},
        {"text after it", payload(item("a", "pending")) + "x"},
        {"repeated items", R"({"title":"T","items":[],"items":[],"status":"pending"})"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const std::optional<ApprovalRequestPayload> whole
            = ProposalPayloadKinds::decodeAs<ApprovalRequestPayload>(row.text);
        const std::shared_ptr<const ApprovalRequestItems> read = ApprovalRequestItems::of(row.text);
        // Both must refuse or both accept. A mismatch stops the test here, before `read` could be
        // used as null below.
        ASSERT_EQ(bool(read), bool(whole));
        if (!whole)
            continue;
        ApprovalRequestPayload own = read->request();
        // request() is compared as the payload without its items, so the decoder's copy drops them
        // first; the items are compared one by one further down.
        ApprovalRequestPayload expectedOwn = *whole;
        expectedOwn.items.clear();
        EXPECT_EQ(own, expectedOwn);
        ASSERT_EQ(read->count(), whole->items.size());
        EXPECT_EQ(read->counted().approvedItems().size(), whole->approvedItems().size());
        EXPECT_EQ(read->counted().pendingItems().size(), whole->pendingItems().size());
        for (qsizetype i = 0; i < whole->items.size(); ++i) {
            EXPECT_EQ(read->id(i), whole->items[i].id) << i;
            EXPECT_EQ(read->counted().items[i].decision, whole->items[i].decision) << i;
            EXPECT_EQ(read->item(i), whole->items[i]) << i;
            // Finding an item by id gives back its own position because no readable row repeats an
            // id among its items.
            EXPECT_EQ(read->indexOf(whole->items[i].id), i);
        }
    }
}

// The one place the reading and the decoder part: an item is read whole only for its row, so one
// the decoder refuses no longer makes the whole card unreadable; its row shows what was read.
TEST(ApprovalRequestItems, AnItemTheDecoderRefusesStandsAsItsIdAndDecision)
{
    const QByteArray text = payload(item("a", "approved") + ","
                                    + R"({"id":"b","title":"T","fields":[{"label":"x"}],"decision":"skipped"})");
    // Proves the premise: the field of "b" has a label and nothing else, and that alone makes the
    // decoder refuse the whole text, the good item "a" included.
    ASSERT_FALSE(ProposalPayloadKinds::decodeAs<ApprovalRequestPayload>(text));
    const std::shared_ptr<const ApprovalRequestItems> read = ApprovalRequestItems::of(text);
    ASSERT_TRUE(read);
    ASSERT_EQ(read->count(), 2);
    EXPECT_EQ(read->item(0).title, QStringLiteral("T a"));
    const ApprovalRequestPayload::Item &refused = read->item(1);
    EXPECT_EQ(refused.id, QStringLiteral("b"));
    EXPECT_EQ(refused.decision, Decision::skipped);
    EXPECT_TRUE(refused.title.isEmpty());
    EXPECT_TRUE(refused.fields.isEmpty());
}

} // namespace
