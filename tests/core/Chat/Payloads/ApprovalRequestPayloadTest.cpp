/*
 * Builds approval batches in memory and checks the label fallback, the selection of items by
 * decision, the encoded JSON and payload equality. The helpers item and batch fill in fixed
 * values, so a test names only what it varies, and ids reduces a list to its ids so that content
 * and order are compared together.
 */
#include "core/Chat/Payloads/ApprovalRequestPayload.h"
#include "tests/core/Chat/Payloads/PayloadJsonSupport.h"

#include <gtest/gtest.h>

using namespace quillstead;
using namespace quillstead::test;

namespace {

using Decision = ApprovalRequestPayload::Decision;
using Item = ApprovalRequestPayload::Item;

// Title, optional detail and fields are the same for all items made here, so they differ by id and
// decision alone.
Item item(const char *id, Decision decision)
{
    return Item{QString::fromUtf8(id), QStringLiteral("t"), std::nullopt, {}, decision};
}

ApprovalRequestPayload batch(QList<Item> items, std::optional<QString> actionLabel = std::nullopt)
{
    return ApprovalRequestPayload(QStringLiteral("Send these?"), std::nullopt, std::move(actionLabel), std::move(items),
                                  ProposalStatus::pending, std::nullopt);
}

QStringList ids(const QList<Item> &items)
{
    QStringList out;
    for (const Item &i : items)
        out.append(i.id);
    return out;
}

TEST(ApprovalRequestPayload, ActionLabelFallsBackToApprove)
{
    EXPECT_EQ(batch({}).resolvedActionLabel(), QStringLiteral("Approve"));
    EXPECT_EQ(batch({}, QString()).resolvedActionLabel(), QStringLiteral("Approve"));
    // A label of whitespace alone counts as absent. A real label loses its outer blanks and keeps
    // the one between its words.
    EXPECT_EQ(batch({}, QStringLiteral(" \n\t ")).resolvedActionLabel(), QStringLiteral("Approve"));
    EXPECT_EQ(batch({}, QStringLiteral("\n Send all \n")).resolvedActionLabel(), QStringLiteral("Send all"));
}

TEST(ApprovalRequestPayload, PendingAndApprovedItemsKeepTheirOrder)
{
    // The skipped c stands between the approved b and d, so the result shows both that c is left
    // out and that the order survives.
    const ApprovalRequestPayload mixed = batch({item("a", Decision::pending), item("b", Decision::approved),
                                                item("c", Decision::skipped), item("d", Decision::approved)});
    EXPECT_EQ(ids(mixed.approvedItems()), QStringList({"b", "d"}));
    EXPECT_EQ(ids(mixed.pendingItems()), QStringList({"a"}));

    // Skipped items belong to neither list, so a batch can have both lists empty and still hold
    // items.
    const ApprovalRequestPayload skipped = batch({item("a", Decision::skipped), item("b", Decision::skipped)});
    EXPECT_TRUE(skipped.pendingItems().isEmpty());
    EXPECT_TRUE(skipped.approvedItems().isEmpty());
}

TEST(ApprovalRequestPayload, WritesOnlyRequiredKeysWhenOptionalsAreAbsent)
{
    const ApprovalRequestPayload payload = batch({item("a", Decision::pending)});
    // Both sides are JSON objects, so key order and line breaks in the literal do not matter. The
    // empty fields list is still written as [], while absent optionals leave no key.
    EXPECT_EQ(encodedObject(payload), jsonObject(R"({"title":"Send these?","status":"pending",
        "items":[{"id":"a","title":"t","fields":[],"decision":"pending"}]})"));
}

TEST(ApprovalRequestPayload, AFieldIsKnownByItsLabelAndItsValueCounts)
{
    ApprovalRequestPayload a = batch({Item{QStringLiteral("i"),
                                           QStringLiteral("t"),
                                           std::nullopt,
                                           {{QStringLiteral("To"), QStringLiteral("ana"), false, true}},
                                           Decision::pending}});
    EXPECT_EQ(a.items[0].fields[0].id(), QStringLiteral("To"));
    // The copy changes nothing but the value. The label, and with it the field's id, stays equal,
    // so the payloads differ only if equality looks at more than the id.
    ApprovalRequestPayload b = a;
    b.items[0].fields[0].value = QStringLiteral("bo");
    EXPECT_NE(a, b);
}

} // namespace
