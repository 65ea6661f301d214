/*
 * Drives a shown tasks view with clicks, keys, hover and clock steps, then checks its cards,
 * chips, texts and motion. Chat tasks enter as messages in the harness's view model; provider
 * tasks come from `load` through the store's fetch, and `outcome` decides how completing one ends.
 * A test sets these before show(), because the view takes them in as it opens, then acts and calls
 * settle() before it looks at the result. Beats are passed by advancing a manual clock and fades
 * by setting the animation's current time, so neither has to be waited out.
 */
#include "app/Main/Tasks/TasksView.h"

#include "app/Main/Design/GlyphButton.h"
#include "app/Main/Design/ScreenMotion.h"
#include "app/Main/Design/ScreenSectionHead.h"
#include "app/Main/Tasks/TaskCard.h"
#include "app/Services/Tasks/ExternalTasksStore.h"
#include "core/Actions/Integrations/IntegrationsCatalog.h"
#include "core/Chat/Payloads/DelegationPayloads.h"
#include "core/Chat/Payloads/ProposalPayloadKinds.h"
#include "tests/support/AccessibleNameAudit.h"
#include "tests/support/ActiveWindow.h"
#include "tests/support/ChatViewModelHarness.h"
#include "tests/support/CutTexts.h"
#include "tests/support/ManualClock.h"
#include "tests/support/RecordingAnalytics.h"
#include "tests/support/ScopedScreenMotion.h"
#include "tests/support/TempFixtures.h"
#include "ui/Announcer.h"
#include "ui/DesignTokens.h"
#include "ui/ScreenTitle.h"

#include <QAccessible>
#include <QApplication>
#include <QEnterEvent>
#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QVariantAnimation>
#include <gtest/gtest.h>

#include <functional>

using namespace quillstead;

namespace {

// Pumps several rounds because handling one queued event can post another, as when an answer from
// the store leads to a redraw. It does not wait for time to pass: what hangs on the manual clock
// or on a fade has to be moved on by the test itself.
void settle()
{
    for (int i = 0; i < 8; ++i)
        QApplication::processEvents();
}

QCoro::Task<QByteArray> noCatalogue()
{
    // The co_return below is not reached, but it makes the function a coroutine: the exception is
    // kept in the task and surfaces where that is awaited, not in the code that starts the fetch.
    throw std::runtime_error("offline");
    co_return QByteArray();
}

// Reads through a pointer so that the answer is what the fixture holds when the fetch runs. A test
// can then change `load` between two fetches without building a new store.
QCoro::Task<std::optional<ExternalTasksLoad>> answerLoad(const ExternalTasksLoad *load)
{
    co_return *load;
}

QCoro::Task<ExternalTaskCompleteOutcome> answerOutcome(const ExternalTaskCompleteOutcome *outcome)
{
    co_return *outcome;
}

// Builds a provider task without setting a due date, so it lands among the undated ones. Its card
// is found under provider and id joined by a colon, as "linear:1" for id "1".
ExternalTask external(const QString &id, qint64 priority = 0)
{
    ExternalTask task;
    task.provider = QStringLiteral("linear");
    task.taskId = id;
    task.title = QStringLiteral("Issue ") + id;
    task.url = QStringLiteral("https://linear.app/acme/issue/") + id;
    task.key = QStringLiteral("ENG-") + id;
    task.priority = priority;
    task.createdAt = QStringLiteral("2026-01-01T00:00:00Z");
    // The remainder keeps the day between 1 and 9, so the single digit after the 0 makes a real
    // date: id "1" gives 2026-01-02 and id "9" gives 2026-01-01. An id that is no number converts
    // to 0 and gives 2026-01-01 as well.
    task.updatedAt = QStringLiteral("2026-01-0%1T00:00:00Z").arg(id.toInt() % 9 + 1);
    return task;
}

class TasksViewTest : public ::testing::Test
{
protected:
    TasksViewTest()
    {
        harness.make();
        // Both threads are needed: personal() puts its messages in the assistant's thread and
        // delegated() puts its drafts in "t1".
        harness.vm->setThreads({test::fixtureThread(ChatSession::assistantId, 0, ThreadChannel::assistant),
                                test::fixtureThread(QStringLiteral("t1"), 1)});
        ExternalTasksStore::Environment environment;
        // The lambdas hand out addresses of the fixture's members, so assigning to `load` or
        // `outcome` later in a test reaches the store that already exists.
        environment.fetch = [this](QStringList) {
            ++fetches;
            return answerLoad(&load);
        };
        environment.complete = [this](ExternalTask) { return answerOutcome(&outcome); };
        // With less motion a completed task skips its done beat, so a test that is not about the
        // beat need not advance the clock for it.
        environment.reduceMotion = [] { return true; };
        store = std::make_unique<ExternalTasksStore>(std::move(environment));
    }

    // A store that shows the done beat before a task leaves, as when the desktop asks for no less motion.
    void beatingStore()
    {
        // Replaces the fixture's store. Call it before show(), which gives the view the raw
        // pointer held at that moment.
        ExternalTasksStore::Environment environment;
        environment.fetch = [this](QStringList) {
            ++fetches;
            return answerLoad(&load);
        };
        environment.complete = [this](ExternalTask) { return answerOutcome(&outcome); };
        environment.reduceMotion = [] { return false; };
        store = std::make_unique<ExternalTasksStore>(std::move(environment));
    }

    // Opening the view fetches too, so tests compare this with a value noted just before the press
    // instead of expecting a fixed total.
    int fetches = 0;

    // Opens the view on the current store and lets its first load arrive, so cards can be looked
    // up as soon as it returns. The view borrows the view model, store and catalogue, which stay
    // with the fixture. The fixed size gives the layout the same room in each test.
    std::unique_ptr<TasksView> show()
    {
        TasksView::Environment environment;
        environment.vm = harness.vm.get();
        environment.store = store.get();
        environment.catalog = &catalog;
        environment.openIntegrations = [this](const QString &provider) { integrationsOpened.append(provider); };
        auto view = std::make_unique<TasksView>(environment);
        view->resize(1000, 800);
        view->show();
        settle();
        return view;
    }

    // The card of `id` once its check was pressed twice (armed, then confirmed) and the store answered.
    TaskCard *completed(TasksView &view, const QString &id)
    {
        TaskCard *card = view.card(id);
        if (!card || !card->checkButton())
            return nullptr;
        // The first click arms the check and the second confirms it. No events are pumped in
        // between, so nothing can redraw or disarm the card before the confirmation.
        card->checkButton()->click();
        card->checkButton()->click();
        settle();
        // Looked up afresh, since the answer may have changed which card stands for the task, or
        // removed it, in which case this is null.
        return view.card(id);
    }

    // A task the user set for themselves, as a message in the assistant's thread. The ask, due
    // time and done time travel in the encoded payload, so leaving out `done` makes an open task,
    // and its ask reads "Ask " plus the id.
    ChatMessage personal(const QString &id, std::optional<QDateTime> due, std::optional<QDateTime> done = std::nullopt)
    {
        return ChatMessage(
            id, ChatSession::assistantId, MessageRole::assistant, QStringLiteral("task"), MessageStatus::sent,
            test::fixtureTime(1), {}, std::nullopt, std::nullopt, MessageKind::personalTask,
            ProposalPayloadKinds::encode(ChatPayload(PersonalTaskPayload{{QStringLiteral("Ask ") + id, due, done}})));
    }
    // A task handed to someone else: a Slack draft in thread "t1" that counts as a task through
    // its taskMeta. Without that it would carry a message but no ask or due time.
    ChatMessage delegated(const QString &id, std::optional<QDateTime> due)
    {
        DraftPayload draft;
        draft.channel = ThreadChannel::slack;
        draft.recipient = QStringLiteral("Priya");
        draft.body = QStringLiteral("Could you send the deck?");
        draft.taskMeta = TaskMeta{QStringLiteral("Send the deck"), due, std::nullopt};
        return ChatMessage(id, QStringLiteral("t1"), MessageRole::assistant, QStringLiteral("draft"),
                           MessageStatus::sent, test::fixtureTime(2), {}, std::nullopt, std::nullopt,
                           MessageKind::draft, ProposalPayloadKinds::encode(ChatPayload(draft)));
    }
    // Due times are built from the harness's clock, not the system's, so "a minute late" stays
    // true however long the test runs.
    QDateTime now() const { return harness.clock.clock.now(); }
    int chipCount(TasksView &view, TasksFilter filter)
    {
        // A chip's text is its label, two spaces and the count, so a text ending in two spaces and
        // 3 gives 3. A chip without a number also reads as 0, because toInt() returns 0 for text
        // it cannot convert.
        return view.chip(filter)->text().section(QStringLiteral("  "), 1).toInt();
    }
    // The asks in the order the cards stand, so a comparison checks the sorting as well as the
    // contents.
    QStringList asks(TasksView &view)
    {
        QStringList out;
        for (TaskCard *card : view.cards())
            out.append(card->inputs().item.ask);
        return out;
    }

    // Declared first because `catalog` is built from its defaults store, and members are
    // constructed in the order of their declaration.
    test::ChatViewModelHarness harness{false};
    test::ScopedRecordingAnalytics analytics;
    IntegrationsCatalogStore catalog{harness.env.defaults.store(), noCatalogue};
    ExternalTasksLoad load;
    ExternalTaskCompleteOutcome outcome = ExternalTaskCompleteOutcome::done;
    // Declared after `load` and `outcome`, so it is destroyed before the values its lambdas point
    // to.
    std::unique_ptr<ExternalTasksStore> store;
    QStringList integrationsOpened;
};

} // namespace

TEST_F(TasksViewTest, NothingAtAll)
{
    auto view = show();
    EXPECT_EQ(view->head()->subtitleLabel()->text(), QStringLiteral("All clear"));
    EXPECT_EQ(ScreenTitle::of(*view), QStringLiteral("Tasks")) << "said as the screen opens";
    EXPECT_EQ(view->heroFigure()->text(), QStringLiteral("0"));
    EXPECT_EQ(view->heroWords()->text(), QStringLiteral("need attention"));
    for (TasksFilter filter : TasksScreenRules::filters())
        EXPECT_EQ(chipCount(*view, filter), 0);
    // `load` is untouched here and holds no provider at all, which is a different case from a
    // connected provider without tasks. The lane then offers to connect one.
    const auto *hint = view->lanes()->findChild<QLabel *>(QStringLiteral("tasksLaneEmptyText"));
    ASSERT_NE(hint, nullptr);
    EXPECT_TRUE(hint->text().startsWith(QStringLiteral("Connect "))) << "no provider entries counts as not connected";
    EXPECT_NE(view->lanes()->findChild<QWidget *>(QStringLiteral("tasksEmptyState")), nullptr);
    // isHidden() tells whether the banner itself was hidden, whatever the state of its parents.
    EXPECT_TRUE(view->banner()->isHidden());
    EXPECT_TRUE(test::everyInteractiveWidgetIsNamed(view.get()));
}

// The column is as wide as the screen allows up to its limit, whether the window is short (the page
// scrolls) or tall: its texts are laid out at the width they were measured for.
TEST_F(TasksViewTest, TheEmptyScreenShowsItsTextsWholeShortOrTall)
{
    auto view = show();
    // The sizes cover a window too short for the page, a roomy one, a wide low one and a narrow
    // one, so both the scrolling and the width limit come into play.
    for (const QSize size : {QSize(1000, 130), QSize(1000, 800), QSize(1500, 300), QSize(600, 300)}) {
        view->resize(size);
        settle();
        EXPECT_EQ(test::cutTexts(*view), QStringList()) << size.width() << "×" << size.height();
    }
}

TEST_F(TasksViewTest, CountsLanesAndTheLaneSwitch)
{
    // One task a minute overdue, one undated and one due in ten minutes. The open chip counts 3;
    // the hero figure and the today chip count 2, since overdue work belongs to today and the
    // undated task does not.
    harness.vm->setMessages({personal(QStringLiteral("late"), now().addSecs(-60)),
                             personal(QStringLiteral("undated"), std::nullopt),
                             delegated(QStringLiteral("deck"), now().addSecs(600))});
    auto view = show();
    EXPECT_EQ(view->head()->subtitleLabel()->text(), QStringLiteral("1 overdue \u00B7 1 due today"));
    EXPECT_EQ(view->heroFigure()->text(), QStringLiteral("2"));
    EXPECT_EQ(chipCount(*view, TasksFilter::open), 3);
    EXPECT_EQ(chipCount(*view, TasksFilter::today), 2);
    EXPECT_NE(view->lanes()->findChild<TasksRefreshButton *>(), nullptr);

    // The second click lands on the segment already chosen and must not be recorded again, hence
    // the single event expected below.
    view->laneSegment(TasksLaneFilter::forYou)->click();
    view->laneSegment(TasksLaneFilter::forYou)->click();
    EXPECT_EQ(analytics.sink->named(QStringLiteral("tasks_lane_selected")).size(), 1);
    // The delegated draft lies in the other lane, so 3 open tasks become 2.
    EXPECT_EQ(chipCount(*view, TasksFilter::open), 2) << "the chips count the lanes in view";
    EXPECT_EQ(view->head()->subtitleLabel()->text(), QStringLiteral("1 overdue \u00B7 1 due today"))
        << "the summary counts both lanes";
    EXPECT_EQ(view->lanes()->findChild<TasksRefreshButton *>(), nullptr) << "a single lane has no header";
    // The overdue task comes before the undated one.
    EXPECT_EQ(asks(*view), (QStringList{QStringLiteral("Ask late"), QStringLiteral("Ask undated")}));
}

TEST_F(TasksViewTest, AChatTaskCompletesAndReopens)
{
    harness.vm->setMessages(
        {personal(QStringLiteral("p"), std::nullopt), delegated(QStringLiteral("deck"), std::nullopt)});
    auto view = show();
    // One click is enough here: a chat task completes without the confirming second press that a
    // provider task needs.
    for (TaskCard *card : view->cards())
        card->checkButton()->click();
    settle();
    EXPECT_EQ(chipCount(*view, TasksFilter::open), 0);
    EXPECT_EQ(chipCount(*view, TasksFilter::done), 2) << "a personal task completes through its own payload too";
    view->chip(TasksFilter::done)->click();
    // An assertion that ends the test, because first() below needs a card to exist.
    ASSERT_EQ(view->cards().size(), 2);
    view->cards().first()->reopenButton()->click();
    settle();
    EXPECT_EQ(chipCount(*view, TasksFilter::open), 1);
}

TEST_F(TasksViewTest, ARefusedExternalCompletionComesBackWithItsMessage)
{
    load = {{{QStringLiteral("linear"), ProviderTasksLoad::live({external(QStringLiteral("1"))})}}};
    outcome = ExternalTaskCompleteOutcome::reauthRequired;
    auto view = show();
    TaskCard *card = view->card(QStringLiteral("linear:1"));
    ASSERT_NE(card, nullptr);
    // The first press only arms the check. The store is asked to complete the task at the second,
    // and `outcome` then refuses it.
    card->checkButton()->click();
    EXPECT_TRUE(card->confirmArmed());
    card->checkButton()->click();
    settle();
    TaskCard *back = view->card(QStringLiteral("linear:1"));
    ASSERT_NE(back, nullptr);
    ASSERT_NE(back->errorLabel(), nullptr);
    EXPECT_EQ(back->errorLabel()->text(), QStringLiteral("Linear needs you to reconnect it."));
    // A refused card must come back unarmed, or a single stray click would send the completion
    // again.
    EXPECT_FALSE(back->confirmArmed());
}

// A refusal by the connection leads to Integrations on that provider instead of offering the check
// again; any other failure keeps the check for another try.
TEST_F(TasksViewTest, ARefusedConnectionLeadsToIntegrations)
{
    struct Row
    {
        const char *name;
        ExternalTaskCompleteOutcome outcome;
        // The text of the button that takes the place of the check, or none where the check stays.
        std::optional<QString> action;
    };
    const Row rows[] = {
        {"reauth", ExternalTaskCompleteOutcome::reauthRequired, QStringLiteral("Reconnect")},
        {"not connected", ExternalTaskCompleteOutcome::notConnected, QStringLiteral("Connect")},
        {"failed", ExternalTaskCompleteOutcome::failed, std::nullopt},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        integrationsOpened.clear();
        load = {{{QStringLiteral("linear"), ProviderTasksLoad::live({external(QStringLiteral("1"))})}}};
        outcome = row.outcome;
        // The store is shared by the rows, so it is reset to keep one row's failure from showing
        // in the next.
        store->reset();
        auto view = show();
        TaskCard *back = completed(*view, QStringLiteral("linear:1"));
        ASSERT_NE(back, nullptr);
        ASSERT_NE(back->errorLabel(), nullptr);
        if (!row.action) {
            EXPECT_EQ(back->connectionButton(), nullptr);
            EXPECT_NE(back->checkButton(), nullptr);
            continue;
        }
        // Both connection refusals remove the check, since pressing it again would meet the same
        // answer.
        EXPECT_EQ(back->checkButton(), nullptr) << "marking done cannot succeed yet";
        ASSERT_NE(back->connectionButton(), nullptr);
        EXPECT_TRUE(back->connectionButton()->isVisible());
        EXPECT_EQ(back->connectionButton()->text(), *row.action);
        back->connectionButton()->click();
        settle();
        // The callback gets the provider's id, "linear", and not the card's id, "linear:1".
        EXPECT_EQ(integrationsOpened, QStringList{QStringLiteral("linear")});
        TaskCard *after = view->card(QStringLiteral("linear:1"));
        ASSERT_NE(after, nullptr);
        // Following the button also clears the failure, which is what brings the check back.
        EXPECT_EQ(after->errorLabel(), nullptr);
        EXPECT_NE(after->checkButton(), nullptr) << "back from mending it, the task can be tried again";
    }
}

TEST_F(TasksViewTest, ARefusedTaskFadesBackInUnlessTheDesktopAsksForLessMotion)
{
    load = {{{QStringLiteral("linear"), ProviderTasksLoad::live({external(QStringLiteral("1"))})}}};
    outcome = ExternalTaskCompleteOutcome::failed;
    for (const bool reduced : {false, true}) {
        // Declared before the view, so the motion setting outlives it: locals are destroyed in
        // reverse order.
        test::ScopedScreenMotion motion(reduced);
        auto view = show();
        TaskCard *back = completed(*view, QStringLiteral("linear:1"));
        ASSERT_NE(back, nullptr);
        // Looks among the card's direct children alone, so that a motion belonging to a control
        // deeper inside the card is not taken for the fade.
        auto *fade = back->findChild<MotionValue *>(QString(), Qt::FindDirectChildrenOnly);
        // A missing fade counts as not running, so the reduced round passes whether the card has
        // no motion or an idle one.
        EXPECT_EQ(fade && fade->isRunning(), !reduced) << "reduced " << reduced;
        if (fade) {
            EXPECT_EQ(fade->animation()->duration(), TasksView::returnMs);
            // Jumps to the end of the fade. The opacity effect must be gone by then, not merely at
            // full strength.
            fade->animation()->setCurrentTime(TasksView::returnMs);
            EXPECT_EQ(back->graphicsEffect(), nullptr);
        }
        // Shown again without a completion under way: no fade, the failure line stays.
        view->render();
        TaskCard *again = view->card(QStringLiteral("linear:1"));
        EXPECT_EQ(again, back);
        ASSERT_NE(again->errorLabel(), nullptr);
    }
}

TEST_F(TasksViewTest, ATaskLeavingAfterItsDoneBeatFadesOutBeforeTheListClosesUp)
{
    load = {{{QStringLiteral("linear"),
              ProviderTasksLoad::live({external(QStringLiteral("1")), external(QStringLiteral("2"))})}}};
    // The fixture's own store would drop the task without the beat this test is about.
    beatingStore();
    for (const bool reduced : {false, true}) {
        const char *name = reduced ? "reduced" : "animated";
        test::ScopedScreenMotion motion(reduced);
        auto view = show();
        // A QPointer, because the card may be deleted once it has left; it turns null instead of
        // dangling.
        QPointer<TaskCard> card = view->card(QStringLiteral("linear:1"));
        ASSERT_NE(card, nullptr) << name;
        card->checkButton()->click();
        card->checkButton()->click();
        settle();
        // During the beat the task is still listed and marked as just done. The store drops it
        // when the clock has moved on by doneBeat.
        ASSERT_TRUE(view->card(QStringLiteral("linear:1"))->inputs().justDone) << name;
        harness.clock.clock.advance(ExternalTasksStore::doneBeat);
        settle();
        // Store and view part ways here: the store has one task left while the animated view still
        // shows two cards until its fade ends.
        EXPECT_EQ(store->load().tasks().size(), 1) << name << ": the store dropped it";
        auto *fade = view->findChild<MotionValue *>(QStringLiteral("taskLeaving"));
        EXPECT_EQ(fade != nullptr, !reduced) << name;
        if (fade) {
            EXPECT_EQ(fade->animation()->duration(), TasksView::leaveMs);
            EXPECT_EQ(view->cards().size(), 2) << "it stays in place while it fades";
            EXPECT_TRUE(card && card->isVisible());
            // Changes meanwhile wait for the end of the fade.
            Q_EMIT store->changed();
            EXPECT_EQ(view->cards().size(), 2);
            // Ending the fade is what lets the held-back redraw through, so the card is gone right
            // after, with no further settle(). With reduced motion it left at the beat's end.
            fade->animation()->setCurrentTime(TasksView::leaveMs);
        }
        EXPECT_EQ(view->card(QStringLiteral("linear:1")), nullptr) << name;
        EXPECT_EQ(view->cards().size(), 1) << name;
        EXPECT_EQ(view->cards().first()->graphicsEffect(), nullptr) << name;
        // Back for the next round.
        load = {{{QStringLiteral("linear"),
                  ProviderTasksLoad::live({external(QStringLiteral("1")), external(QStringLiteral("2"))})}}};
        beatingStore();
    }
}

// Not only the pointer: the keyboard and a screen reader's press refresh too, and the control reads as a
// button that says when it is busy.
TEST_F(TasksViewTest, TheRefreshControlIsAButtonForEveryWayOfPressingIt)
{
    load = {{{QStringLiteral("linear"), ProviderTasksLoad::live({external(QStringLiteral("1"))})}}};
    test::ScopedManualClock clock;
    // The spinner shows for a while after each refresh; the next press comes once it stopped.
    const auto refreshed = [&] {
        settle();
        clock.clock.advance(ExternalTasksStore::refreshFloor);
        settle();
    };
    auto view = show();
    // Opening the view starts a refresh as well, so its spinner has to run out before the first
    // press counts.
    refreshed();
    // Looked up once and used for each press below, so the button has to survive the redraws that
    // follow a refresh.
    auto *refresh = view->findChild<TasksRefreshButton *>();
    ASSERT_NE(refresh, nullptr);
    QAccessibleInterface *node = QAccessible::queryAccessibleInterface(refresh);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->role(), QAccessible::Button);
    ASSERT_NE(node->actionInterface(), nullptr);
    EXPECT_TRUE(node->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));

    // Each way must lead to exactly one fetch: none would mean the press is ignored, two that it
    // is handled twice.
    const struct
    {
        const char *name;
        std::function<void()> press;
    } ways[] = {
        {"Space", [&] { QTest::keyClick(refresh, Qt::Key_Space); }},
        {"Return", [&] { QTest::keyClick(refresh, Qt::Key_Return); }},
        {"Enter", [&] { QTest::keyClick(refresh, Qt::Key_Enter); }},
        // Its press shows the button pushed for a moment first, on a timer of its own.
        {"a screen reader's press",
         [&] {
             const int before = fetches;
             node->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
             test::processEventsUntil([&] { return fetches > before; });
         }},
        {"a click", [&] { QTest::mouseClick(refresh, Qt::LeftButton); }},
    };
    for (const auto &way : ways) {
        const int before = fetches;
        way.press();
        refreshed();
        EXPECT_EQ(fetches, before + 1) << way.name;
    }

    // Sets the busy state directly, so the description and the ignored press can be checked
    // without holding a fetch open.
    refresh->setSpinning(true);
    EXPECT_EQ(node->text(QAccessible::Description), QStringLiteral("Refreshing\u2026"));
    const int before = fetches;
    QTest::keyClick(refresh, Qt::Key_Space);
    settle();
    EXPECT_EQ(fetches, before) << "a refresh under way is not asked again";
}

// The lanes are rebuilt as the refresh ends: the button keeps the keyboard's focus (it went on past the
// task cards to the top of the window) and what the refresh found is said.
TEST_F(TasksViewTest, ARefreshFromTheKeyboardKeepsTheFocusAndSaysWhatItFound)
{
    load = {{{QStringLiteral("linear"), ProviderTasksLoad::live({external(QStringLiteral("1"))})}}};
    test::ScopedManualClock clock;
    auto view = show();
    settle();
    // Keyboard focus is reported for the active window alone, so the window has to be active
    // before setFocus() can be checked.
    ASSERT_TRUE(test::showActive(*view));
    auto *refresh = view->findChild<TasksRefreshButton *>();
    ASSERT_NE(refresh, nullptr);
    refresh->setFocus(Qt::TabFocusReason);
    // Changed after the view has loaded, so the second task can only come from the refresh started
    // by the key.
    load = {{{QStringLiteral("linear"),
              ProviderTasksLoad::live({external(QStringLiteral("1")), external(QStringLiteral("2"))})}}};
    QTest::keyClick(refresh, Qt::Key_Space);
    settle();
    clock.clock.advance(ExternalTasksStore::refreshFloor);
    // Waits for the first announcement of the view. The text is then compared with the hero's
    // current figure and words, so what is said matches what is shown.
    ASSERT_TRUE(test::processEventsUntil([&] { return view->announcer().lastAnnouncement().size() > 0; }));
    // Compared with the button found now, after the lanes were rebuilt, and not with the earlier
    // pointer.
    EXPECT_EQ(QApplication::focusWidget(), view->findChild<TasksRefreshButton *>());
    EXPECT_EQ(view->announcer().lastAnnouncement(),
              QStringLiteral("Tasks refreshed: %1 %2.").arg(view->heroFigure()->text(), view->heroWords()->text()));
}

// The head's icon tile only decorates: a screen reader hears the title beside it, not a button it
// cannot press.
TEST_F(TasksViewTest, TheHeadsIconTileIsPassedOverAndTheTitleRead)
{
    auto view = show();
    auto *tile = view->findChild<QWidget *>(QStringLiteral("sectionHeadTile"));
    ASSERT_NE(tile, nullptr);
    QAccessibleInterface *node = QAccessible::queryAccessibleInterface(tile);
    ASSERT_NE(node, nullptr);
    EXPECT_NE(node->role(), QAccessible::Button);
    EXPECT_TRUE(node->text(QAccessible::Name).isEmpty());
    // Having no action interface and having one without a press action are both fine; either way a
    // screen reader offers nothing to press.
    EXPECT_TRUE(!node->actionInterface()
                || !node->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
    auto *title = view->findChild<QLabel *>(QStringLiteral("sectionHeadTitle"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(title)->text(QAccessible::Name), QStringLiteral("Tasks"));
    EXPECT_TRUE(test::everyInteractiveWidgetIsNamed(view.get()));
}

TEST_F(TasksViewTest, TheRefreshAndMoreControlsFadeTheirHoverAndKeepItAcrossRedraws)
{
    load = {{{QStringLiteral("linear"), ProviderTasksLoad::live({external(QStringLiteral("1"))})}}};
    for (const bool reduced : {false, true}) {
        const char *name = reduced ? "reduced" : "animated";
        test::ScopedScreenMotion motion(reduced);
        auto view = show();
        QPointer<TasksRefreshButton> refresh = view->findChild<TasksRefreshButton *>();
        ASSERT_NE(refresh, nullptr) << name;
        TaskCard *card = view->card(QStringLiteral("linear:1"));
        ASSERT_NE(card, nullptr) << name;
        auto *more = qobject_cast<GlyphButton *>(card->moreButton());
        ASSERT_NE(more, nullptr) << name;
        // The fill starts fully transparent, so later changes in it come from the hover.
        EXPECT_EQ(more->look().fill.alpha(), 0) << name;

        // Both controls go through the same steps, and each is checked against its own fade time.
        const struct
        {
            QWidget *widget;
            HoverMotion *hover;
            int ms;
        } controls[] = {{refresh, refresh->hover(), TasksRefreshButton::hoverMs},
                        {more, card->moreHover(), TaskCard::moreHoverMs}};
        for (const auto &control : controls) {
            ASSERT_NE(control.hover, nullptr) << name;
            // The event is sent straight to the widget, so the result does not depend on where the
            // real pointer is.
            QEnterEvent enter(QPointF(3, 3), QPointF(3, 3), QPointF(3, 3));
            QCoreApplication::sendEvent(control.widget, &enter);
            EXPECT_TRUE(control.hover->hovering()) << name;
            // With reduced motion the level jumps to 1 without an animation; otherwise the fade is
            // running and is moved to its end below.
            EXPECT_EQ(control.hover->motion()->isRunning(), !reduced) << name;
            if (control.hover->motion()->isRunning()) {
                EXPECT_EQ(control.hover->motion()->animation()->duration(), control.ms) << name;
                control.hover->motion()->animation()->setCurrentTime(control.ms);
            }
            EXPECT_EQ(control.hover->level(), 1) << name;
        }
        EXPECT_EQ(more->look().fill, AppColor::softer()) << name;
        EXPECT_EQ(more->look().symbolColour, AppColor::fg()) << name;

        // Redraws while both controls are still hovered. A button built anew here would lose its
        // hover although the pointer had not left, so the same object has to stay.
        view->render();
        ASSERT_FALSE(refresh.isNull()) << name << ": the control outlives a redraw";
        EXPECT_EQ(view->findChild<TasksRefreshButton *>(), refresh) << name;
        EXPECT_TRUE(refresh->hovering()) << name;

        // Uses the pointers taken before the redraw, so the card and its more button must have
        // been kept too.
        for (const auto &control : controls) {
            QEvent leave(QEvent::Leave);
            QCoreApplication::sendEvent(control.widget, &leave);
            if (control.hover->motion()->isRunning())
                control.hover->motion()->animation()->setCurrentTime(control.ms);
            EXPECT_EQ(control.hover->level(), 0) << name;
        }
        EXPECT_EQ(more->look().fill.alpha(), 0) << name;
        EXPECT_EQ(more->look().symbolColour, AppColor::muted()) << name;
    }
}

TEST_F(TasksViewTest, TheUndatedGroupFoldsPerLane)
{
    QList<ExternalTask> tasks;
    // Five undated tasks in one lane: three are shown and the toggle offers the other two, 5 - 3 =
    // 2.
    for (int i = 1; i <= 5; ++i)
        tasks.append(external(QString::number(i)));
    load = {{{QStringLiteral("linear"), ProviderTasksLoad::live(tasks)}}};
    auto view = show();
    auto *toggle = view->lanes()->findChild<QAbstractButton *>(QStringLiteral("tasksFoldToggle"));
    ASSERT_NE(toggle, nullptr);
    EXPECT_EQ(toggle->text(), QStringLiteral("Show 2 more"));
    EXPECT_EQ(view->cards().size(), 3);
    toggle->click();
    settle();
    EXPECT_EQ(view->cards().size(), 5);
    // Looked up again, because unfolding redraws the lane and the first pointer may no longer be
    // the toggle in view.
    EXPECT_EQ(view->lanes()->findChild<QAbstractButton *>(QStringLiteral("tasksFoldToggle"))->text(),
              QStringLiteral("Collapse"));
    // The other lane keeps its own fold state and must not open along with this one.
    EXPECT_FALSE(view->unfolded(TaskLane::waiting));
}

TEST_F(TasksViewTest, ADegradedLoadShowsTheBannerAndRetryFetches)
{
    // The flag marks the failure as one that needs reconnecting, which is why the banner speaks of
    // that.
    load = {{{QStringLiteral("linear"), ProviderTasksLoad::failed(true)}}};
    auto view = show();
    ASSERT_FALSE(view->banner()->isHidden());
    EXPECT_EQ(view->bannerText()->text(),
              QStringLiteral("Linear needs reconnecting \u2014 use Integrations in the sidebar's \u22EF menu. Showing "
                             "your other tasks."));
    // Set before the press, so the retry's fetch gets this answer. The banner can only go away if
    // the button really fetches.
    load = ExternalTasksLoad::empty();
    view->banner()->findChild<QAbstractButton *>(QStringLiteral("tasksBannerRetry"))->click();
    settle();
    EXPECT_TRUE(view->banner()->isHidden());
}

TEST_F(TasksViewTest, AnArmedCheckDisarmsAfterFourSecondsOrWhenThePointerLeaves)
{
    load = {{{QStringLiteral("linear"), ProviderTasksLoad::live({external(QStringLiteral("1"))})}}};
    auto view = show();
    TaskCard *card = view->card(QStringLiteral("linear:1"));
    card->arm();
    // One millisecond short of the limit the check is still armed; the next one makes 4000 ms and
    // disarms it.
    harness.clock.clock.advance(std::chrono::milliseconds(3999));
    settle();
    EXPECT_TRUE(card->confirmArmed());
    harness.clock.clock.advance(std::chrono::milliseconds(1));
    settle();
    EXPECT_FALSE(card->confirmArmed());

    card->arm();
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(card, &leave);
    EXPECT_FALSE(card->confirmArmed());
    // Runs past the time limit after the pointer has already disarmed the check, to show that the
    // earlier countdown changes nothing.
    harness.clock.clock.advance(std::chrono::seconds(4));
    settle();
    EXPECT_FALSE(card->confirmArmed());
}
