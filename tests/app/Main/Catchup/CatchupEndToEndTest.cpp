// The catch-up screen over the real view model, skills client, scheduled jobs and Messages reader,
// against the stand-in's seeded drafts and catch-up routes and a Messages database written here.

#include "app/Actions/LiveScheduledJobs.h"
#include "app/Chat/ChatCatchup.h"
#include "app/Main/Catchup/CatchupDoneCard.h"
#include "app/Main/Catchup/CatchupReplyCard.h"
#include "app/Main/Catchup/CatchupView.h"
#include "app/Services/LocalSources/IMessagePermissions.h"
#include "core/Actions/Appliers/CronJobsClient.h"
#include "core/Actions/Skills/SkillsBackendClient.h"
#include "platform/Desktop/SystemSettingsOpener.h"
#include "platform/Messages/MessagesAutomation.h"
#include "tests/support/ChatViewModelHarness.h"
#include "tests/support/MessagesDatabaseFixture.h"
#include "tests/support/QtPrinters.h"
#include "tools/devbackend/CatchupRoutes.h"
#include "tools/devbackend/SendRoutes.h"

#include <QAbstractButton>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace quillstead;
using namespace quillstead::test;

namespace {

// Both handles start with "+1555000", the text expectMessagesStayedLocal() searches request bodies
// for. A new handle needs the same start or that check will not notice it.
const QString quickHandle = QStringLiteral("+15550001");
const QString deepHandle = QStringLiteral("+15550002");
const std::string draftsPath = "/chat/catchup/imessage";

// Each test gets its own backend, clock, temporary database and overrides. The constructor body
// runs after every member is initialised, so the configuration and the overrides are in place by
// the time make() builds the view model.
class CatchupEndToEnd : public ::testing::Test
{
protected:
    // Order matters: the drafts, the consent, the database and the scripted answers are all ready
    // before make(), and the database is written before `deepRows` is read, since writing it fills
    // that list.
    CatchupEndToEnd()
    {
        devbackend::seedCatchupDrafts(harness.backend);
        harness.env.defaults.store().set(ChatCatchup::consentKey, true);
        writeMessagesDatabase();
        // Three drafts in one answer become one draft of three parts, which the send and voice
        // edit checks count on.
        devbackend::scriptCatchupDraft(
            harness.backend, quickHandle,
            {{QStringLiteral("drafts"),
              QJsonArray{QStringLiteral("Yes!"), QStringLiteral("What's up?"), QStringLiteral("Call me later")}}});
        QJsonArray relevant;
        for (const qint64 row : deepRows)
            relevant.append(QString::number(row));
        // Two answers are scripted for the long thread. The first names all six earlier rows as
        // relevant, and the draft of the second is the one a finished scan must leave on the
        // screen.
        devbackend::scriptCatchupDraft(harness.backend, deepHandle,
                                       {{QStringLiteral("draft"), QStringLiteral("Let me think")},
                                        {QStringLiteral("context_relevant"), relevant}});
        devbackend::scriptCatchupDraft(harness.backend, deepHandle,
                                       {{QStringLiteral("draft"), QStringLiteral("With all that in mind, yes")}}, true);
        harness.make();
    }
    // The view was built over the harness's view model, so it goes first, as in restart().
    ~CatchupEndToEnd() override { view.reset(); }

    // Times are counted back from the harness's clock, which the tests move by hand, and not from
    // the system's. The long thread has six lines from 3000 to 2700 seconds ago, one a minute, and
    // a question 100 seconds ago: seven in all, more than the four lines a first request may
    // carry.
    void writeMessagesDatabase()
    {
        MessagesDatabaseFixture db(dbPath);
        const QDateTime now = harness.clock.clock.now();
        const qint64 quick = db.addConversation(quickHandle);
        db.addMessage({quick, 0, now.addSecs(-600), QStringLiteral("hi there"), {}, true, {}});
        db.addMessage({quick, 0, now.addSecs(-300), QStringLiteral("are you around?"), {}, false, {}});
        const qint64 deep = db.addConversation(deepHandle);
        for (int i = 0; i < 6; ++i)
            deepRows.append(db.addMessage(
                {deep, 0, now.addSecs(-3000 + i * 60), QStringLiteral("line %1").arg(i), {}, i % 2 == 0, {}}));
        // Its row is left out of `deepRows`, which holds just the lines before the question.
        db.addMessage({deep, 0, now.addSecs(-100), QStringLiteral("so what do you think?"), {}, false, {}});
        db.finish();
    }

    // Returns before the drafts have arrived, so a test calls draftsSettled() next.
    void showScreen()
    {
        view = std::make_unique<CatchupView>(*harness.vm);
        view->resize(900, 800);
        view->show();
        view->appear();
    }

    // A fresh view model over the same store and defaults, as after a restart.
    void restart()
    {
        // The view goes before the view model it refers to. The backend, defaults and database
        // stay as they are, so whatever the new view model knows came from them.
        view.reset();
        harness.vm.reset();
        harness.make();
    }

    QList<std::pair<ChatMessage, CatchupDraftPayload>> drafts() const { return harness.vm->catchupDrafts(); }
    // Gives nothing once the draft is gone, which is how the tests notice a finished dismissal.
    // The payload is a copy, so a test calls this again after each change.
    std::optional<CatchupDraftPayload> payloadOf(const QString &id) const
    {
        for (const auto &[message, payload] : drafts())
            if (message.id == id)
                return payload;
        return std::nullopt;
    }
    // The local Messages draft of a thread.
    std::optional<std::pair<ChatMessage, CatchupDraftPayload>> localDraftOf(const QString &handle) const
    {
        // Local drafts are found by handle because their ids are made while the test runs, unlike
        // the fixed ids of the seeded ones.
        for (const auto &draft : drafts())
            if (draft.second.local && draft.second.handle == handle)
                return draft;
        return std::nullopt;
    }
    // Returns the bodies of all draft requests since the test began, so later steps compare with a
    // higher total and not with a count of their own.
    QList<QJsonObject> draftRequests() { return devbackend::catchupBodies(harness.backend, draftsPath); }
    // Both counts must hold at the same moment. They are compared for equality, so one draft or
    // request too many makes the wait fail just as one too few does.
    bool draftsSettled(qsizetype count, qsizetype requests)
    {
        return processEventsUntil([&] { return drafts().size() == count && draftRequests().size() == requests; });
    }

    // The ids are sorted, so the result tells which cards a group shows and not their order on the
    // screen. Expected lists must be sorted as well.
    QStringList cardsIn(int g) const
    {
        QStringList ids;
        auto *group = view->findChild<QWidget *>(QStringLiteral("catchupGroup%1").arg(g));
        for (auto *card : group->findChildren<CatchupReplyCard *>())
            if (card->isVisibleTo(view.get()))
                ids.append(card->messageId());
        ids.sort();
        return ids;
    }
    // Not sorted, unlike cardsIn(): the expected list also fixes the order of the chips.
    QStringList chipTips() const
    {
        QStringList tips;
        for (auto *chip : view->findChild<QWidget *>(QStringLiteral("catchupChips"))->findChildren<QAbstractButton *>())
            if (chip->isVisibleTo(view.get()))
                tips.append(chip->toolTip());
        return tips;
    }
    // A failed ASSERT in here leaves just this helper, not the test that called it, so the test
    // goes on and may report further failures after the first.
    void click(const QString &id, const char *button)
    {
        CatchupReplyCard *card = view->card(id);
        ASSERT_NE(card, nullptr) << id.toStdString();
        auto *target = card->findChild<QPushButton *>(QString::fromLatin1(button));
        ASSERT_NE(target, nullptr) << button;
        // Qt ignores click() on a disabled button. Without this check the test would run into a
        // later wait and time out with no hint of the cause.
        ASSERT_TRUE(target->isEnabled()) << button << " on " << id.toStdString();
        target->click();
    }

    // Nothing of the Messages threads left this computer except in the draft requests.
    void expectMessagesStayedLocal() const
    {
        for (const auto &seen : harness.backend.requests()) {
            if (seen.path == draftsPath)
                continue;
            EXPECT_EQ(seen.body.find("+1555000"), std::string::npos) << seen.method << " " << seen.path;
        }
    }

    // Members are initialised in this order, and later ones use earlier ones: `config` needs the
    // backend's address and `dbPath`, and `dbPath` needs `dir`. Keep the order when adding a
    // member.
    ChatViewModelHarness harness;
    TempDir dir;
    QString dbPath = dir.filePath(QStringLiteral("chat.db"));
    QList<qint64> deepRows;
    ScopedAppConfig config{{{QStringLiteral("CHAT_API_BASE_URL"), harness.backend.baseUrl()},
                            {QStringLiteral("MESSAGES_DATABASE_PATH"), dbPath}}};
    // The process-wide model would keep this test's defaults past its end.
    IMessagePermissions permissions{
        IMessagePermissions::Parts{MessagesAutomation::create(), SystemSettingsOpener::create(), QString()},
        harness.env.defaults.store()};
    // Declared after the object it points to, so it is destroyed first and the process-wide
    // instance never refers to a destroyed one. The same holds for `installedCalls` below.
    SharedInstance<IMessagePermissions>::ScopedOverride installedPermissions{&permissions};
    SkillsBackendClient skills{harness.backend.baseUrl()};
    SkillsBackendCatchupCalls catchupCalls{skills};
    SharedInstance<CatchupSkillsCalls>::ScopedOverride installedCalls{&catchupCalls};
    CronJobsClient cron{harness.backend.baseUrl()};
    LiveScheduledJobs jobs{cron};
    // Null until showScreen(), and again after restart().
    std::unique_ptr<CatchupView> view;
};

TEST_F(CatchupEndToEnd, TheScreenListsTheServersDraftsAndOneScanPlacesLocalOnesWithoutSendingAnything)
{
    showScreen();
    // Eight seeded, two from the Messages threads; the long thread is asked again with more lines.
    ASSERT_TRUE(draftsSettled(10, 2));
    const QList<QJsonObject> requests = draftRequests();
    const QJsonArray first = requests[0][QStringLiteral("candidates")].toArray();
    // The first request covers both threads with at most four lines each. The second asks about
    // the long thread alone and carries more.
    ASSERT_EQ(first.size(), 2);
    for (const QJsonValue &candidate : first)
        EXPECT_LE(candidate[QStringLiteral("context")].toArray().size(), 4);
    const QJsonArray second = requests[1][QStringLiteral("candidates")].toArray();
    ASSERT_EQ(second.size(), 1);
    EXPECT_EQ(second[0][QStringLiteral("handle")].toString(), deepHandle);
    EXPECT_GT(second[0][QStringLiteral("context")].toArray().size(), 4);

    const auto deep = localDraftOf(deepHandle);
    ASSERT_TRUE(deep);
    EXPECT_EQ(deep->second.draft(), QStringLiteral("With all that in mind, yes"));
    const auto quick = localDraftOf(quickHandle);
    ASSERT_TRUE(quick);
    EXPECT_EQ(quick->second.sendParts().size(), 3);

    // The condition never holds, so events run for the whole limit and the cards have time to
    // follow the drafts, which the view model may have earlier than the screen.
    processEventsUntil([] { return false; }, 50);
    // The ten drafts are split over the groups as one flagged, eight quick and one cold.
    EXPECT_EQ(cardsIn(0), QStringList{QStringLiteral("catchup-flagged")});
    EXPECT_EQ(cardsIn(2), QStringList{QStringLiteral("catchup-cold")});
    QStringList quickCards{QStringLiteral("catchup-gmail"),
                           QStringLiteral("catchup-linear"),
                           QStringLiteral("catchup-options"),
                           QStringLiteral("catchup-outlook"),
                           QStringLiteral("catchup-paged"),
                           QStringLiteral("catchup-slack"),
                           quick->first.id,
                           deep->first.id};
    quickCards.sort();
    EXPECT_EQ(cardsIn(1), quickCards);
    EXPECT_EQ(chipTips(),
              (QStringList{QStringLiteral("Show only Email drafts"), QStringLiteral("Show only Slack drafts"),
                           QStringLiteral("Show only iMessage drafts"), QStringLiteral("Show only Linear drafts")}));

    // Nothing was posted to the catch-up session, so the two local drafts were not stored on the
    // server either.
    EXPECT_EQ(harness.requestsTo("POST", "/chat/sessions/catchup-default/messages"), 0);
    EXPECT_EQ(harness.requestsTo("POST", "/v1/send"), 0);
    expectMessagesStayedLocal();
}

TEST_F(CatchupEndToEnd, RunNowStartsTheJobAndAForcedScanBesideIt)
{
    showScreen();
    ASSERT_TRUE(draftsSettled(10, 2));
    auto *runNow = view->findChild<QPushButton *>(QStringLiteral("catchupRunNow"));
    // The button stays disabled until the jobs have been fetched, and a click before that would do
    // nothing.
    ASSERT_TRUE(processEventsUntil([&] { return runNow->isEnabled(); })) << "the job list arrives";
    runNow->click();
    ASSERT_TRUE(view->isRunning());
    // The same threads again: an automatic scan would skip them, Run now asks.
    ASSERT_TRUE(processEventsUntil([&] { return draftRequests().size() == 4; }));
    // Counts the bodies with the quoted word, whatever their path, to show that one click starts
    // the job once.
    int runs = 0;
    for (const auto &seen : harness.backend.requests())
        runs += seen.body.find("\"run_now\"") != std::string::npos ? 1 : 0;
    EXPECT_EQ(runs, 1);
    // The stand-in's job records its run at once: the first poll sees it.
    ASSERT_TRUE(processEventsUntil([&] {
        // The clock moves just when told to, so each pass advances it to the next timer due within
        // a poll interval and a second. The poll then comes without real waiting.
        if (const auto next = harness.clock.clock.nextWake(CatchupView::pollInterval + std::chrono::seconds(1)))
            harness.clock.clock.advance(*next);
        return !view->isRunning();
    }));
    // New drafts can stand beside the ones they replace for a while. The count is back at 8 seeded
    // + 2 local = 10 once the older two are cleared.
    EXPECT_TRUE(processEventsUntil([&] { return drafts().size() == 10; }))
        << "the redrafted threads' older drafts are cleared: " << drafts().size();
    EXPECT_TRUE(runNow->isEnabled());
    expectMessagesStayedLocal();
}

TEST_F(CatchupEndToEnd, CardsSendSkipDismissAndAskForLessThroughTheStandIn)
{
    showScreen();
    ASSERT_TRUE(draftsSettled(10, 2));

    // Linear: an answer of "ok": false keeps the draft pending; the next send goes out.
    devbackend::scriptSendAnswers(harness.backend, "POST /v1/send", {{200, R"({"ok":false,"provider":"linear"})"}});
    click(QStringLiteral("catchup-linear"), "catchupCardSend");
    // The backend counts a request before its answer has been handled here. Waiting for no sends
    // in flight as well makes sure the refusal was processed before the state is read.
    ASSERT_TRUE(processEventsUntil(
        [&] { return harness.requestsTo("POST", "/v1/send") == 1 && harness.vm->catchupSendsInFlight() == 0; }));
    EXPECT_EQ(payloadOf(QStringLiteral("catchup-linear"))->userState, QStringLiteral("pending"));
    click(QStringLiteral("catchup-linear"), "catchupCardSend");
    ASSERT_TRUE(processEventsUntil(
        [&] { return payloadOf(QStringLiteral("catchup-linear"))->userState == QStringLiteral("sent"); }));
    // The refused send and the accepted one: the refusal did not lead to a further attempt by
    // itself.
    EXPECT_EQ(harness.requestsTo("POST", "/v1/send"), 2);
    ASSERT_TRUE(processEventsUntil([&] { return view->doneCard(QStringLiteral("catchup-linear")) != nullptr; }));

    // Skip, then Undo.
    click(QStringLiteral("catchup-slack"), "catchupCardSkip");
    // Skipping and undoing take effect within the click, so neither needs a wait, unlike sending
    // and dismissing.
    CatchupDoneCard *skipped = view->doneCard(QStringLiteral("catchup-slack"));
    ASSERT_NE(skipped, nullptr);
    ASSERT_NE(skipped->undoButton(), nullptr);
    skipped->undoButton()->click();
    EXPECT_NE(view->card(QStringLiteral("catchup-slack")), nullptr);
    EXPECT_EQ(payloadOf(QStringLiteral("catchup-slack"))->userState, QStringLiteral("pending"));

    // Dismiss: the server deletes it; one another device already deleted answers 404 and goes too.
    const std::string pagedPath = "/chat/sessions/catchup-default/messages/catchup-paged";
    click(QStringLiteral("catchup-outlook"), "catchupCardDismiss");
    // Deletes the draft on the server behind this view model's back, so its card is still there to
    // be dismissed below.
    waitForTask(harness.secondDevice.deleteMessage(ChatSession::catchupId, QStringLiteral("catchup-paged")));
    ASSERT_EQ(harness.requestsTo("DELETE", pagedPath), 1);
    click(QStringLiteral("catchup-paged"), "catchupCardDismiss");
    // Both must go: the one the server deletes now and the one it no longer has. A 404 counts as
    // done and does not bring the card back.
    ASSERT_TRUE(processEventsUntil(
        [&] { return !payloadOf(QStringLiteral("catchup-outlook")) && !payloadOf(QStringLiteral("catchup-paged")); }));
    EXPECT_EQ(harness.requestsTo("DELETE", pagedPath), 2) << "asked once more, answered 404";
    EXPECT_EQ(view->card(QStringLiteral("catchup-paged")), nullptr);

    // Less like this: a rule for the sender's address, and the card goes.
    click(QStringLiteral("catchup-gmail"), "catchupCardShowLess");
    ASSERT_TRUE(processEventsUntil([&] { return !payloadOf(QStringLiteral("catchup-gmail")); }));
    const QList<QJsonObject> rules = devbackend::catchupBodies(harness.backend, "/chat/catchup/suppressions");
    ASSERT_EQ(rules.size(), 1);
    EXPECT_EQ(rules[0][QStringLiteral("sender_email")].toString(), QStringLiteral("priya@example.com"));
    expectMessagesStayedLocal();
}

TEST_F(CatchupEndToEnd, AVoiceEditKeepsTheSentPartAndARestartKeepsDismissalsStatesAndLocalDrafts)
{
    showScreen();
    ASSERT_TRUE(draftsSettled(10, 2));
    const auto quick = localDraftOf(quickHandle);
    const auto deep = localDraftOf(deepHandle);
    ASSERT_TRUE(quick && deep);

    // One part went out before the edit: the rewrite is asked only of the rest and keeps it.
    harness.vm->updateCatchupDraft(quick->first.id, [](CatchupDraftPayload &p) { p.sentParts = 1; });
    // Of three parts the first is marked as sent, so the request carries just the other two.
    EXPECT_TRUE(waitForTask(harness.vm->voiceEditCatchupDraft(quick->first.id, QStringLiteral("shorter"))));
    const QList<QJsonObject> rewrites = devbackend::catchupBodies(harness.backend, "/chat/catchup/rewrite");
    ASSERT_EQ(rewrites.size(), 1);
    EXPECT_EQ(rewrites[0][QStringLiteral("drafts")].toArray(),
              (QJsonArray{QStringLiteral("What's up?"), QStringLiteral("Call me later")}));
    // The backend's rewrite adds the instruction in brackets, which shows what was rewritten:
    // "Yes!" comes back untouched in first place, the two unsent parts changed after it.
    const QStringList edited{QStringLiteral("Yes!"), QStringLiteral("What's up? (shorter)"),
                             QStringLiteral("Call me later (shorter)")};
    EXPECT_EQ(payloadOf(quick->first.id)->draftParts, edited);

    click(QStringLiteral("catchup-options"), "catchupCardSkip");
    click(deep->first.id, "catchupCardDismiss");
    click(QStringLiteral("catchup-outlook"), "catchupCardDismiss");
    ASSERT_TRUE(processEventsUntil(
        [&] { return !payloadOf(deep->first.id) && !payloadOf(QStringLiteral("catchup-outlook")); }));
    // The draft leaves the view model without proof that the server has been told. Restarting
    // before the DELETE arrives could let the refresh bring the draft back.
    ASSERT_TRUE(processEventsUntil(
        [&] { return harness.requestsTo("DELETE", "/chat/sessions/catchup-default/messages/catchup-outlook") == 1; }));

    restart();
    // The new view model has to fetch the server's drafts first. The local one is expected from
    // the store it shares with the old one.
    waitForTask(harness.vm->refreshCatchup());
    const auto kept = payloadOf(quick->first.id);
    ASSERT_TRUE(kept) << "the local draft is kept on this computer";
    EXPECT_EQ(kept->draftParts, edited);
    EXPECT_EQ(kept->sentParts, 1);
    EXPECT_EQ(payloadOf(QStringLiteral("catchup-options"))->userState, QStringLiteral("skipped"));
    EXPECT_FALSE(payloadOf(QStringLiteral("catchup-outlook")));
    EXPECT_FALSE(payloadOf(deep->first.id));
    // A local dismissal is remembered by the thread's handle, since a new draft for that thread
    // could have another id.
    EXPECT_TRUE(harness.vm->loadIMessageDismissed().contains(deepHandle));

    // The dismissed thread is not drafted again while nothing newer came from it.
    const qsizetype asked = draftRequests().size();
    waitForTask(harness.vm->runIMessageCatchup(true));
    // One request more, not two as in the first scan: the long thread, which caused the second
    // request there, is left out.
    ASSERT_EQ(draftRequests().size(), asked + 1);
    const QJsonArray candidates = draftRequests().last()[QStringLiteral("candidates")].toArray();
    ASSERT_EQ(candidates.size(), 1);
    EXPECT_EQ(candidates[0][QStringLiteral("handle")].toString(), quickHandle);
    expectMessagesStayedLocal();
}

} // namespace
