/*
 * Checks the texts an approval card derives from its payload: the status word, the confirm
 * button's label, the summary after applying, and the one-line preview of an item. The first test
 * runs a table of payloads, built by a small helper, through three functions at once. The second
 * follows one item while user edits are laid over its stored field values.
 */
#include "core/Chat/Presentation/ApprovalCardRules.h"

#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace quillstead;

namespace {

using Decision = ApprovalRequestPayload::Decision;
using Field = ApprovalRequestPayload::Field;
using Item = ApprovalRequestPayload::Item;

// Builds one item for each decision, with ids "i0", "i1" and so on in list order. Tests can then
// describe a card by its decisions alone.
ApprovalRequestPayload request(const QList<Decision> &decisions, ProposalStatus status = ProposalStatus::pending,
                               std::optional<QString> actionLabel = std::nullopt)
{
    QList<Item> items;
    for (qsizetype i = 0; i < decisions.size(); ++i)
        items.append({QStringLiteral("i%1").arg(i), QStringLiteral("Item %1").arg(i), std::nullopt, {}, decisions[i]});
    return {QStringLiteral("Send invites"), std::nullopt, std::move(actionLabel), items, status, std::nullopt};
}

TEST(ApprovalCardRulesTest, StatusWordConfirmLabelAndAppliedSummary)
{
    const auto A = Decision::approved;
    const auto P = Decision::pending;
    const auto S = Decision::skipped;
    struct Row
    {
        const char *name;
        ApprovalRequestPayload payload;
        QString status;
        QString confirm;
        QString applied;
    };
    // The count appears in the confirm label when the card has more than one item and at least one
    // is approved, so {A, S} gives "Approve 1" but {A} gives plain "Approve". The summary counts
    // what is not approved as skipped, pending items too: {A, A, A, P, S} gives "3 approved, 2
    // skipped". The approved/total status is shown while the proposal is pending; later states
    // have their own words.
    const Row rows[] = {
        {"one item reads review, its label bare even approved",
         request({A}, ProposalStatus::pending, QStringLiteral("Send")), QStringLiteral("review"),
         QStringLiteral("Send"), QStringLiteral("1 approved")},
        {"no items", request({}), QStringLiteral("no items"), QStringLiteral("Approve"), QStringLiteral("0 approved")},
        {"blank label, three of five approved", request({A, A, A, P, S}, ProposalStatus::pending, QStringLiteral("  ")),
         QStringLiteral("3/5 approved"), QStringLiteral("Approve 3"), QStringLiteral("3 approved, 2 skipped")},
        {"label trimmed, none approved", request({P, S}, ProposalStatus::pending, QStringLiteral(" Send ")),
         QStringLiteral("0/2 approved"), QStringLiteral("Send"), QStringLiteral("0 approved, 2 skipped")},
        {"all approved", request({A, A, A, A}, ProposalStatus::applied), QStringLiteral("handed off"),
         QStringLiteral("Approve 4"), QStringLiteral("4 approved")},
        {"executing", request({A, S}, ProposalStatus::executing), QStringLiteral("handing off"),
         QStringLiteral("Approve 1"), QStringLiteral("1 approved, 1 skipped")},
        {"failed", request({A}, ProposalStatus::failed), QStringLiteral("failed"), QStringLiteral("Approve"),
         QStringLiteral("1 approved")},
        {"rejected", request({S, S}, ProposalStatus::rejected), QStringLiteral("discarded"), QStringLiteral("Approve"),
         QStringLiteral("0 approved, 2 skipped")},
    };
    for (const Row &row : rows) {
        EXPECT_EQ(ApprovalCardRules::statusText(row.payload), row.status) << row.name;
        EXPECT_EQ(ApprovalCardRules::confirmLabel(row.payload), row.confirm) << row.name;
        EXPECT_EQ(ApprovalCardRules::appliedSummary(row.payload), row.applied) << row.name;
    }
}

TEST(ApprovalCardRulesTest, ShownValueAndPreviewLine)
{
    // The first field holds nothing but blanks and the second spans several lines, so one item
    // covers both passing over a field and flattening its text.
    const Item item{QStringLiteral("a"),
                    QStringLiteral("Ana"),
                    std::nullopt,
                    {Field{QStringLiteral("To"), QStringLiteral("  \n "), false, true},
                     Field{QStringLiteral("Body"), QStringLiteral("\nHi Ana,\nsee you\n"), true, true}},
                    Decision::pending};
    const ApprovalCardRules::Edits none;
    // "To" is blank and passed over. The lines of "Body" are then joined by spaces and its outer
    // line breaks dropped.
    EXPECT_EQ(ApprovalCardRules::previewLine(none, item)->text, QStringLiteral("Hi Ana, see you"));
    EXPECT_EQ(ApprovalCardRules::previewLine(none, item)->label, QStringLiteral("Body"));
    // The shown value keeps its line breaks; flattening belongs to the preview.
    EXPECT_EQ(ApprovalCardRules::shownValue(none, QStringLiteral("a"), item.fields[1]), item.fields[1].value);

    // An edit shows in place of the stored value, also when it is blank or equal to it.
    ApprovalCardRules::Edits typed;
    // Edits are looked up by item id first and field label second.
    typed[QStringLiteral("a")][QStringLiteral("To")] = QStringLiteral("ana@example.com");
    EXPECT_EQ(ApprovalCardRules::previewLine(typed, item)->text, QStringLiteral("ana@example.com"));
    // What the subtitle shows already is passed over.
    Item subtitled = item;
    subtitled.subtitle = QStringLiteral("ana@example.com");
    EXPECT_EQ(ApprovalCardRules::previewLine(typed, subtitled)->text, QStringLiteral("Hi Ana, see you"));
    typed[QStringLiteral("a")][QStringLiteral("To")] = QString();
    typed[QStringLiteral("a")][QStringLiteral("Body")] = QStringLiteral(" ");
    // Both fields now carry a blank edit. Neither falls back to its stored text, so there is
    // nothing left to preview.
    EXPECT_EQ(ApprovalCardRules::previewLine(typed, item), std::nullopt);
    // Another item's edit is not read.
    ApprovalCardRules::Edits other;
    other[QStringLiteral("b")][QStringLiteral("Body")] = QStringLiteral("nope");
    EXPECT_EQ(ApprovalCardRules::shownValue(other, QStringLiteral("a"), item.fields[1]), item.fields[1].value);
    // An item without fields has no preview either.
    EXPECT_EQ(ApprovalCardRules::previewLine(none, Item{QStringLiteral("c"), QStringLiteral("C"), {}, {}, {}}),
              std::nullopt);
}

} // namespace
