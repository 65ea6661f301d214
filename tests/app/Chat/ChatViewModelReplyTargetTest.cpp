/*
 * Applies picks to a reply-target card and compares the complete payload with the expected one, so
 * a change to a candidate would show as well as a wrong status or index. Rows build their before
 * and after states with the same helper, load the card as r1 and then pick in order. The shown
 * card is checked for each row, the stored one where the picks change something.
 */
#include "tests/app/Chat/ProposalFlowsFixture.h"

using namespace quillstead;
using namespace quillstead::test;

namespace {

using PickerStatus = ReplyTargetPickerPayload::PickerStatus;

// Three candidates give the valid indexes 0 to 2, so 3 is the first one past the end.
ReplyTargetPickerPayload picker(PickerStatus status, std::optional<qint64> picked = std::nullopt)
{
    ReplyTargetPickerPayload payload;
    for (int i = 0; i < 3; ++i) {
        ReplyTargetPickerPayload::Candidate candidate;
        candidate.id = QStringLiteral("c%1").arg(i);
        candidate.contactDisplay = QStringLiteral("Person %1").arg(i);
        candidate.threadRef = QStringLiteral("ref-%1").arg(i);
        payload.candidates.append(candidate);
    }
    payload.status = status;
    payload.pickedIndex = picked;
    return payload;
}

class ReplyTargets : public ProposalFlowsTest
{
};

// The last valid pick wins: 2 followed by 0 leaves index 0. An invalid index changes neither
// status nor earlier choice, so a dismissed picker holding 1 still does after a pick of -1.
TEST_F(ReplyTargets, PicksRecordTheLatestChoiceWhateverTheStatus)
{
    struct Row
    {
        const char *name;
        ReplyTargetPickerPayload before;
        QList<qsizetype> picks;
        ReplyTargetPickerPayload after;
    };
    const Row rows[] = {
        {"a pending picker", picker(PickerStatus::pending), {1}, picker(PickerStatus::picked, 1)},
        {"a later pick replaces an earlier one",
         picker(PickerStatus::pending),
         {2, 0},
         picker(PickerStatus::picked, 0)},
        {"a dismissed picker can still be picked",
         picker(PickerStatus::dismissed),
         {2},
         picker(PickerStatus::picked, 2)},
        {"an index past the end", picker(PickerStatus::pending), {3}, picker(PickerStatus::pending)},
        {"a negative index", picker(PickerStatus::dismissed, 1), {-1}, picker(PickerStatus::dismissed, 1)},
    };
    for (const Row &row : rows) {
        load({card(QStringLiteral("r1"), MessageKind::replyTargetPicker, row.before)});
        for (const qsizetype index : row.picks)
            vm().proposals().pickReplyTarget(QStringLiteral("r1"), index);
        EXPECT_EQ(shownPayload<ReplyTargetPickerPayload>(QStringLiteral("r1")), row.after) << row.name;
        // A pick that is ignored has nothing to save, so the store is consulted only for rows that
        // expect a change.
        if (row.before != row.after) {
            EXPECT_EQ(storedPayload<ReplyTargetPickerPayload>(QStringLiteral("r1")), row.after) << row.name;
        }
    }
    EXPECT_TRUE(resumes().isEmpty());
}

} // namespace
