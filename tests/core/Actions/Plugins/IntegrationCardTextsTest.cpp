/*
 * Pins the short texts that the proposal cards show for Drive, Linear, helpers, connections and
 * integration writes. The rule functions are called with plain values or an optional payload and
 * return the words, so no card has to be built. A missing payload has its own answer in the status
 * rules, and a present one is worded by its status, in some cards together with its action or a
 * loading flag. Tests that reuse one payload change its fields between checks, so the order of
 * their statements matters.
 */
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
    // Steps are 1024 wide and sizes from 1 KB up show one decimal: 1536 / 1024 gives "1.5 KB". The
    // unit is chosen from the byte count before rounding, so 1048575, one byte short of a
    // megabyte, is 1023.999 KB and prints as "1024.0 KB" rather than "1.0 MB".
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
    // Returns an optional so that these rows can share a table with the one that has no payload at
    // all.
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
    // Executing and applied words depend on the action, as in "replacing" against "creating". The
    // failed and rejected rows expect general words that do not mention their move or rename.
    const Row rows[] = {
        {std::nullopt, "review"},
        {drive(Action::delete_, ProposalStatus::pending), "review before trashing"},
        {drive(Action::save, ProposalStatus::executing), "saving\u2026"},
        {drive(Action::update, ProposalStatus::executing), "replacing\u2026"},
        {drive(Action::createFolder, ProposalStatus::executing), "creating\u2026"},
        {drive(Action::update, ProposalStatus::applied), "updated"},
        {drive(Action::createFolder, ProposalStatus::applied), "folder created"},
        {drive(Action::move, ProposalStatus::failed), "failed"},
        {drive(Action::rename, ProposalStatus::rejected), "discarded"},
    };
    // The ellipsis takes several bytes in the expected text, so it has to be read as UTF-8;
    // fromLatin1 would turn it into separate wrong characters.
    for (const Row &row : rows)
        EXPECT_EQ(DriveCardRules::statusText(row.payload), QString::fromUtf8(row.expected)) << row.expected;
}

TEST(LinearCardRulesTest, StatusWords)
{
    // One payload serves all rows and just its status changes, so a differing word can come from
    // nothing else.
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

TEST(SkillCardRulesTest, MissingTextNamesTheEmptyFieldsInOrder)
{
    const QString x = QStringLiteral("x");
    // Blanks and line breaks alone count as empty, so this stands for a field the person has not
    // really filled in.
    const QString blank = QStringLiteral(" \n");
    // Nothing missing gives no text at all, not an empty string. Otherwise the sentence joins the
    // gaps by their number: one stands alone, two take "and", three take a comma and then "and".
    // The arguments are name, when to use it and instructions, and the sentence keeps that order.
    EXPECT_EQ(SkillCardRules::missingText(x, x, x), std::nullopt);
    EXPECT_EQ(SkillCardRules::missingText(x, x, blank), QStringLiteral("Add instructions to save this helper."));
    EXPECT_EQ(SkillCardRules::missingText(blank, x, blank),
              QStringLiteral("Add a name and instructions to save this helper."));
    EXPECT_EQ(SkillCardRules::missingText(blank, blank, blank),
              QStringLiteral("Add a name, when to use it and instructions to save this helper."));
}

TEST(SkillCardRulesTest, HeaderAndStatusWords)
{
    SaveSkillProposalPayload skill;
    EXPECT_EQ(SkillCardRules::headerLabel(std::nullopt), QStringLiteral("Save as helper"));
    EXPECT_EQ(SkillCardRules::statusText(std::nullopt), QStringLiteral("review"));
    // A payload without a target id reads the same as no payload: both mean a new helper.
    EXPECT_EQ(SkillCardRules::headerLabel(skill), QStringLiteral("Save as helper"));
    skill.targetSkillId = QString(); // an empty id still names an update
    EXPECT_EQ(SkillCardRules::headerLabel(skill), QStringLiteral("Update helper"));
    struct Row
    {
        ProposalStatus status;
        bool loaded;
        const char *expected;
    };
    // The loaded flag decides between the two pending words: "preparing" until the suggestion is
    // there, then the call to review. A rejected proposal that never loaded still says
    // "dismissed", so the flag does not hide the outcome.
    const Row rows[] = {{ProposalStatus::pending, false, "preparing\u2026"},
                        {ProposalStatus::pending, true, "review before saving"},
                        {ProposalStatus::executing, true, "saving\u2026"},
                        {ProposalStatus::applied, true, "saved"},
                        {ProposalStatus::failed, true, "failed"},
                        {ProposalStatus::rejected, false, "dismissed"}};
    for (const Row &row : rows) {
        skill.status = row.status;
        skill.suggestionLoaded = row.loaded;
        EXPECT_EQ(SkillCardRules::statusText(skill), QString::fromUtf8(row.expected)) << row.expected;
    }
}

TEST(SkillCardRulesTest, CanSaveNeedsAllThreeAfterTrimming)
{
    struct Row
    {
        const char *name;
        const char *description;
        const char *instructions;
        bool expected;
    };
    // One blank field is enough to block saving, whichever of the three it is, and tabs and line
    // breaks are trimmed like spaces. The last row shows that blanks around real text do no harm.
    const Row rows[] = {{"weekly", "when asked", "do it", true},
                        {"   ", "when asked", "do it", false},
                        {"weekly", "\n\t", "do it", false},
                        {"weekly", "when asked", "\n\n", false},
                        {" w ", " x ", "\ny\n", true}};
    for (const Row &row : rows)
        EXPECT_EQ(SkillCardRules::canSave(QString::fromUtf8(row.name), QString::fromUtf8(row.description),
                                          QString::fromUtf8(row.instructions)),
                  row.expected)
            << row.name << "|" << row.description << "|" << row.instructions;
    // The name goes in as given, without trimming, hence the two spaces after "as". The flag picks
    // "Updated" over "Saved as".
    EXPECT_EQ(SkillCardRules::appliedText(false, QStringLiteral(" weekly ")), QStringLiteral("Saved as  weekly "));
    EXPECT_EQ(SkillCardRules::appliedText(true, QStringLiteral("weekly")), QStringLiteral("Updated weekly"));
}

TEST(ConnectCardRulesTest, WordsOfBothFaces)
{
    ConnectIntegrationPayload connect;
    EXPECT_EQ(ConnectCardRules::statusText(std::nullopt), QStringLiteral("review"));
    // Pending reads just "review", the same word as with no payload, where the Drive and Linear
    // cards use a longer phrase for it.
    const std::pair<ProposalStatus, QString> rows[] = {
        {ProposalStatus::pending, QStringLiteral("review")},
        {ProposalStatus::executing, QStringLiteral("connecting")},
        {ProposalStatus::applied, QStringLiteral("connected")},
        {ProposalStatus::failed, QStringLiteral("failed")},
        {ProposalStatus::rejected, QStringLiteral("discarded")},
    };
    for (const auto &[status, word] : rows) {
        connect.status = status;
        EXPECT_EQ(ConnectCardRules::statusText(connect), word) << word.toStdString();
    }
    using Kind = IntegrationsFocus::CardState::Kind;
    // The second face is worded from the connection state instead of a proposal status. A card
    // that is not connected says "official", so the word does not name the state there.
    EXPECT_EQ(ConnectCardRules::officialStatusWord({Kind::checking, {}}), QStringLiteral("checking"));
    EXPECT_EQ(ConnectCardRules::officialStatusWord({Kind::notConnected, {}}), QStringLiteral("official"));
    EXPECT_EQ(ConnectCardRules::officialStatusWord({Kind::connected, {}}), QStringLiteral("connected"));
    EXPECT_EQ(ConnectCardRules::officialStatusWord({Kind::dismissed, {}}), QStringLiteral("dismissed"));
    // Without a name the separator dot is left out as well, so no loose dot trails the word.
    EXPECT_EQ(ConnectCardRules::connectedText(std::nullopt), QStringLiteral("Connected"));
    EXPECT_EQ(ConnectCardRules::connectedText(QStringLiteral("Acme")), QStringLiteral("Connected \u00b7 Acme"));
}

TEST(IntegrationWriteCardRulesTest, LabelStatusAndReceipt)
{
    IntegrationWritePayload write;
    // The label is looked up in steps: a fixed word without a payload, the connection while no
    // connection name is set, then the connection name. The second step asks whether a name is
    // present, not whether it has text.
    write.connection = QStringLiteral("crm");
    EXPECT_EQ(IntegrationWriteCardRules::label(std::nullopt), QStringLiteral("INTEGRATION"));
    EXPECT_EQ(IntegrationWriteCardRules::label(write), QStringLiteral("crm"));
    write.connectionName = QString();
    EXPECT_EQ(IntegrationWriteCardRules::label(write), QString()); // an empty name is kept
    write.connectionName = QStringLiteral("Acme CRM");
    EXPECT_EQ(IntegrationWriteCardRules::label(write), QStringLiteral("Acme CRM"));

    // No payload and a pending one share the same phrase here.
    EXPECT_EQ(IntegrationWriteCardRules::statusText(std::nullopt), QStringLiteral("review before running"));
    const std::pair<ProposalStatus, QString> rows[] = {
        {ProposalStatus::pending, QStringLiteral("review before running")},
        {ProposalStatus::executing, QStringLiteral("running")},
        {ProposalStatus::applied, QStringLiteral("done")},
        {ProposalStatus::failed, QStringLiteral("failed")},
        {ProposalStatus::rejected, QStringLiteral("discarded")},
    };
    for (const auto &[status, word] : rows) {
        write.status = status;
        EXPECT_EQ(IntegrationWriteCardRules::statusText(write), word) << word.toStdString();
    }
    EXPECT_EQ(IntegrationWriteCardRules::appliedText(), QStringLiteral("Done"));
}

// The person reads what the write does, never the HTTP method it goes out with.
TEST(IntegrationWriteCardRulesTest, AWriteIsSaidInWordsNotByItsMethod)
{
    struct Row
    {
        const char *method;
        const char *label;
        const char *sentence;
    };
    // HTTP methods are matched after trimming and without regard to case, so "patch" and " DELETE
    // " are recognized. Other names are made readable instead: "create_page" becomes "Create
    // page", with underscore or hyphen turned into a blank and the first letter raised. Their
    // sentence stays at "Writes to", since the effect is not known from the name, and an empty
    // method gets the same sentence.
    const Row rows[] = {
        {"POST", "Create", "Creates it in Notion."},
        {"PUT", "Update", "Updates it in Notion."},
        {"patch", "Update", "Updates it in Notion."},
        {" DELETE ", "Delete", "Deletes it from Notion."},
        {"create_page", "Create page", "Writes to Notion."},
        {"append-block", "Append block", "Writes to Notion."},
        {"", "Write", "Writes to Notion."},
    };
    for (const Row &row : rows) {
        // The raw method goes to both functions, so each has to cope with case and blanks by
        // itself.
        const QString method = QString::fromUtf8(row.method);
        EXPECT_EQ(IntegrationWriteCardRules::actionLabel(method), QString::fromUtf8(row.label)) << row.method;
        EXPECT_EQ(IntegrationWriteCardRules::actionSentence(method, QStringLiteral("Notion")),
                  QString::fromUtf8(row.sentence))
            << row.method;
    }
}

} // namespace
