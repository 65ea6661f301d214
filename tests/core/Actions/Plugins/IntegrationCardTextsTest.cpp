#include "core/Actions/Plugins/IntegrationCardTexts.h"

#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace quillstead;

namespace {

TEST(DriveCardRulesTest, HumanSizeSteps)
{
    struct Row
    {
        qint64 bytes;
        const char *expected;
    };
    const Row rows[] = {{0, "0 B"},
                        {1023, "1023 B"},
                        {1024, "1.0 KB"},
                        {1536, "1.5 KB"},
                        {1048575, "1024.0 KB"},
                        {1048576, "1.0 MB"},
                        {5 * 1048576 + 524288, "5.5 MB"}};
    for (const Row &row : rows)
        EXPECT_EQ(DriveCardRules::humanSize(row.bytes), QString::fromLatin1(row.expected)) << row.bytes;
}

TEST(DriveCardRulesTest, StatusWordsFollowTheAction)
{
    using Action = DriveProposalPayload::Action;
    const auto drive = [](Action action, ProposalStatus status) {
        DriveProposalPayload payload;
        payload.action = action;
        payload.status = status;
        return std::optional<DriveProposalPayload>(payload);
    };
    struct Row
    {
        std::optional<DriveProposalPayload> payload;
        const char *expected;
    };
    const Row rows[] = {
        {std::nullopt, "review"},
        {drive(Action::delete_, ProposalStatus::pending), "review before trash"},
        {drive(Action::save, ProposalStatus::executing), "saving\u2026"},
        {drive(Action::update, ProposalStatus::executing), "replacing\u2026"},
        {drive(Action::createFolder, ProposalStatus::executing), "creating\u2026"},
        {drive(Action::update, ProposalStatus::applied), "updated"},
        {drive(Action::createFolder, ProposalStatus::applied), "folder created"},
        {drive(Action::move, ProposalStatus::failed), "failed"},
        {drive(Action::rename, ProposalStatus::rejected), "discarded"},
    };
    for (const Row &row : rows)
        EXPECT_EQ(DriveCardRules::statusText(row.payload), QString::fromUtf8(row.expected)) << row.expected;
}

TEST(LinearCardRulesTest, StatusWords)
{
    LinearIssueProposalPayload issue;
    EXPECT_EQ(LinearCardRules::statusText(std::nullopt), QStringLiteral("review"));
    const std::pair<ProposalStatus, QString> rows[] = {
        {ProposalStatus::pending, QStringLiteral("review before creating")},
        {ProposalStatus::executing, QStringLiteral("creating\u2026")},
        {ProposalStatus::applied, QStringLiteral("done")},
        {ProposalStatus::failed, QStringLiteral("failed")},
        {ProposalStatus::rejected, QStringLiteral("discarded")},
    };
    for (const auto &[status, word] : rows) {
        issue.status = status;
        EXPECT_EQ(LinearCardRules::statusText(issue), word) << word.toStdString();
    }
}

} // namespace
