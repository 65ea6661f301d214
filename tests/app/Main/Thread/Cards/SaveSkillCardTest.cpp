#include "app/Main/Thread/Cards/SaveSkillCard.h"
#include "app/Main/Thread/Cards/CardStatusRows.h"
#include "core/Actions/Policy/OrgPolicy.h"
#include "tests/app/Main/Thread/MailCardFixture.h"
#include "tests/support/WidgetTexts.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

using namespace quillstead;
using namespace quillstead::test;

namespace {

SaveSkillProposalPayload skill(ProposalStatus status = ProposalStatus::pending, bool loaded = true)
{
    SaveSkillProposalPayload payload;
    payload.reason = QStringLiteral("You asked for this summary three times.");
    payload.sourceSessionId = QStringLiteral("t1");
    payload.triggers = {QStringLiteral("weekly summary"), QStringLiteral("  what shipped ")};
    payload.suggestionLoaded = loaded;
    if (loaded) {
        payload.name = QStringLiteral("weekly-summary");
        payload.description = QStringLiteral("Use when I ask for the weekly summary.");
        payload.instructions = QStringLiteral("Read the week's issues.\nWrite five bullets.");
    }
    payload.status = status;
    return payload;
}

void settle()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

class SaveSkillCardTest : public ::testing::Test
{
protected:
    RecordingCardActions actions;
    std::unique_ptr<SaveSkillCard> card;

    SaveSkillCard &make(const SaveSkillProposalPayload &payload)
    {
        const ChatMessage message = cardMessage(QStringLiteral("s1"), MessageKind::saveSkillProposal, payload);
        actions.put(message);
        card = std::make_unique<SaveSkillCard>(message, &actions);
        card->resize(480, card->sizeHint().height());
        return *card;
    }
    void publish(const SaveSkillProposalPayload &payload)
    {
        const ChatMessage message = cardMessage(QStringLiteral("s1"), MessageKind::saveSkillProposal, payload);
        actions.put(message);
        card->setMessage(message, {});
    }
};

TEST_F(SaveSkillCardTest, StatesShowTheirAreaAndFooter)
{
    struct Row
    {
        const char *name;
        std::optional<SaveSkillProposalPayload> payload;
        const char *label;
        const char *status;
        bool form;
        const char *line; // the status row's text, empty for none
        bool footer;
    };
    SaveSkillProposalPayload update = skill();
    update.targetSkillId = QStringLiteral("sk_1");
    const Row rows[] = {
        {"preparing", skill(ProposalStatus::pending, false), "SAVE AS HELPER", "PREPARING\u2026", false,
         "Reading the conversation\u2026", false},
        {"review", skill(), "SAVE AS HELPER", "REVIEW BEFORE SAVING", true, "", true},
        {"update", update, "UPDATE HELPER", "REVIEW BEFORE SAVING", true, "", true},
        {"executing", skill(ProposalStatus::executing), "SAVE AS HELPER", "SAVING\u2026", false, "Saving helper\u2026",
         false},
        {"applied", skill(ProposalStatus::applied), "SAVE AS HELPER", "SAVED", false, "Saved as weekly-summary", false},
        {"failed", skill(ProposalStatus::failed), "SAVE AS HELPER", "FAILED", false, "Couldn't save the helper.",
         false},
        {"absent", std::nullopt, "SAVE AS HELPER", "REVIEW", false, "", false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        if (row.payload) {
            make(*row.payload);
        } else {
            const ChatMessage raw = withRawPayload(
                cardMessage(QStringLiteral("s1"), MessageKind::saveSkillProposal, skill()), QByteArray("[]"));
            card = std::make_unique<SaveSkillCard>(raw, &actions);
        }
        EXPECT_EQ(eyebrowLabel(*card), QString::fromUtf8(row.label));
        EXPECT_EQ(eyebrowStatus(*card), QString::fromUtf8(row.status));
        EXPECT_EQ(shows(*card, QStringLiteral("skillForm")), row.form);
        EXPECT_EQ(bool(card->findChild<CardFooterWell *>()), row.footer);
        const QString line = QString::fromUtf8(row.line);
        if (!line.isEmpty()) {
            EXPECT_TRUE(labelTexts(*card, QStringLiteral("statusText")).contains(line)) << row.line;
        }
        EXPECT_EQ(shows(*card, QStringLiteral("skillReason")), row.payload.has_value());
    }
    make(update);
    EXPECT_EQ(card->saveButton()->text(), QStringLiteral("Save changes"));
    make(skill());
    EXPECT_EQ(card->saveButton()->text(), QStringLiteral("Save helper"));

    // Dismissed: the reason stays, "Dismissed", the skin fades, no buttons.
    make(skill(ProposalStatus::rejected));
    EXPECT_EQ(eyebrowStatus(*card), QStringLiteral("DISMISSED"));
    EXPECT_TRUE(card->skin()->isRejected());
    EXPECT_TRUE(shows(*card, QStringLiteral("skillReason")));
    EXPECT_EQ(labelTexts(*card, QStringLiteral("cardStatusRejected")), QStringList{QStringLiteral("Dismissed")});
    EXPECT_TRUE(card->findChildren<CardButton *>().isEmpty());
}

TEST_F(SaveSkillCardTest, SeededOnceFromTheFirstSuggestion)
{
    make(skill(ProposalStatus::pending, false));
    EXPECT_TRUE(card->nameField()->text().isEmpty());
    publish(skill());
    EXPECT_EQ(card->nameField()->text(), QStringLiteral("weekly-summary"));
    EXPECT_EQ(card->instructionsField()->toPlainText(), QStringLiteral("Read the week's issues.\nWrite five bullets."));
    card->nameField()->setText(QStringLiteral("my-name"));
    // Later payload changes (a status move, values written by a save) leave the edits alone.
    publish(skill(ProposalStatus::executing));
    SaveSkillProposalPayload changed = skill();
    changed.name = QStringLiteral("server-name");
    publish(changed);
    EXPECT_EQ(card->nameField()->text(), QStringLiteral("my-name"));
    EXPECT_TRUE(card->nameField()->isVisibleTo(card.get()));
}

TEST_F(SaveSkillCardTest, SaveTrimsSendsTheTriggersUnchangedAndBlanksDisable)
{
    make(skill());
    ASSERT_TRUE(card->saveButton());
    EXPECT_TRUE(card->saveButton()->isEnabled());
    card->instructionsField()->setPlainText(QStringLiteral("\n\n"));
    EXPECT_FALSE(card->saveButton()->isEnabled());
    card->save(); // a blank field saves nothing, even called directly
    EXPECT_TRUE(actions.applyInputs().isEmpty());
    card->instructionsField()->setPlainText(QStringLiteral("  Do it.\n"));
    card->nameField()->setText(QStringLiteral("  weekly  "));
    click(card->saveButton());
    settle();
    ASSERT_EQ(actions.applyInputs().size(), 1);
    EXPECT_EQ(actions.applyInputs()[0].skillName, QStringLiteral("weekly"));
    EXPECT_EQ(actions.applyInputs()[0].skillInstructions, QStringLiteral("Do it."));
    EXPECT_EQ(actions.applyInputs()[0].skillTriggers, skill().triggers);
    // The applied line shows the name as typed.
    publish(skill(ProposalStatus::applied));
    EXPECT_TRUE(labelTexts(*card, QStringLiteral("statusText")).contains(QStringLiteral("Saved as   weekly  ")));
}

TEST_F(SaveSkillCardTest, AnOffSaveButtonSaysWhichFieldsAreEmpty)
{
    // The fallback a failed suggestion leaves: a name and a description, nothing to do yet.
    SaveSkillProposalPayload fallback = skill();
    fallback.name = QStringLiteral("new-skill");
    fallback.description = QStringLiteral("Use when...");
    fallback.instructions.clear();
    make(fallback);
    card->show();
    ASSERT_TRUE(card->missingHint());
    EXPECT_FALSE(card->saveButton()->isEnabled());
    EXPECT_TRUE(card->missingHint()->isVisible());
    EXPECT_EQ(card->missingHint()->text(), QStringLiteral("Add instructions to save this helper."));

    card->nameField()->clear();
    EXPECT_EQ(card->missingHint()->text(), QStringLiteral("Add a name and instructions to save this helper."));
    card->nameField()->setText(QStringLiteral("weekly"));
    card->instructionsField()->setPlainText(QStringLiteral("Do it."));
    EXPECT_TRUE(card->saveButton()->isEnabled());
    EXPECT_FALSE(card->missingHint()->isVisible());
    card->hide();
}

TEST_F(SaveSkillCardTest, OneSaveAtATimeAndRetryWaitsForIt)
{
    make(skill());
    Completion<bool> gate;
    actions.gate = gate;
    click(card->saveButton());
    EXPECT_TRUE(card->isSaving());
    EXPECT_FALSE(card->saveButton()->isEnabled());
    EXPECT_FALSE(card->dismissButton()->isEnabled());
    EXPECT_FALSE(card->nameField()->isEnabled());
    card->save();
    EXPECT_EQ(actions.callsNamed(QStringLiteral("apply")).size(), 1);

    // The save failed while this card's call still runs: Retry waits for it.
    publish(skill(ProposalStatus::failed));
    ASSERT_TRUE(card->retryButton());
    EXPECT_FALSE(card->retryButton()->isEnabled());
    gate.complete(true);
    settle();
    ASSERT_TRUE(card->retryButton());
    EXPECT_TRUE(card->retryButton()->isEnabled());
    // Nor while the view model runs the message's save (a rebuilt card cannot tell otherwise).
    actions.running.insert(QStringLiteral("s1"));
    publish(skill(ProposalStatus::failed));
    EXPECT_FALSE(card->retryButton()->isEnabled());
    actions.running.clear();
    actions.gate.reset();
    publish(skill(ProposalStatus::failed));
    click(card->retryButton());
    settle();
    EXPECT_EQ(actions.callsNamed(QStringLiteral("apply")).size(), 2);
    EXPECT_EQ(actions.applyInputs().last().skillName, QStringLiteral("weekly-summary")); // the current fields
}

TEST_F(SaveSkillCardTest, FailureTextsAndFooterWellGeometry)
{
    SaveSkillProposalPayload failed = skill(ProposalStatus::failed);
    failed.errorMessage = QStringLiteral("The skills service is down.");
    make(failed);
    EXPECT_TRUE(
        labelTexts(*card, QStringLiteral("statusText")).contains(QStringLiteral("The skills service is down.")));
    EXPECT_FALSE(card->dismissButton()); // no Dismiss once failed
    EXPECT_TRUE(card->retryButton());

    // Refused by the organisation: saving again would be refused again, so it can only be put away.
    SaveSkillProposalPayload blocked = skill(ProposalStatus::failed);
    blocked.errorMessage = OrgPolicyCopy::blockedCard;
    make(blocked);
    EXPECT_TRUE(card->findChild<QWidget *>(QStringLiteral("cardPolicyNotice")));
    EXPECT_FALSE(card->retryButton());
    ASSERT_TRUE(card->dismissButton());
    EXPECT_EQ(card->dismissButton()->text(), QStringLiteral("Dismiss"));
    click(card->dismissButton());
    EXPECT_EQ(actions.callsNamed(QStringLiteral("reject")).size(), 1);
    EXPECT_TRUE(actions.callsNamed(QStringLiteral("apply")).isEmpty());

    // The footer well spans the whole card under a short row.
    make(skill());
    card->show();
    settle();
    auto *well = card->findChild<CardFooterWell *>();
    ASSERT_TRUE(well);
    const QRect inCard(well->mapTo(card->skin(), QPoint(0, 0)), well->size());
    EXPECT_EQ(inCard.left(), 0);
    EXPECT_EQ(inCard.width(), card->skin()->width());
    EXPECT_LT(card->saveButton()->width() + card->dismissButton()->width(), well->width() / 2);
}

} // namespace
