// One getting-to-know-you run from the launch to the assistant thread, on the main window: the real
// overlay, view, view model and clients against the stand-in backend, polled on the shared clock.

#include "app/Chat/ComposerState.h"
#include "app/Main/Design/CardButton.h"
#include "app/Main/Design/PlainTextButton.h"
#include "tests/app/Main/GettingToKnowYou/OverlayFixture.h"
#include "tests/support/RecordingAnalytics.h"

#include <QJsonDocument>
#include <QLineEdit>
#include <gtest/gtest.h>

#include <algorithm>

using namespace quillstead;
using namespace quillstead::test;
using namespace std::chrono_literals;
using devbackend::GatherCue;
using devbackend::ScriptedAnswer;

namespace {

struct ManualRun : OverlayRun
{
    ContextGatherViewModel &vm() { return root->gettingToKnowYou()->viewModel(); }
    GettingToKnowYouView &view() { return *root->gettingToKnowYou()->view(); }
    ManualClock &clock() { return f.env.clock.clock; }
    // The poll's wait is the only one this short; the chat's pull waits 30 s.
    std::optional<std::chrono::milliseconds> pollWait() const { return f.env.clock.clock.nextWake(2s); }
    // Lets the poll's wait pass; true once the fetch after it reached the stand-in and the poll
    // either waits again or has stopped at the review.
    bool nextPoll()
    {
        const auto wait = pollWait();
        if (!wait)
            return false;
        const size_t before = gather().targets().size();
        clock().advance(*wait);
        const bool landed = processEventsUntil(
            [&] { return gather().targets().size() > before && (pollWait() || vm().act() == GatherAct::review); });
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return landed;
    }
    // Each request the stand-in saw on the memory routes, as "METHOD target", after the first `from`.
    std::vector<std::string> requestsFrom(size_t from)
    {
        std::vector<std::string> lines;
        const auto requests = gather().backend.requests();
        for (size_t i = from; i < requests.size(); ++i)
            lines.push_back(requests[i].method + " " + requests[i].path);
        return lines;
    }
    void settleRender() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    ScopedRecordingAnalytics analytics; // over the sign-in environment's
};

// "Connect an account" leaves the screen for the integrations sheet, which opens on the window under it.
TEST(GettingToKnowYouRun, ConnectingAnAccountOpensTheIntegrations)
{
    ManualRun run;
    ASSERT_TRUE(run.coordinator);
    devbackend::scriptGatherStart(run.gather().backend, GatherCue::skippedNothingConnected);
    devbackend::scriptGatherRuns(run.gather().backend, {GatherCue::skippedNothingConnected});
    run.coordinator->setGettingToKnowYou(GettingToKnowYouLaunch{QUuid::createUuid(), GatherTrigger::manual});
    ASSERT_TRUE(run.root->gettingToKnowYou());
    ASSERT_TRUE(processEventsUntil([&] {
        return run.root->gettingToKnowYou()->view()->content()->findChild<QAbstractButton *>(
            QStringLiteral("gatherConnectButton"));
    }));
    run.settleRender();
    EXPECT_FALSE(run.coordinator->integrationsSheetRequest());
    run.view().content()->findChild<QAbstractButton *>(QStringLiteral("gatherConnectButton"))->click();
    EXPECT_FALSE(run.coordinator->gettingToKnowYou());
    ASSERT_TRUE(run.coordinator->integrationsSheetRequest());
    EXPECT_FALSE(run.coordinator->integrationsSheetRequest()->provider);
    EXPECT_FALSE(run.coordinator->integrationsSheetRequest()->autoConnect);
}

TEST(GettingToKnowYouRun, FromReadingThroughReviewToTheAssistantThread)
{
    ManualRun run;
    ASSERT_TRUE(run.coordinator);
    ChatViewModel &chat = run.coordinator->chat();
    chat.selectCatchup();
    chat.composer().setText(QStringLiteral("half-typed"));
    devbackend::scriptGatherStart(run.gather().backend, GatherCue::queued);
    devbackend::scriptGatherRuns(run.gather().backend,
                                 {GatherCue::readingNothing, GatherCue::readingWithDiscoveries, GatherCue::done});

    run.coordinator->setGettingToKnowYou(GettingToKnowYouLaunch{QUuid::createUuid(), GatherTrigger::signup});
    ASSERT_TRUE(run.root->gettingToKnowYou());
    ASSERT_TRUE(processEventsUntil([&] { return run.vm().run().has_value() && run.pollWait().has_value(); }));
    EXPECT_EQ(*run.pollWait(), ContextGatherViewModel::pollInterval);
    EXPECT_EQ(run.gather().targets(), std::vector<std::string>{"/v1/user/memory/gather"});
    ASSERT_EQ(run.gatherStarts().size(), 1u);
    EXPECT_EQ(QJsonDocument::fromJson(QByteArray::fromStdString(run.gatherStarts()[0])).object(),
              QJsonObject({{"trigger", "signup"}, {"enabled", true}}));
    EXPECT_EQ(run.view().title()->text(), QStringLiteral("Here's what I'm finding"))
        << "queued: past phase \"reading\"";

    // Reading with nothing found, then with discoveries, then done: each fetch 1.5 s after the last.
    const struct
    {
        const char *title;
        int factRows;
        const char *close;
    } steps[] = {{"Reading your recent work", 0, "Continue in the background"},
                 {"Here's what I'm finding", 2, "Continue in the background"},
                 {"Here's who I think you are", 5, "Done"}};
    for (const auto &step : steps) {
        SCOPED_TRACE(step.title);
        ASSERT_TRUE(run.nextPoll());
        EXPECT_EQ(run.view().title()->text(), QString::fromUtf8(step.title));
        EXPECT_EQ(run.view().content()->findChildren<QWidget *>(QStringLiteral("gatherFactRow")).size(), step.factRows);
        EXPECT_EQ(run.view().closeButton()->text(), QString::fromUtf8(step.close));
    }
    const std::string fetch = "/v1/user/memory/gather?run_id=run-1";
    EXPECT_EQ(run.gather().targets(), (std::vector<std::string>{"/v1/user/memory/gather", fetch, fetch, fetch}));
    EXPECT_FALSE(run.pollWait()) << "a finished run is not fetched again";
    const auto completed = run.analytics.sink->named(QStringLiteral("context_gather_completed"));
    ASSERT_EQ(completed.size(), 1);
    EXPECT_EQ(completed[0].properties.value(QStringLiteral("trigger")).toString(), QStringLiteral("signup"));
    EXPECT_EQ(completed[0].properties.value(QStringLiteral("skipped")), QVariant(false));

    // Confirm, fix and remove show at once, before the stand-in answers.
    const GettingToKnowYouView &view = run.view();
    const size_t reviewsFrom = run.gather().backend.requests().size();
    // The coordinator's own tasks keep running; the reviews' tasks come and go on top of them.
    const int backgroundTasks = detachedTasksRunning();
    GatherScreen::rowButton(view, "role", "gatherFactConfirm")->click();
    run.settleRender();
    EXPECT_EQ(GatherScreen::rowTexts(view, "role", "gatherFactBadge"), QStringList{"Confirmed"});
    GatherScreen::rowButton(view, "standup", "gatherFactFix")->click();
    ASSERT_TRUE(processEventsUntil([&] { return GatherScreen::factRow(view, "standup")->findChild<QLineEdit *>(); }));
    GatherScreen::factRow(view, "standup")
        ->findChild<QLineEdit *>()
        ->setText(QStringLiteral("  Holds a stand-up at 9:30 "));
    GatherScreen::rowButton(view, "standup", "gatherFactSave")->click();
    run.settleRender();
    EXPECT_EQ(GatherScreen::rowTexts(view, "standup", "gatherFactText"), QStringList{"Holds a stand-up at 9:30"});
    GatherScreen::rowButton(view, "launch", "gatherFactForget")->click();
    run.settleRender();
    EXPECT_FALSE(GatherScreen::factRow(view, "launch")) << "a removed fact leaves its group";
    ASSERT_TRUE(processEventsUntil(
        [&] { return run.requestsFrom(reviewsFrom).size() == 3 && detachedTasksRunning() == backgroundTasks; }));
    std::vector<std::string> sent = run.requestsFrom(reviewsFrom);
    std::sort(sent.begin(), sent.end()); // sent at once: their order on the wire is not fixed
    EXPECT_EQ(
        sent,
        (std::vector<std::string>{"DELETE /v1/user/memory/facts/f-launch", "PATCH /v1/user/memory/facts/f-standup",
                                  "POST /v1/user/memory/facts/f-role/confirm"}));
    for (const auto &request : run.gather().backend.requests()) {
        if (request.method == "PATCH") {
            EXPECT_EQ(QJsonDocument::fromJson(QByteArray::fromStdString(request.body)).object(),
                      QJsonObject({{"text", "Holds a stand-up at 9:30"}}))
                << "the trimmed text the screen shows";
        }
    }
    EXPECT_FALSE(run.vm().reviewError());

    // A fix the stand-in refuses comes back with the review error.
    devbackend::scriptMemoryAnswers(run.gather().backend, "PATCH /v1/user/memory/facts/{id}",
                                    {ScriptedAnswer{500, "{}"}});
    GatherScreen::rowButton(view, "tone", "gatherFactFix")->click();
    ASSERT_TRUE(processEventsUntil([&] { return GatherScreen::factRow(view, "tone")->findChild<QLineEdit *>(); }));
    GatherScreen::factRow(view, "tone")->findChild<QLineEdit *>()->setText(QStringLiteral("Writes long emails"));
    GatherScreen::rowButton(view, "tone", "gatherFactSave")->click();
    run.settleRender();
    EXPECT_EQ(GatherScreen::rowTexts(view, "tone", "gatherFactText"), QStringList{"Writes long emails"});
    ASSERT_TRUE(processEventsUntil([&] { return run.vm().reviewError().has_value(); }));
    run.settleRender();
    EXPECT_EQ(GatherScreen::texts(view, "gatherReviewError"),
              QStringList{QStringLiteral("Couldn't save that — try again.")});
    EXPECT_EQ(GatherScreen::rowTexts(view, "tone", "gatherFactText"), QStringList{"Writes short, friendly emails"});

    // Forget all goes to the run's own route.
    const size_t forgetFrom = run.gather().backend.requests().size();
    run.view().forgetAllButton()->click();
    ASSERT_TRUE(processEventsUntil(
        [&] { return !run.requestsFrom(forgetFrom).empty() && detachedTasksRunning() == backgroundTasks; }));
    EXPECT_EQ(run.requestsFrom(forgetFrom), std::vector<std::string>{"DELETE /v1/user/memory/gather/run-1"});
    EXPECT_TRUE(run.analytics.sink->named(QStringLiteral("context_gather_reviewed")).isEmpty())
        << "reported when the user leaves the screen";

    // "Ask Ondi: …" goes to the assistant thread on its own (the composer keeps its draft), and closes.
    ASSERT_FALSE(run.view().taskButton()->isHidden());
    EXPECT_EQ(run.view().taskButton()->text(), QStringLiteral("Ask Ondi: Draft my weekly update for the design team"));
    run.view().taskButton()->click();
    EXPECT_EQ(chat.currentThreadId(), ChatSession::assistantId);
    EXPECT_EQ(chat.activeView(), ChatViewModel::AppView::thread);
    EXPECT_FALSE(run.coordinator->gettingToKnowYou());
    EXPECT_FALSE(run.root->gettingToKnowYou());
    ASSERT_TRUE(run.f.settleUntil([&] { return !run.f.turns->requests.isEmpty(); }));
    EXPECT_EQ(run.f.turns->requests.last().sessionId, ChatSession::assistantId);
    EXPECT_EQ(run.f.turns->requests.last().history.last().body,
              QStringLiteral("Draft my weekly update for the design team"));
    EXPECT_EQ(chat.composer().text(), QStringLiteral("half-typed"));

    // Each event went once; the review's tally counts what stood, not the refused fix.
    EXPECT_EQ(run.analytics.sink->named(QStringLiteral("context_gather_completed")).size(), 1);
    const auto reviewed = run.analytics.sink->named(QStringLiteral("context_gather_reviewed"));
    ASSERT_EQ(reviewed.size(), 1);
    const AnalyticsProperties expected{
        {QStringLiteral("trigger"), QStringLiteral("signup")}, {QStringLiteral("fact_count"), qint64(5)},
        {QStringLiteral("facts_confirmed"), qint64(1)},        {QStringLiteral("facts_edited"), qint64(1)},
        {QStringLiteral("facts_removed"), qint64(1)},          {QStringLiteral("forgot_all"), true}};
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        EXPECT_EQ(reviewed[0].properties.value(it.key()), it.value())
            << qPrintable(it.key()) << " = " << qPrintable(reviewed[0].properties.value(it.key()).toString());
}

} // namespace
