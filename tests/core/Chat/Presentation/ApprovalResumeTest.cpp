/*
 * Checks the message that reports a user's approval decisions back to the assistant. A table
 * compares whole texts, so wording, blank lines and numbering are all pinned, and a change to any
 * of them has to be made here as well. With at least one approved item the message carries
 * instructions and a numbered list; with none it is a short request to stop. A separate test
 * covers how long and multi-line field values are laid out.
 */
#include "core/Chat/Presentation/ApprovalResume.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace quillstead;
using Item = ApprovalRequestPayload::Item;
using Field = ApprovalRequestPayload::Field;
using Decision = ApprovalRequestPayload::Decision;

namespace {

// Begins with a space because it directly follows the action label in lower case, as in "send" + "
// them.".
const QString instructions = QStringLiteral(
    " them. The values below are AUTHORITATIVE: I may have edited them, so use this text verbatim and do NOT fall "
    "back to what you drafted earlier. Work through them at a human pace rather than all at once, and do whatever "
    "logging or record-keeping the task called for as you go. These are already approved \u2014 don't ask me again "
    "for them. If one fails, note it, keep going, and tell me at the end what landed and what didn't.");

// The id is the title in lower case, so titles that differ in case alone would share an id within
// a request.
Item item(const QString &title, Decision decision, QList<Field> fields = {},
          std::optional<QString> subtitle = std::nullopt)
{
    return Item{title.toLower(), title, subtitle, fields, decision};
}

// The second argument never turns up in the expected texts; as those are compared whole, a builder
// that printed it would fail.
ApprovalRequestPayload request(QList<Item> items, std::optional<QString> actionLabel = QStringLiteral("Send"))
{
    return ApprovalRequestPayload(QStringLiteral("Outreach"), QStringLiteral("not shown"), actionLabel, items,
                                  ProposalStatus::pending, std::nullopt);
}

} // namespace

TEST(ApprovalResumeTest, TextsByDecisions)
{
    struct Row
    {
        const char *name;
        ApprovalRequestPayload payload;
        QString text;
    };
    const Field to{QStringLiteral("To"), QStringLiteral("ann@example.com"), false, true};
    // The label is trimmed and put in lower case, "  Post NOW " becoming "post now", and a blank
    // one falls back to "approve". Beside an approved item, a pending one counts in the total but
    // gets no skipped note or section: {A approved, P pending} gives "1 of 2 items" and nothing
    // more about P. When nothing is approved, undecided items are reported as skipped. An empty
    // subtitle adds no dash after the title.
    const std::vector<Row> rows{
        {"one of one", request({item(QStringLiteral("Mail Ann"), Decision::approved, {to})}),
         QStringLiteral("You approved 1 of 1 item from \"Outreach\".\n\nCarry out the approved items now \u2014 send")
             + instructions + QStringLiteral("\n\n--- APPROVED (1) ---\n\n1. Mail Ann\n   To: ann@example.com\n")},
        {"two approved, one skipped",
         request({item(QStringLiteral("A"), Decision::approved, {}, QStringLiteral("first")),
                  item(QStringLiteral("B"), Decision::skipped), item(QStringLiteral("C"), Decision::approved)},
                 QStringLiteral("  Post NOW ")),
         QStringLiteral("You approved 2 of 3 items from \"Outreach\" (1 skipped).\n\nCarry out the approved items now "
                        "\u2014 post now")
             + instructions
             + QStringLiteral("\n\n--- APPROVED (2) ---\n\n1. A \u2014 first\n\n2. C\n\n--- SKIPPED \u2014 do NOT act "
                              "on these (1) ---\nB\n")},
        {"one approved, one pending",
         request({item(QStringLiteral("A"), Decision::approved, {}, QString()),
                  item(QStringLiteral("P"), Decision::pending)},
                 QStringLiteral("   ")),
         QStringLiteral(
             "You approved 1 of 2 items from \"Outreach\".\n\nCarry out the approved items now \u2014 approve")
             + instructions + QStringLiteral("\n\n--- APPROVED (1) ---\n\n1. A\n")},
        {"all skipped",
         request({item(QStringLiteral("A"), Decision::skipped), item(QStringLiteral("B"), Decision::skipped)}),
         QStringLiteral(
             "You approved none of the 2 items from \"Outreach\" \u2014 I skipped all of them.\n\nDon't carry "
             "any of them out. Don't re-draft them or ask again unless I bring it up; just acknowledge in "
             "one line and stop.")},
        {"one undecided", request({item(QStringLiteral("A"), Decision::pending)}),
         QStringLiteral(
             "You approved none of the 1 item from \"Outreach\" \u2014 I skipped all of them.\n\nDon't carry "
             "any of them out. Don't re-draft them or ask again unless I bring it up; just acknowledge in "
             "one line and stop.")},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const QString text = ApprovalResume::build(row.payload);
        EXPECT_EQ(text, row.text);
        // The prefix has to open both kinds of message, with and without approvals, so that it can
        // be used to recognise them.
        EXPECT_TRUE(text.startsWith(ApprovalResume::prefix));
    }
}

TEST(ApprovalResumeTest, FieldValuesAreCutAndMultilineValuesIndented)
{
    // A value of 5000 characters is cut to 4000, with no mark to show where it stopped.
    const Field longField{QStringLiteral("Body"), QString(5000, QLatin1Char('x')), false, true};
    const Field lines{QStringLiteral("Note"), QStringLiteral("a\n\nb"), true, true};
    // The closing line break counts as the start of one more, empty line, which is printed as
    // indentation alone.
    const Field trailing{QStringLiteral("Tail"), QStringLiteral("c\n"), true, false};
    const QString text
        = ApprovalResume::build(request({item(QStringLiteral("A"), Decision::approved, {longField, lines, trailing})}));
    // Values laid out over several lines start below their label and are indented by five spaces,
    // empty lines included. Values on one line stay beside the label.
    EXPECT_TRUE(text.endsWith(QStringLiteral("1. A\n   Body: ") + QString(4000, QLatin1Char('x'))
                              + QStringLiteral("\n   Note:\n     a\n     \n     b\n   Tail:\n     c\n     \n")))
        << text.right(200).toStdString();
}
