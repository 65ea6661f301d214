/*
 * Follows a save-skill card from the offer, through the distillation that fills in its suggestion,
 * to the save that creates or updates a skill. The distillation runs on its own after the card is
 * inserted, so it can finish before or after the user saves, and the tests settle both orders.
 * Fakes stand in for the client that suggests and the store that saves. Their gates hold an answer
 * back, so that a second save, a removed card or a late suggestion can be tried meanwhile.
 */
#include "app/Chat/ChatInterceptionSide.h"
#include "tests/app/Chat/ProposalFlowsFixture.h"
#include "tests/support/FakeSkills.h"

#include <QRegularExpression>

using namespace quillstead;
using namespace quillstead::test;

namespace {

const SkillsClient::DistillSuggestion suggested{QStringLiteral("weekly-report"),
                                                QStringLiteral("Use when reporting"),
                                                QStringLiteral("1. Gather\n2. Send"),
                                                {QStringLiteral("weekly report"), QStringLiteral("status update")}};

// Helpers for the three steps of a card: inserting the offer, waiting for its suggestion and
// saving it with fixed form values.
class SaveSkills : public ProposalFlowsTest
{
protected:
    // Keeps the message id from the returned pair. The anchor m9 is the message that the
    // distillation is asked about.
    QString insert()
    {
        return vm()
            .proposals()
            .insertSaveSkillProposal(QStringLiteral("t1"), QStringLiteral("You did this twice"), QStringLiteral("t1"),
                                     QStringLiteral("m9"))
            .second;
    }
    // Waits for suggestionLoaded, which is set after a failed distillation as well, so this also
    // works for the fallback rows.
    SaveSkillProposalPayload waitForSuggestion(const QString &id)
    {
        processEventsUntil([&] { return shownPayload<SaveSkillProposalPayload>(id).suggestionLoaded; });
        return shownPayload<SaveSkillProposalPayload>(id);
    }
    // The values differ from the suggestion, for example "Use when asked" against "Use when
    // reporting", so a test can tell what was typed from what was suggested.
    void save(const QString &id)
    {
        waitForTask(vm().proposals().apply(id, ProposalApproval::user,
                                           {.skillName = QStringLiteral("weekly-report"),
                                            .skillDescription = QStringLiteral("Use when asked"),
                                            .skillInstructions = QStringLiteral("Do it"),
                                            .skillTriggers = {QStringLiteral("report")}}));
    }

    FakeSkillsClient client;
    FakeSkillsStore store;
};

// A successful distillation replaces the fields of the card that is already shown and stores the
// result under the same message.
TEST_F(SaveSkills, TheOfferIsInsertedSentAndFilledFromTheDistillation)
{
    client.answer = suggested;
    const QString id = insert();
    const ChatMessage *message = shown(id);
    // The pointer leads into the message list and is read before the wait below, because filling
    // in the suggestion changes that message.
    ASSERT_TRUE(message);
    EXPECT_EQ(message->body, QStringLiteral("Save this as a helper?"));
    EXPECT_EQ(message->status, MessageStatus::sent);
    EXPECT_EQ(message->resolvedKind(), MessageKind::saveSkillProposal);

    const SaveSkillProposalPayload filled = waitForSuggestion(id);
    ASSERT_EQ(client.calls.size(), 1);
    EXPECT_EQ(client.calls[0].sessionId, QStringLiteral("t1"));
    EXPECT_EQ(client.calls[0].anchorMessageId, QStringLiteral("m9"));
    SaveSkillProposalPayload expected;
    expected.reason = QStringLiteral("You did this twice");
    expected.sourceSessionId = QStringLiteral("t1");
    expected.anchorMessageId = QStringLiteral("m9");
    expected.name = suggested.name;
    expected.description = suggested.description;
    expected.instructions = suggested.instructions;
    expected.triggers = suggested.triggers;
    expected.suggestionLoaded = true;
    EXPECT_EQ(filled, expected);
    // The filled card is compared in the store too, so a reload does not lose the suggestion.
    EXPECT_EQ(storedPayload<SaveSkillProposalPayload>(id), expected);
}

// The offer stays usable when no suggestion arrives: it gets placeholder texts and remains
// pending. Known client errors add a message for the user, while any other failure stays silent.
TEST_F(SaveSkills, AFailedDistillationFallsBack)
{
    struct Row
    {
        const char *name;
        FakeSkillsClient::Answer answer;
        std::optional<QString> error;
    };
    const Row rows[] = {
        {"the backend refused", SkillsClient::ClientError::badResponse(503, QStringLiteral("busy")),
         QStringLiteral("The server isn't available right now — try again in a moment.")},
        {"signed out", SkillsClient::ClientError::notSignedIn(), QStringLiteral("Sign in to manage helpers.")},
        {"another failure", FakeSkillsClient::OtherFailure{}, std::nullopt},
    };
    for (const Row &row : rows) {
        client.answer = row.answer;
        // The answer has to be set before insert, as that is what starts the distillation.
        const SaveSkillProposalPayload filled = waitForSuggestion(insert());
        EXPECT_EQ(filled.name, QStringLiteral("new-skill")) << row.name;
        EXPECT_EQ(filled.description, QStringLiteral("Use when...")) << row.name;
        EXPECT_TRUE(filled.instructions.isEmpty()) << row.name;
        EXPECT_TRUE(filled.triggers.isEmpty()) << row.name;
        EXPECT_EQ(filled.errorMessage, row.error) << row.name;
        EXPECT_EQ(filled.status, ProposalStatus::pending) << row.name;
    }
}

// The card's targetSkillId decides between the two paths: without it a skill is created, with it
// that skill is updated.
TEST_F(SaveSkills, SavingCreatesANewSkillOrUpdatesTheTarget)
{
    const QString id = insert();
    waitForSuggestion(id);
    save(id);
    ASSERT_EQ(store.created.size(), 1);
    const Skill &skill = store.created[0];
    // The id must be a lower-case UUID without the braces that QUuid::toString adds by default.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$"))
                    .match(skill.id)
                    .hasMatch())
        << skill.id.toStdString();
    EXPECT_EQ(skill.name, QStringLiteral("weekly-report"));
    EXPECT_EQ(skill.triggers, QStringList{QStringLiteral("report")});
    EXPECT_EQ(skill.useCount, 0);
    // Compared with the harness clock, so the times must come from the injected clock and not from
    // the system.
    EXPECT_EQ(skill.createdAt, harness.clock.clock.now());
    EXPECT_EQ(skill.updatedAt, skill.createdAt);
    EXPECT_EQ(skill.createdFromSessionId, QStringLiteral("t1"));
    SaveSkillProposalPayload saved = *storedPayload<SaveSkillProposalPayload>(id);
    EXPECT_EQ(saved.status, ProposalStatus::applied);
    EXPECT_EQ(saved.savedSkillId, skill.id);
    EXPECT_EQ(saved.instructions, QStringLiteral("Do it"));

    // This card is loaded directly, marked as already filled, so no distillation takes part in the
    // update.
    SaveSkillProposalPayload edit;
    edit.targetSkillId = QStringLiteral("skill-7");
    edit.suggestionLoaded = true;
    load({card(QStringLiteral("e1"), MessageKind::saveSkillProposal, edit)});
    save(QStringLiteral("e1"));
    ASSERT_EQ(store.updated.size(), 1);
    EXPECT_EQ(store.updated[0].first, QStringLiteral("skill-7"));
    // The update carries the four fields the user can edit and nothing else, so the skill's use
    // count and creation time are not overwritten.
    EXPECT_EQ(store.updated[0].second,
              (QVariantMap{{QStringLiteral("name"), QStringLiteral("weekly-report")},
                           {QStringLiteral("description"), QStringLiteral("Use when asked")},
                           {QStringLiteral("instructions"), QStringLiteral("Do it")},
                           {QStringLiteral("triggers"), QStringList{QStringLiteral("report")}}}));
    EXPECT_EQ(shownPayload<SaveSkillProposalPayload>(QStringLiteral("e1")).savedSkillId, QStringLiteral("skill-7"));
    // Still the one skill from the first half: an update must not create a second.
    EXPECT_EQ(store.created.size(), 1);
    EXPECT_TRUE(resumes().isEmpty());
}

// A failed save shows the store's own text when there is one and a general text otherwise. It
// leaves savedSkillId empty, and the card can be saved again.
TEST_F(SaveSkills, StoreFailuresAndRetry)
{
    struct Row
    {
        const char *name;
        std::optional<QString> storeText;
        QString shown;
    };
    const Row rows[] = {
        {"the store's text", QStringLiteral("Name taken."), QStringLiteral("Name taken.")},
        {"no text from the store", std::nullopt, QStringLiteral("Couldn't save the helper.")},
    };
    for (const Row &row : rows) {
        // Lives for one pass of the loop and takes the place of the fixture's store during that
        // time.
        FakeSkillsStore failing;
        failing.succeeds = false;
        failing.failureText = row.storeText;
        load({card(QStringLiteral("s1"), MessageKind::saveSkillProposal, SaveSkillProposalPayload())});
        save(QStringLiteral("s1"));
        const SaveSkillProposalPayload after = shownPayload<SaveSkillProposalPayload>(QStringLiteral("s1"));
        EXPECT_EQ(after.status, ProposalStatus::failed) << row.name;
        EXPECT_EQ(after.errorMessage, row.shown) << row.name;
        EXPECT_FALSE(after.savedSkillId) << row.name;
    }
    // The scoped failing store is gone: the next save of the failed card goes through.
    save(QStringLiteral("s1"));
    EXPECT_EQ(shownPayload<SaveSkillProposalPayload>(QStringLiteral("s1")).status, ProposalStatus::applied);
}

// Two quick saves must not create the same skill twice, and neither must a save after the first
// has finished.
TEST_F(SaveSkills, ASecondSaveWhileTheFirstRunsDoesNothing)
{
    Completion<bool> gate;
    store.gate = gate;
    load({card(QStringLiteral("s1"), MessageKind::saveSkillProposal, SaveSkillProposalPayload())});
    QCoro::Task<ProposalStatus> first
        = vm().proposals().apply(QStringLiteral("s1"), ProposalApproval::user, {.skillName = QStringLiteral("a")});
    // The card shows executing as soon as apply returns its task, while the store has no copy yet:
    // the intermediate state is shown but not saved.
    EXPECT_EQ(shownPayload<SaveSkillProposalPayload>(QStringLiteral("s1")).status, ProposalStatus::executing);
    EXPECT_FALSE(stored(QStringLiteral("s1")));
    save(QStringLiteral("s1"));
    gate.complete(true);
    waitForTask(std::move(first));
    EXPECT_EQ(store.created.size(), 1);
    save(QStringLiteral("s1"));
    EXPECT_EQ(store.created.size(), 1);
}

// The skill is created even though its card has gone, but the finished save must not write the
// card back to the store.
TEST_F(SaveSkills, ACardRemovedDuringTheSaveKeepsItsEarlierState)
{
    Completion<bool> gate;
    store.gate = gate;
    load({card(QStringLiteral("s1"), MessageKind::saveSkillProposal, SaveSkillProposalPayload())});
    QCoro::Task<ProposalStatus> saving
        = vm().proposals().apply(QStringLiteral("s1"), ProposalApproval::user, {.skillName = QStringLiteral("a")});
    load({});
    gate.complete(true);
    waitForTask(std::move(saving));
    EXPECT_EQ(store.created.size(), 1);
    EXPECT_FALSE(stored(QStringLiteral("s1")));
    // The gate was released: the card, loaded again, can be saved.
    load({card(QStringLiteral("s1"), MessageKind::saveSkillProposal, SaveSkillProposalPayload())});
    save(QStringLiteral("s1"));
    EXPECT_EQ(store.created.size(), 2);
}

// A late failure would otherwise replace the saved name with "new-skill" and put an error on a
// card that is already applied.
TEST_F(SaveSkills, ADistillationFinishingAfterASaveNeverFallsBack)
{
    Completion<bool> gate;
    client.gate = gate;
    client.answer = SkillsClient::ClientError::badResponse(500, QStringLiteral("late"));
    const QString id = insert();
    // The distillation is still held at this point, so the save runs on a card whose suggestion
    // has not arrived.
    save(id);
    gate.complete(true);
    // The distillation is a detached task with no handle to wait on, so the test lets such tasks
    // run out before it looks at the card.
    settleDetachedTasks(5000);
    const SaveSkillProposalPayload after = shownPayload<SaveSkillProposalPayload>(id);
    EXPECT_EQ(after.status, ProposalStatus::applied);
    EXPECT_EQ(after.name, QStringLiteral("weekly-report"));
    EXPECT_TRUE(after.savedSkillId);
    EXPECT_EQ(storedPayload<SaveSkillProposalPayload>(id), after);
}

// The store is handed the name as it was used, not a skill id, so finding the matching skill is
// left to the store.
TEST_F(SaveSkills, AUsedSkillIsTouchedInTheStoreByItsName)
{
    vm().interceptionSide().touchSkill(QStringLiteral("Weekly digest"));
    EXPECT_EQ(store.touched, QStringList{QStringLiteral("Weekly digest")});
}

} // namespace
