/*
 * Checks the Drive and Linear proposal cards by building each from a payload and reading its
 * labels, buttons and status rows. A payload helper gives a complete default that each test
 * alters, and make() stores the message with the recording actions before it builds the card.
 * Clicks end up as named calls in that recorder, and a gate can hold an approval open to test what
 * happens meanwhile. Calls add up within a test, since its cards share one recorder.
 */
#include "app/Main/Thread/Cards/CardStatusRows.h"
#include "app/Main/Thread/Cards/DriveCard.h"
#include "app/Main/Thread/Cards/LinearIssueCard.h"
#include "tests/app/Main/Thread/MailCardFixture.h"
#include "tests/support/InkEdges.h"
#include "ui/DesignTokens.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

using namespace quillstead;
using namespace quillstead::test;

namespace {

using Action = DriveProposalPayload::Action;

// The default has a type and a size, so a test that expects no detail lines must clear them or use
// an action that hides them. 1048576 bytes is 1024 * 1024, shown as "1.0 MB".
DriveProposalPayload drive(Action action, ProposalStatus status = ProposalStatus::pending)
{
    DriveProposalPayload payload;
    payload.action = action;
    payload.filename = QStringLiteral("Q3 plan.docx");
    payload.summary = QStringLiteral("Move \u201cQ3 plan.docx\u201d to Archive");
    payload.mimeType = QStringLiteral("application/vnd.openxmlformats-officedocument.wordprocessingml.document");
    payload.sizeBytes = 1048576;
    payload.status = status;
    return payload;
}

// Work run in one pass can post more events, so several passes follow to let a completion and its
// follow-up steps reach the card.
void settle()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

// The card keeps a pointer to the actions, so the caller's recorder must outlive the returned
// card. The width is fixed at 420 so that long texts have to wrap.
template <typename Card, typename Payload>
std::unique_ptr<Card> make(RecordingCardActions &actions, MessageKind kind, const Payload &payload)
{
    const ChatMessage message = cardMessage(QStringLiteral("c1"), kind, payload);
    actions.put(message);
    auto card = std::make_unique<Card>(message, &actions);
    card->resize(420, card->sizeHint().height());
    return card;
}

// Tells an unset optional from one holding an empty string. An unset destination gives no line and
// an empty one gives a bare arrow, while an empty account gives no line at all.
TEST(DriveCardTest, DetailLinesFollowTheAction)
{
    RecordingCardActions actions;
    struct Row
    {
        const char *name;
        DriveProposalPayload payload;
        QStringList lines;
    };
    // The type from the default stays set here, so the empty result shows that the action hides
    // it; the size of 0 adds no line either.
    DriveProposalPayload folder = drive(Action::createFolder);
    folder.sizeBytes = 0;
    DriveProposalPayload moveNoName = drive(Action::move);
    moveNoName.mimeType.reset();
    moveNoName.sizeBytes.reset();
    // Copied after the two resets, so this payload has no type or size either and the arrow is its
    // only line.
    DriveProposalPayload moveEmptyName = moveNoName;
    moveEmptyName.destinationFolderName = QString();
    DriveProposalPayload withAccount = drive(Action::save);
    withAccount.fromAccount = QStringLiteral("ana@example.com");
    DriveProposalPayload emptyAccount = drive(Action::save);
    emptyAccount.fromAccount = QString();
    // One byte below 1024, the largest size still written in bytes.
    emptyAccount.sizeBytes = 1023;
    const Row rows[] = {
        {"a folder shows no type", folder, {}},
        {"a move without a destination name", moveNoName, {}},
        {"a move to an empty name", moveEmptyName, {QStringLiteral("\u2192 ")}},
        {"an account",
         withAccount,
         {QStringLiteral("in ana@example.com's Drive"), QStringLiteral("Word document"), QStringLiteral("1.0 MB")}},
        {"an empty account", emptyAccount, {QStringLiteral("Word document"), QStringLiteral("1023 B")}},
    };
    for (const Row &row : rows) {
        auto card = make<DriveCard>(actions, MessageKind::driveProposal, row.payload);
        // Compares the whole list, so an extra line or a changed order fails as well.
        EXPECT_EQ(labelTexts(*card, QStringLiteral("detailText")), row.lines) << row.name;
        for (QLabel *line : card->findChildren<QLabel *>(QStringLiteral("detailText")))
            EXPECT_TRUE(line->wordWrap()) << row.name;
    }
}

TEST(DriveCardTest, ATrashProposalIsRedAndApprovesOnce)
{
    RecordingCardActions actions;
    DriveProposalPayload trash = drive(Action::delete_);
    // A pending proposal can carry the error of an earlier attempt; the card must then show the
    // failure and still offer its buttons.
    trash.errorMessage = QStringLiteral("Drive said no the first time");
    auto card = make<DriveCard>(actions, MessageKind::driveProposal, trash);
    EXPECT_EQ(card->skin()->hue(), AppColor::dangerFg());
    EXPECT_EQ(eyebrowLabel(*card), QStringLiteral("GOOGLE DRIVE \u00b7 TRASH"));
    EXPECT_EQ(eyebrowStatus(*card), QStringLiteral("REVIEW BEFORE TRASHING"));
    ASSERT_TRUE(card->approveButton());
    EXPECT_EQ(card->approveButton()->look(), CardButton::Look::danger);
    EXPECT_EQ(card->approveButton()->text(), QStringLiteral("Delete file"));
    EXPECT_TRUE(card->findChild<QWidget *>(QStringLiteral("cardStatusFailed"))); // above the buttons

    // The recorder gets a copy of the gate, and completing the local one releases the held
    // approval. Until then the card stays in its in-progress state.
    Completion<bool> gate;
    actions.gate = gate;
    click(card->approveButton());
    // Calls approve() directly, past the button, so the single recorded call shows that the card
    // itself ignores a second approval while the first is running.
    card->approve();
    EXPECT_EQ(actions.callsNamed(QStringLiteral("apply")).size(), 1);
    EXPECT_FALSE(card->rejectButton()->isEnabled());
    gate.complete(true);
    settle();
    // Nothing here turns the message into an applied one, so the proposal is still pending and can
    // be approved again.
    EXPECT_TRUE(card->approveButton()->isEnabled());
}

// Takes one card through applied, failed, rejected and unreadable proposals.
TEST(DriveCardTest, StatusRows)
{
    RecordingCardActions actions;
    DriveProposalPayload applied = drive(Action::save, ProposalStatus::applied);
    applied.webViewLink = QStringLiteral("https://drive.google.com/file/d/abc/view");
    auto card = make<DriveCard>(actions, MessageKind::driveProposal, applied);
    auto *receipt = card->findChild<CardAppliedRow *>();
    ASSERT_TRUE(receipt);
    auto *link = card->findChild<CardExternalLink *>();
    ASSERT_TRUE(link);
    EXPECT_EQ(link->url(), QUrl(*applied.webViewLink));

    applied.webViewLink = QStringLiteral("not a url %%");
    // Assigning the new card destroys the old one, so receipt and link from above dangle from here
    // on. With a link that is no valid URL, the receipt stays and only the link is dropped.
    card = make<DriveCard>(actions, MessageKind::driveProposal, applied);
    EXPECT_TRUE(card->findChild<CardAppliedRow *>());
    EXPECT_FALSE(card->findChild<CardExternalLink *>());

    card = make<DriveCard>(actions, MessageKind::driveProposal, drive(Action::move, ProposalStatus::failed));
    click(card->retryButton());
    // No earlier card in this test was approved, so the one call comes from the retry button.
    EXPECT_EQ(actions.callsNamed(QStringLiteral("apply")).size(), 1);

    card = make<DriveCard>(actions, MessageKind::driveProposal, drive(Action::move, ProposalStatus::rejected));
    EXPECT_TRUE(card->skin()->isRejected());
    EXPECT_TRUE(card->findChild<QLabel *>(QStringLiteral("driveSummary"))->font().strikeOut());
    EXPECT_EQ(labelTexts(*card, QStringLiteral("cardStatusRejected")), QStringList{QStringLiteral("Discarded")});

    // Starts from a good message and swaps only the raw bytes, so the kind still selects a Drive
    // card while the unknown action "shred" cannot be read. The card falls back to general texts
    // and has no buttons, so nothing can be approved.
    const ChatMessage unreadable
        = withRawPayload(cardMessage(QStringLiteral("c2"), MessageKind::driveProposal, drive(Action::save)),
                         QByteArray("{\"action\":\"shred\"}"));
    DriveCard none(unreadable, &actions);
    EXPECT_EQ(eyebrowLabel(none), QStringLiteral("GOOGLE DRIVE \u00b7 DRIVE"));
    EXPECT_EQ(labelTexts(none, QStringLiteral("driveSummary")), QStringList{QStringLiteral("Drive mutation")});
    EXPECT_TRUE(none.findChildren<CardButton *>().isEmpty());
}

// The priority is a number that the card shows as a word, 2 being "High". The account name is long
// on purpose, so that its line needs to wrap.
LinearIssueProposalPayload issue(ProposalStatus status = ProposalStatus::pending)
{
    LinearIssueProposalPayload payload;
    payload.team = QStringLiteral("Platform");
    payload.title = QStringLiteral("Crash when opening settings");
    payload.priority = 2;
    payload.assignee = QStringLiteral("Ana");
    payload.account = QStringLiteral("Acme workspace with a long, long name that needs more than one line to show");
    payload.status = status;
    return payload;
}

TEST(LinearIssueCardTest, RowsWrapAndCreateOnce)
{
    RecordingCardActions actions;
    auto card = make<LinearIssueCard>(actions, MessageKind::linearIssueProposal, issue());
    EXPECT_EQ(eyebrowStatus(*card), QStringLiteral("REVIEW BEFORE CREATING"));
    const QStringList details = labelTexts(*card, QStringLiteral("detailText"));
    // Team, priority and assignee share one line and the account has its own, which makes two.
    ASSERT_EQ(details.size(), 2);
    EXPECT_EQ(details[0], QStringLiteral("Platform \u00b7 High \u00b7 Ana"));
    EXPECT_EQ(details[1], QStringLiteral("in ") + *issue().account);
    for (QLabel *line : card->findChildren<QLabel *>(QStringLiteral("detailText")))
        EXPECT_TRUE(line->wordWrap());

    Completion<bool> gate;
    actions.gate = gate;
    click(card->approveButton());
    card->approve();
    EXPECT_EQ(actions.callsNamed(QStringLiteral("apply")).size(), 1);
    gate.complete(true);
    settle();

    // Without an identifier the receipt reads "Issue created"; once one is set below, it reads
    // "Created PLA-12". The link depends on the URL alone and is left out for one that is not
    // valid.
    LinearIssueProposalPayload done = issue(ProposalStatus::applied);
    done.issueUrl = QStringLiteral("::not a url");
    card = make<LinearIssueCard>(actions, MessageKind::linearIssueProposal, done);
    EXPECT_TRUE(labelTexts(*card, QStringLiteral("statusText")).contains(QStringLiteral("Issue created")));
    EXPECT_FALSE(card->findChild<CardExternalLink *>());
    done.issueIdentifier = QStringLiteral("PLA-12");
    done.issueUrl = QStringLiteral("https://linear.app/acme/issue/PLA-12");
    card = make<LinearIssueCard>(actions, MessageKind::linearIssueProposal, done);
    EXPECT_TRUE(labelTexts(*card, QStringLiteral("statusText")).contains(QStringLiteral("Created PLA-12")));
    EXPECT_TRUE(card->findChild<CardExternalLink *>());

    card = make<LinearIssueCard>(actions, MessageKind::linearIssueProposal, issue(ProposalStatus::rejected));
    EXPECT_TRUE(card->skin()->isRejected());
    EXPECT_TRUE(card->findChild<QLabel *>(QStringLiteral("linearTitle"))->font().strikeOut());
}

// Compares where drawn letters begin in a picture of the card, not widget positions, because
// margins inside a label would shift the text without moving the widget.
TEST(LinearIssueCardTest, ItsTextsStartAtOneLeftEdge)
{
    RecordingCardActions actions;
    LinearIssueProposalPayload described = issue();
    // The default issue has no description, and its paragraph is one of the texts to measure.
    described.description = QStringLiteral("Steps: open Settings, close it, open it again.");
    auto card = make<LinearIssueCard>(actions, MessageKind::linearIssueProposal, described);
    card->resize(620, card->sizeHint().height());
    card->show();
    settle();
    // Taken after showing and settling, so that the picture and the widget positions belong to the
    // same finished layout.
    const QImage picture = card->grab().toImage();
    // Both rows name their text "detailText", so the row is found first and the label inside it
    // second. A widget that is not found gives -1, which the check on the title below catches
    // before it serves as the reference.
    const auto textInk = [&](const char *name, const char *inner) {
        const QWidget *widget = card->findChild<QWidget *>(QString::fromLatin1(name));
        if (widget && inner)
            widget = widget->findChild<QWidget *>(QString::fromLatin1(inner));
        return widget ? inkLeft(picture, *card, *widget) : -1;
    };
    const int title = textInk("linearTitle", nullptr);
    ASSERT_GE(title, 0);
    // Letters' side bearings differ by a point or two.
    EXPECT_NEAR(textInk("scopeRow", "detailText"), title, 2);
    EXPECT_NEAR(textInk("linearDescription", nullptr), title, 2);
    EXPECT_NEAR(textInk("accountRow", "detailText"), title, 2);
}

} // namespace
