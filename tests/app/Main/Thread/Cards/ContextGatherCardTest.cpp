/*
 * Drives the context gather card through a scripted model that logs its calls and publishes
 * whatever state a test sets. The message payload gives the card a run id, the card makes its
 * model from the services, and showing or hiding the card starts or ends the following of that
 * run. Each publish then makes the card redraw from the model's run, failure flag and error. The
 * rules for run ids and reviewable facts are checked on their own first, and the last test asks
 * the live services for a real model.
 */
#include "app/Main/Thread/Cards/ContextGatherCard.h"
#include "app/Main/Thread/Cards/LiveCardServices.h"
#include "core/Chat/Presentation/ContextGatherCardRules.h"
#include "core/Services/Memory/ContextGather.h"
#include "tests/app/Main/Thread/MailCardFixture.h"
#include "tests/support/ScriptedCardServices.h"

#include <gtest/gtest.h>

#include <QLabel>

using namespace quillstead;
using namespace quillstead::test;

namespace {

// The typed payload only gets the message built. withRawPayload then puts the given bytes in its
// place, or no payload at all, so a test can use bytes that no encoder would write.
ChatMessage gatherMessage(const std::optional<QByteArray> &payload)
{
    return withRawPayload(cardMessage(QStringLiteral("g1"), MessageKind::contextGather, ConnectIntegrationPayload()),
                          payload);
}

// The state is a raw string, so a test can also pass one that the rules do not know.
GatherFact fact(std::optional<QString> id, const QString &state)
{
    GatherFact made;
    made.key = QStringLiteral("k");
    made.factId = std::move(id);
    made.stateRaw = state;
    return made;
}

TEST(ContextGatherCardRulesTest, RunIdAndReviewableFacts)
{
    struct Row
    {
        const char *name;
        std::optional<QByteArray> payload;
        std::optional<QString> expected;
    };
    // Only a string under run_id in a JSON object counts. The number 42 is not turned into "42",
    // and a plain id key is not accepted in its place.
    const Row rows[] = {{"string", QByteArray(R"({"run_id":"r1"})"), QStringLiteral("r1")},
                        {"number", QByteArray(R"({"run_id":42})"), std::nullopt},
                        {"missing", QByteArray(R"({"id":"r1"})"), std::nullopt},
                        {"array", QByteArray(R"(["r1"])"), std::nullopt},
                        {"not json", QByteArray("run_id=r1"), std::nullopt},
                        {"none", std::nullopt, std::nullopt}};
    for (const Row &row : rows)
        EXPECT_EQ(ContextGatherCardRules::runId(row.payload), row.expected) << row.name;

    using ContextGatherCardRules::hasReviewableFact;
    EXPECT_FALSE(hasReviewableFact({}));
    // Neither fact can be reviewed: the first has an id but is already removed, the second is new
    // but has no id to act on.
    EXPECT_FALSE(hasReviewableFact({fact(QStringLiteral("f"), QStringLiteral("removed")), fact(std::nullopt, "new")}));
    // An unknown state still counts as reviewable, so a state added later does not hide the review
    // buttons.
    EXPECT_TRUE(hasReviewableFact({fact(QStringLiteral("f"), QStringLiteral("someday"))}));
    EXPECT_TRUE(hasReviewableFact({fact(QStringLiteral("f"), QStringLiteral("confirmed"))}));
}

TEST(ContextGatherCardTest, FollowsWhileShownAndEndsTheReviewWhenGone)
{
    auto services = std::make_shared<ScriptedCardServices>();
    RecordingCardActions actions;
    auto card
        = std::make_unique<ContextGatherCard>(gatherMessage(QByteArray(R"({"run_id":"r1"})")), &actions, services);
    ASSERT_EQ(services->gatherModels.size(), 1);
    ScriptedGatherModel *model = services->gatherModels[0];
    // Building the card makes the model but asks it for nothing; following starts when the card is
    // shown.
    EXPECT_TRUE(model->calls.isEmpty());
    EXPECT_TRUE(shows(*card, QStringLiteral("gatherProgress")));
    const auto *waiting = card->findChild<QLabel *>(QStringLiteral("gatherProgressText"));
    ASSERT_NE(waiting, nullptr) << "a spinner says what it waits for";
    EXPECT_EQ(waiting->text(), QStringLiteral("Reading what I learned…"));
    card->show();
    // Showing a card that is already visible must not attach a second time.
    card->show();
    EXPECT_EQ(model->calls, QStringList{QStringLiteral("attach:r1")});
    card->hide();
    EXPECT_EQ(model->calls,
              (QStringList{QStringLiteral("attach:r1"), QStringLiteral("finishReview"), QStringLiteral("cancelPoll")}));
    card->show(); // shown again: follows anew
    EXPECT_EQ(model->calls.last(), QStringLiteral("attach:r1"));
    model->calls.clear();
    // The card owns its model, so the raw model pointer dangles from here on. The next check goes
    // through the entry in services, which turns null when the model is deleted.
    card.reset();
    EXPECT_TRUE(services->gatherModels[0].isNull());

    // A number is no run id: nothing is followed, and the card waits.
    card = std::make_unique<ContextGatherCard>(gatherMessage(QByteArray(R"({"run_id":42})")), &actions, services);
    card->show();
    EXPECT_TRUE(services->gatherModels[1]->calls.isEmpty());
    EXPECT_TRUE(shows(*card, QStringLiteral("gatherProgress")));
}

TEST(ContextGatherCardTest, WhatTheRunShows)
{
    auto services = std::make_shared<ScriptedCardServices>();
    RecordingCardActions actions;
    ContextGatherCard card(gatherMessage(QByteArray(R"({"run_id":"r1"})")), &actions, services);
    ScriptedGatherModel *model = services->gatherModels[0];

    // The model is changed first and published after, since the card redraws on the publish.
    model->failed = true;
    model->publish();
    EXPECT_TRUE(shows(card, QStringLiteral("gatherUnavailable")));
    // The review buttons are absent, not merely disabled, when there is nothing to review.
    EXPECT_FALSE(card.forgetButton());

    GatherRun run;
    run.runId = QStringLiteral("r1");
    // Both facts are drawn, hence the count of 2 below, but only f1 has an id. That one fact is
    // enough to bring the review buttons.
    run.facts = {fact(QStringLiteral("f1"), QStringLiteral("new")), fact(std::nullopt, QStringLiteral("new"))};
    // The failed flag is still set at this point, so this also checks that a run in hand wins over
    // an earlier failure.
    model->current = run;
    model->publish();
    EXPECT_FALSE(shows(card, QStringLiteral("gatherUnavailable")));
    EXPECT_FALSE(card.findChild<QWidget *>(QStringLiteral("gatherPortrait"))); // the groups come first
    const QWidget *groups = card.findChild<QWidget *>(QStringLiteral("factGroups"));
    ASSERT_TRUE(groups);
    EXPECT_EQ(groups->property("factCount").toInt(), 2);
    ASSERT_TRUE(card.forgetButton());
    click(card.forgetButton());
    click(card.looksRightButton());
    EXPECT_EQ(model->calls, (QStringList{QStringLiteral("forgetAll"), QStringLiteral("finishReview")}));

    model->error = QStringLiteral("Couldn't save that \u2014 try again.");
    model->current->portrait = QStringLiteral("You plan on Mondays.");
    // Removing the only fact takes the review buttons away, while the error and the portrait are
    // still shown.
    model->current->facts = {fact(QStringLiteral("f1"), QStringLiteral("removed"))};
    model->publish();
    EXPECT_TRUE(shows(card, QStringLiteral("gatherReviewError")));
    EXPECT_TRUE(shows(card, QStringLiteral("gatherPortrait")));
    EXPECT_FALSE(card.forgetButton()); // nothing left to review
    EXPECT_LE(card.maximumWidth(), ContextGatherCard::maxWidth);

    // Without a model of its own the card says the summary is gone.
    ContextGatherCard bare(gatherMessage(QByteArray(R"({"run_id":"r1"})")), &actions, nullptr);
    EXPECT_TRUE(shows(bare, QStringLiteral("gatherUnavailable")));
}

} // namespace

namespace {

// The live model is checked before it is attached to a run: it has neither a run nor a failure,
// and its headline is the one the presentation rules give for no run.
TEST(ContextGatherCardTest, TheLiveModelIsTheGatherScreensViewModel)
{
    LiveCardServices services;
    const std::unique_ptr<ContextGatherCardModel> model = services.makeContextGatherModel();
    ASSERT_TRUE(model);
    // Not the null model, which reads every run as lost before it is asked for.
    EXPECT_FALSE(model->failedToLoad());
    EXPECT_FALSE(model->run());
    EXPECT_EQ(model->headline(), ContextGatherPresentation::cardHeadline(std::nullopt));
    QWidget parent;
    EXPECT_TRUE(model->factGroups({}, &parent)) << "the screen's reviewable fact groups";
}

} // namespace
